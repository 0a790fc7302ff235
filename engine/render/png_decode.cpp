// libspng decoding into premultiplied ARGB.
#include "engine/render/png_decode.h"

#include <spng.h>

#include <cstdio>
#include <memory>

#include "engine/render/premultiply.h"

namespace eng {
namespace {

struct CtxFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr uint8_t kColourRgb = SPNG_COLOR_TYPE_TRUECOLOR;
constexpr uint8_t kColourRgba = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;

// The whole file in memory: one read, and the decoder never waits on the disk.
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(path.c_str(), "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    long size = std::ftell(f.get());
    if (size <= 0 || size > DecodeLimits::kMaxFileBytes) return false;
    std::rewind(f.get());
    out.resize(static_cast<size_t>(size));
    return std::fread(out.data(), 1, out.size(), f.get()) == out.size();
}

}  // namespace

void classifyPixels(const uint32_t* argb, size_t count, bool& white, bool& opaque) {
    white = true;
    opaque = true;
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = argb[i];
        uint32_t a = p >> 24;
        if (((p >> 16) & 0xff) != a || ((p >> 8) & 0xff) != a || (p & 0xff) != a) white = false;
        if (a != 255) opaque = false;
        if (!white && !opaque) return;
    }
}

std::optional<DecodedPixels> decodePngFast(const std::string& fullPath) {
    std::vector<unsigned char> bytes;
    if (!readFile(fullPath, bytes)) return std::nullopt;
    std::unique_ptr<spng_ctx, CtxFree> ctx(spng_ctx_new(0));
    if (!ctx) return std::nullopt;
    spng_set_image_limits(ctx.get(), DecodeLimits::kMaxSide, DecodeLimits::kMaxSide);
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
    // The header (and the signature before it) before any pixel is allocated.
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return std::nullopt;
    if (ihdr.width == 0 || ihdr.height == 0 ||
        uint64_t{ihdr.width} * ihdr.height > DecodeLimits::kMaxPixels) {
        return std::nullopt;
    }
    // The layouts whose straight RGBA is beyond doubt; palettes, grey, 16-bit and
    // colour keys keep the general decoder's conversions.
    if (ihdr.bit_depth != 8 || ihdr.interlace_method != 0) return std::nullopt;
    if (ihdr.color_type != kColourRgba && ihdr.color_type != kColourRgb) return std::nullopt;
    if (ihdr.color_type == kColourRgb) {
        spng_trns trns{};
        if (spng_get_trns(ctx.get(), &trns) != SPNG_ECHUNKAVAIL) return std::nullopt;
    }
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_PROGRESSIVE) != 0) {
        return std::nullopt;
    }
    DecodedPixels out;
    out.width = static_cast<int>(ihdr.width);
    out.height = static_cast<int>(ihdr.height);
    out.argb.resize(static_cast<size_t>(ihdr.width) * ihdr.height);
    const size_t rowBytes = static_cast<size_t>(ihdr.width) * 4;
    for (uint32_t y = 0; y < ihdr.height; ++y) {
        uint32_t* row = out.argb.data() + static_cast<size_t>(y) * ihdr.width;
        int rc = spng_decode_row(ctx.get(), row, rowBytes);
        if (rc != 0 && !(rc == SPNG_EOI && y + 1 == ihdr.height)) return std::nullopt;
        premultiplyRgbaToArgb(row, ihdr.width);
    }
    classifyPixels(out.argb.data(), out.argb.size(), out.white, out.opaque);
    return out;
}

}  // namespace eng
