// The fast way in for pictures: PNG files of 8-bit RGB or RGBA, not interlaced,
// decoded straight into the renderer's premultiplied ARGB words, row by row (each row
// is premultiplied while it is still in cache). Anything else (another layout, a
// damaged file) is left to the general decoder, which decides and reports exactly
// as it always has. Usable from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/quad_blit.h"

namespace eng {

// Pixel storage whose new elements are left as they are: every pixel of a picture is
// written once by its maker, and zeroing the memory first would cost a pass of its own.
template <typename T>
struct NoInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = NoInitAllocator<U>;
    };
    NoInitAllocator() = default;
    template <typename U>
    NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using PixelBuffer = std::vector<uint32_t, NoInitAllocator<uint32_t>>;

struct DecodedPixels {
    int width = 0;
    int height = 0;
    PixelBuffer argb;                          // premultiplied, top row first
    bool white = false;                        // every pixel white at its own alpha
    bool opaque = false;                       // every pixel fully opaque
    TexelBounds bounds = TexelBounds::none();  // where the non-clear pixels lie
};

// The largest picture decoded: the header is checked against these before any pixel
// is allocated (a screen-sized background is 640 x 960).
struct DecodeLimits {
    static constexpr uint32_t kMaxSide = 8192;                 // pixels, each way
    static constexpr uint64_t kMaxPixels = 4096ull * 4096ull;  // pixels in all
    static constexpr long kMaxFileBytes = 64L * 1024 * 1024;
};

// The picture at `fullPath`, or nothing when this path cannot take it (not a PNG,
// another layout, over the limits, damaged, unreadable), by the chosen decoder. When the
// file is one this reader takes but it is damaged past what the general decoder checks
// before it decodes (a main chunk's checksum, a stream that does not inflate to exactly
// the size its header gives, an unknown row filter), `refusal` says so: such a
// file must not go on to the general decoder, which would decode what it can of it (a
// small file whose stream inflates past its header kept it busy for seconds). Left empty
// when the file is simply not for this reader.
[[nodiscard]] std::optional<DecodedPixels> decodePngFast(const std::string& fullPath,
                                                         std::string* refusal = nullptr);

// The same, by name of the way it decodes (our chunk reader over libdeflate; libspng,
// over zlib, measured three times slower on the pack and was dropped).
std::optional<DecodedPixels> decodePngDeflate(const std::string& fullPath,
                                              std::string* refusal = nullptr);

// What the renderer wants to know of premultiplied pixels.
void classifyPixels(const uint32_t* argb, size_t count, bool& white, bool& opaque);

}  // namespace eng
