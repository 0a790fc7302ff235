// The publisher's web site. Its address is configuration (one place, here); the paths
// on it are fixed.
#pragma once

#include <string>

inline constexpr const char* kPublisherWebSite = "https://www.brindlefox.com";
inline constexpr const char* kPrivacyPath = "/privacy/";

// The privacy page the more-games panel's notice links to.
inline std::string privacyPageAddress() {
    return std::string(kPublisherWebSite) + kPrivacyPath;
}
