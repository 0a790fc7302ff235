// Requests to the publisher's promotion server. Its address (scheme, host, port) is
// configuration, the launch option promoServer; the file paths are fixed.
#pragma once

#include <string>

#include "engine/net/http_client.h"

inline constexpr const char* kExitFilePath = "/brindlefox_extra/universal/back_exit.xml";
inline constexpr const char* kPromotionFilePath =
    "/brindlefox_extra/universal/start_universal_portrait.txt";
inline constexpr const char* kPromotionRequestTag = "Get Response";
inline constexpr double kPromotionConnectTimeout = 4.0;  // seconds

// The server's address followed by `path`; just `path` when no server is configured.
std::string promotionServerAddress(const std::string& path);

// GET of `path` on the promotion server through the engine's HTTP client, tag
// "Get Response", connect time-out 4 s. The completion runs on the main thread, also when
// no server is configured: the request then fails at once, through the same completion.
// At most one request per file is in flight: asked again while one is under way, no new
// request starts and the completion gets that request's answer, after the earlier ones.
void requestPromotionFile(const std::string& path, eng::HttpCompletion completion);
