// Decoding picture files into pixels: PNG only, checked by its signature, with the size
// its header claims checked against a limit before any pixel is allocated. Nothing is
// sniffed: a file that is not a PNG (an SVG, a JPEG, a renamed text) is refused, so no
// other decoder ever sees outside input. The limits are the fast reader's (DecodeLimits in
// engine/render/png_decode.h): both ways in refuse the same pictures. Usable from any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/png_decode.h"

namespace eng {

// What a PNG header says, once it has passed the signature and limit checks.
struct PictureHeader {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The header of a PNG held in memory (only its first 33 bytes are read): null with `why`
// when the bytes are not a PNG signature followed by an IHDR chunk, or the size is zero
// or over the limits.
[[nodiscard]] std::optional<PictureHeader> checkPngHeader(std::string_view bytes, std::string* why);

// The header of the PNG file at `path`, read and checked as checkPngHeader does (only
// the file's first bytes are read); null with `why` when it cannot be read or is refused.
std::optional<PictureHeader> readPngHeader(const std::string& path, std::string* why);

// The bound of one use of a picture, tighter than the general limits: a picture with one
// place on screen needs no more pixels than a few times that place's size.
struct PictureBound {
    const char* name = "picture";  // for the reason, e.g. "exit tile sheet"
    uint32_t maxWidth = 0;         // pixels; 0: the general limits only
    uint32_t maxHeight = 0;
};

// Whether a picture of that header is within `bound`; false with `why` when it is not.
bool fitsBound(const PictureHeader& header, const PictureBound& bound, std::string* why);

// A decoded picture: straight (not premultiplied) RGBA, 4 bytes a pixel, top row first.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes a PNG file; null with `why` for anything else, a picture over the limits, or a
// damaged file.
[[nodiscard]] std::optional<DecodedPicture> decodePngFile(const std::string& path,
                                                          std::string* why);
// The same for a PNG held in memory.
// Whether every chunk of a whole PNG file ends inside it, up to the end chunk (false,
// with the reason, when one claims more bytes than the file has).
[[nodiscard]] bool checkPngChunks(std::string_view bytes, std::string* why);

std::optional<DecodedPicture> decodePngBytes(std::string_view bytes, std::string* why);

}  // namespace eng
