// Our reading of plain PNG files: the chunks walked and checked (CRCs, the header's
// size before any pixel), the stream inflated by libdeflate in one call, each row
// unfiltered, then premultiplied while it is in cache.
#include "engine/render/png_decode.h"

#include <libdeflate.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/render/pixel_kernels.h"
#include "engine/render/premultiply.h"

namespace eng {
namespace {

constexpr uint8_t kColourRgb = 2;  // PNG colour types
constexpr uint8_t kColourRgba = 6;

// The whole file in memory: one read, and the decoder never waits on the disk. Only a
// regular file within the size limit is read.
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
              st.st_size <= DecodeLimits::kMaxFileBytes;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // an error, or the file shrank under us
            got += static_cast<size_t>(n);
        }
        ok = got == out.size();
    }
    ::close(fd);
    return ok;
}

// Working buffers of one decoding thread, kept between pictures: fresh pages for every
// picture cost more in page faults than the decoding. Kept only up to this size.
constexpr size_t kKeptScratchBytes = 8u << 20;
// One set of buffers per thread, so their contents last only until that thread's next decode;
// nothing returned to a caller may point into them.
struct Scratch {
    std::vector<unsigned char> file, idat, filtered;
    void trim() {
        for (auto* v : {&file, &idat, &filtered}) {
            // Swapping with an empty vector gives the memory back, which clear() would not do.
            if (v->capacity() > kKeptScratchBytes) std::vector<unsigned char>().swap(*v);
        }
    }
};
Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot run into
// an int's sign bit. Bytes 00 00 01 00 give 256.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// What the chunks say: the picture's size and layout, and its compressed stream.
struct PngChunks {
    uint32_t width = 0, height = 0;
    size_t bpp = 0;  // bytes a pixel: 3 or 4
    const unsigned char* stream = nullptr;
    size_t streamBytes = 0;
};

// Checks the header, before any pixel is allocated: our plain layouts only.
bool readHeader(const unsigned char* data, uint32_t length, PngChunks& png) {
    if (length != 13) return false;
    png.width = bigEndian32(data);
    png.height = bigEndian32(data + 4);
    const int depth = data[8], colour = data[9];
    if (png.width == 0 || png.height == 0 || png.width > DecodeLimits::kMaxSide ||
        png.height > DecodeLimits::kMaxSide ||
        uint64_t{png.width} * png.height > DecodeLimits::kMaxPixels) {
        return false;
    }
    // compression, filter method and interlace: the plain ones only.
    if (depth != 8 || data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
    if (colour == kColourRgba) {
        png.bpp = 4;
    } else if (colour == kColourRgb) {
        png.bpp = 3;
    } else {
        return false;
    }
    return true;
}

// Walks the chunks after the signature, each checksum checked. The stream is the one
// IDAT chunk where it is alone (the usual case), else all of them joined in `joined`.
// Empty for a file the general decoder is to take; `why` is set for a damaged one.
std::optional<PngChunks> readChunks(const std::vector<unsigned char>& bytes,
                                    std::vector<unsigned char>& joined, const char*& why) {
    PngChunks png;
    bool sawHeader = false, sawEnd = false;
    int idatChunks = 0;
    joined.clear();
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const uint32_t length = bigEndian32(chunk);
        if (length > bytes.size() - at - 12) return std::nullopt;
        const unsigned char* type = chunk + 4;
        const unsigned char* data = chunk + 8;
        if (libdeflate_crc32(0, type, length + 4) != bigEndian32(data + length)) {
            // A damaged side chunk (text, colour profile) is the general decoder's to skip.
            if (!(type[0] & 0x20)) why = "damaged PNG picture (a chunk's checksum is wrong)";
            return std::nullopt;
        }
        at += 12 + size_t{length};
        if (!sawHeader) {
            if (std::memcmp(type, "IHDR", 4) != 0 || !readHeader(data, length, png)) {
                return std::nullopt;
            }
            sawHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (++idatChunks == 1) {
                png.stream = data;
                png.streamBytes = length;
                continue;
            }
            if (idatChunks == 2) joined.assign(png.stream, png.stream + png.streamBytes);
            joined.insert(joined.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            sawEnd = true;
            break;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            return std::nullopt;  // a colour key: the general decoder's conversion
        } else if (!(type[0] & 0x20) && std::memcmp(type, "PLTE", 4) != 0) {
            return std::nullopt;  // a critical chunk we do not know
        }
    }
    if (!sawHeader || !sawEnd || idatChunks == 0) return std::nullopt;
    if (idatChunks > 1) {
        png.stream = joined.data();
        png.streamBytes = joined.size();
    }
    return png;
}

// The stream inflated into `filtered`: each row its filter byte and its bytes. False
// when it does not inflate to exactly the header's size.
bool inflateRows(libdeflate_decompressor* inflater, const PngChunks& png,
                 std::vector<unsigned char>& filtered) {
    filtered.resize((size_t{png.width} * png.bpp + 1) * png.height);
    size_t got = 0;
    return libdeflate_zlib_decompress(inflater, png.stream, png.streamBytes, filtered.data(),
                                      filtered.size(), &got) == LIBDEFLATE_SUCCESS &&
           got == filtered.size();
}

// Each row unfiltered and premultiplied into out's pixels, which are classified while
// the row is still in cache. False at a row with an unknown filter.
bool unfilterRows(const PngChunks& png, std::vector<unsigned char>& filtered, DecodedPixels& out) {
    const uint32_t width = png.width;
    const size_t rowBytes = size_t{width} * png.bpp;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(png.height);
    out.argb.resize(size_t{width} * png.height);
    std::vector<unsigned char> zeros(rowBytes, 0);
    bool white = true, opaque = true;
    const unsigned char* prev = zeros.data();
    for (uint32_t y = 0; y < png.height; ++y) {
        unsigned char* row = filtered.data() + y * (rowBytes + 1);
        if (!unfilterPngRow(row[0], row + 1, prev, rowBytes, png.bpp)) return false;
        uint32_t* dst = out.argb.data() + size_t{y} * width;
        if (png.bpp == 4) {
            std::memcpy(dst, row + 1, rowBytes);
        } else {
            auto* d = reinterpret_cast<unsigned char*>(dst);
            for (uint32_t x = 0; x < width; ++x) {
                d[4 * x] = row[1 + 3 * x];
                d[4 * x + 1] = row[2 + 3 * x];
                d[4 * x + 2] = row[3 + 3 * x];
                d[4 * x + 3] = 255;
            }
        }
        premultiplyRgbaToArgb(dst, width);
        out.bounds.includeRow(dst, static_cast<int>(width), static_cast<int>(y));
        if (white || opaque) {
            bool w = false, o = false;
            classifyPixels(dst, width, w, o);
            white = white && w;
            opaque = opaque && o;
        }
        prev = row + 1;
    }
    out.white = white;
    out.opaque = opaque;
    return true;
}

}  // namespace

std::optional<DecodedPixels> decodePngDeflate(const std::string& fullPath, std::string* refusal) {
    auto refuse = [refusal](const char* why) {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    Scratch& work = scratch();
    struct Trim {
        Scratch& s;
        ~Trim() { s.trim(); }
    } trim{work};
    std::vector<unsigned char>& bytes = work.file;
    if (!readFile(fullPath, bytes)) return std::nullopt;
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
    const char* why = nullptr;
    const std::optional<PngChunks> png = readChunks(bytes, work.idat, why);
    if (!png) return why ? refuse(why) : std::nullopt;
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return std::nullopt;
    if (!inflateRows(inflater.get(), *png, work.filtered)) {
        return refuse("damaged PNG picture (its data does not inflate to its header's size)");
    }
    DecodedPixels out;
    if (!unfilterRows(*png, work.filtered, out)) {
        return refuse("damaged PNG picture (a row has an unknown filter)");
    }
    return out;
}

void classifyPixels(const uint32_t* argb, size_t count, bool& white, bool& opaque) {
    pixelKernels().classify(argb, count, white, opaque);
}

std::optional<DecodedPixels> decodePngFast(const std::string& fullPath, std::string* refusal) {
    return decodePngDeflate(fullPath, refusal);
}

}  // namespace eng
