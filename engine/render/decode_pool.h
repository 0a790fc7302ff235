// A small pool of worker threads that decode pictures for a scene load. Workers
// only decode (file in, pixels out); everything else, the texture cache included,
// stays on the main thread, which takes each result when it needs it.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>

#include "engine/render/png_decode.h"

namespace eng {

using DecodeResult = std::shared_future<std::optional<DecodedPixels>>;

// Starts decoding `fullPath` on a worker (the workers start on first use: one per
// core, at most kMostDecodeWorkers).
DecodeResult decodeOnPool(const std::string& fullPath);

constexpr unsigned kMostDecodeWorkers = 8;

}  // namespace eng
