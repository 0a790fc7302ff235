// The PNG writer: signature, IHDR, one IDAT of zlib data from libdeflate, IEND.
#include "engine/render/png_encode.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

#include "engine/platform/file_replace.h"

namespace eng {
namespace {

// libdeflate's level 6 wrote game frames about five times faster than libpng's
// default, at 15% more bytes; higher levels cost far more time than they save.
constexpr int kCompressionLevel = 6;
// Every row filtered by its difference to the row above: one pass of byte
// subtractions, nearly as small as choosing per row on drawn frames.
constexpr uint8_t kFilterUp = 2;
constexpr uint32_t kMostSide = 0x7fffffffu / 4;  // keeps every size below 2^31

void put32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

// Appends a chunk whose data is already at the end of `out` (from `dataAt`).
void closeChunk(std::vector<uint8_t>& out, size_t lengthAt) {
    const size_t dataAt = lengthAt + 8;
    const uint32_t length = static_cast<uint32_t>(out.size() - dataAt);
    for (int i = 0; i < 4; ++i) out[lengthAt + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    put32(out, libdeflate_crc32(0, out.data() + lengthAt + 4, length + 4));
}

size_t openChunk(std::vector<uint8_t>& out, const char type[4]) {
    const size_t at = out.size();
    put32(out, 0);
    out.insert(out.end(), type, type + 4);
    return at;
}

bool allOpaque(const uint32_t* argb, size_t count) {
    uint32_t all = 0xff000000u;
    for (size_t i = 0; i < count; ++i) all &= argb[i];
    return all == 0xff000000u;
}

// The raw image data: per row a filter byte and the row's bytes, each less the
// byte above it.
std::vector<uint8_t> filteredRows(const uint32_t* argb, int width, int height, int channels) {
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    std::vector<uint8_t> raw((rowBytes + 1) * static_cast<size_t>(height));
    std::vector<uint8_t> rows[2] = {std::vector<uint8_t>(rowBytes, 0),
                                    std::vector<uint8_t>(rowBytes)};
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = argb + static_cast<size_t>(y) * width;
        uint8_t* cur = rows[(y + 1) & 1].data();
        const uint8_t* above = rows[y & 1].data();
        if (channels == 3) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = in[x];
                cur[3 * x] = static_cast<uint8_t>(p >> 16);
                cur[3 * x + 1] = static_cast<uint8_t>(p >> 8);
                cur[3 * x + 2] = static_cast<uint8_t>(p);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = in[x];
                cur[4 * x] = static_cast<uint8_t>(p >> 16);
                cur[4 * x + 1] = static_cast<uint8_t>(p >> 8);
                cur[4 * x + 2] = static_cast<uint8_t>(p);
                cur[4 * x + 3] = static_cast<uint8_t>(p >> 24);
            }
        }
        uint8_t* out = raw.data() + static_cast<size_t>(y) * (rowBytes + 1);
        out[0] = kFilterUp;
        for (size_t i = 0; i < rowBytes; ++i) out[1 + i] = static_cast<uint8_t>(cur[i] - above[i]);
    }
    return raw;
}

}  // namespace

std::vector<uint8_t> encodePng(const uint32_t* argb, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (static_cast<uint32_t>(width) > kMostSide || static_cast<uint32_t>(height) > kMostSide ||
        count * 4 + static_cast<uint64_t>(height) > 0x7fffffffull) {
        return {};
    }
    const int channels = allOpaque(argb, count) ? 3 : 4;
    const std::vector<uint8_t> raw = filteredRows(argb, width, height, channels);

    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(kCompressionLevel), libdeflate_free_compressor);
    if (!compressor) return {};
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw.size());

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> out;
    out.reserve(8 + 25 + 12 + bound + 12);
    out.insert(out.end(), kSignature, kSignature + 8);

    size_t at = openChunk(out, "IHDR");
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    // 8 bits, RGB or RGBA, deflate, adaptive filtering, no interlace.
    const uint8_t ihdr[5] = {8, static_cast<uint8_t>(channels == 3 ? 2 : 6), 0, 0, 0};
    out.insert(out.end(), ihdr, ihdr + 5);
    closeChunk(out, at);

    at = openChunk(out, "IDAT");
    const size_t dataAt = out.size();
    out.resize(dataAt + bound);
    const size_t packed = libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(),
                                                   out.data() + dataAt, bound);
    if (packed == 0) return {};
    out.resize(dataAt + packed);
    closeChunk(out, at);

    closeChunk(out, openChunk(out, "IEND"));
    return out;
}

bool writePngFile(const std::string& path, const uint32_t* argb, int width, int height,
                  std::string& error) {
    const std::vector<uint8_t> png = encodePng(argb, width, height);
    if (png.empty()) {
        error =
            "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
        return false;
    }
    return writeFileReplacing(path, png.data(), png.size(), error);
}

}  // namespace eng
