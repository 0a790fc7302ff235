// Our PNG writer: the renderer's ARGB words as an 8-bit PNG, every row with the
// same filter, compressed in one pass by libdeflate. Opaque frames (every capture)
// are written as RGB, others as RGBA with the bytes as they are. About five times
// faster than going through SDL_image and libpng, with files a little larger.
// Usable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// The whole file in memory; empty only for a size of zero or over the PNG limits.
std::vector<uint8_t> encodePng(const uint32_t* argb, int width, int height);

// Encodes and writes through writeFileReplacing; false with `error` set (the reason)
// when it could not, in which case whatever stood at `path` is left as it was.
bool writePngFile(const std::string& path, const uint32_t* argb, int width, int height,
                  std::string& error);

}  // namespace eng
