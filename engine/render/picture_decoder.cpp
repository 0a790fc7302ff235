// PNG decoding behind a signature and header check, through SDL2_image's PNG loader only
// (never IMG_Load, which guesses the format from the content and would decode SVG).
#include "engine/render/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace eng {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, chunk length, "IHDR", width, height, depth, colour, compression, filter,
// interlace, CRC.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 13 + 4;
constexpr uint32_t kIhdrLength = 13;
constexpr long kMaxFileBytes = DecodeLimits::kMaxFileBytes;
constexpr uint32_t kMaxChunkLength = 0x7fffffffu;  // the PNG format's own bound

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void setWhy(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<PictureHeader> checkPngHeader(std::string_view bytes, std::string* why) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < sizeof kPngSignature ||
        std::memcmp(p, kPngSignature, sizeof kPngSignature) != 0) {
        setWhy(why, "not a PNG picture (no PNG signature)");
        return std::nullopt;
    }
    if (bytes.size() < kHeaderBytes || bigEndian32(p + 8) != kIhdrLength ||
        std::memcmp(p + 12, "IHDR", 4) != 0) {
        setWhy(why, "damaged PNG picture (no header chunk)");
        return std::nullopt;
    }
    PictureHeader header{bigEndian32(p + 16), bigEndian32(p + 20)};
    if (header.width == 0 || header.height == 0) {
        setWhy(why, "PNG picture of no size");
        return std::nullopt;
    }
    if (header.width > DecodeLimits::kMaxSide || header.height > DecodeLimits::kMaxSide ||
        uint64_t{header.width} * header.height > DecodeLimits::kMaxPixels) {
        setWhy(why, "PNG picture of " + std::to_string(header.width) + " x " +
                        std::to_string(header.height) + " pixels is over the limit (" +
                        std::to_string(DecodeLimits::kMaxSide) + " a side, " +
                        std::to_string(DecodeLimits::kMaxPixels) + " pixels)");
        return std::nullopt;
    }
    return header;
}

bool checkPngChunks(std::string_view bytes, std::string* why) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < sizeof kPngSignature) {
        setWhy(why, "not a PNG picture (no PNG signature)");
        return false;
    }
    // Every chunk must end inside the file, up to the end chunk: a declared length past
    // the end would have the PNG loader read on beyond it for as long as the length says
    // (a 1 KB file claiming a 256 MB data chunk kept it busy for minutes).
    size_t at = sizeof kPngSignature;
    for (;;) {
        if (bytes.size() - at < 12) {
            setWhy(why, "damaged PNG picture (it ends before its end chunk)");
            return false;
        }
        const uint32_t length = bigEndian32(p + at);
        if (length > kMaxChunkLength || length > bytes.size() - at - 12) {
            setWhy(why, "damaged PNG picture (a chunk runs past the end of the file)");
            return false;
        }
        const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
        at += 12 + static_cast<size_t>(length);
        if (end) return true;
    }
}

std::optional<DecodedPicture> decodePngBytes(std::string_view bytes, std::string* why) {
    auto header = checkPngHeader(bytes, why);
    if (!header || !checkPngChunks(bytes, why)) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        setWhy(why, SDL_GetError());
        return std::nullopt;
    }
    SDL_Surface* surface = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!surface) {
        setWhy(why, std::string("damaged PNG picture: ") + IMG_GetError());
        return std::nullopt;
    }
    // The decoder goes by the same header; anything else would be a decoder of another kind.
    if (static_cast<uint32_t>(surface->w) != header->width ||
        static_cast<uint32_t>(surface->h) != header->height) {
        SDL_FreeSurface(surface);
        setWhy(why, "PNG picture decoded to another size than its header says");
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        setWhy(why, std::string("cannot convert the PNG picture: ") + SDL_GetError());
        return std::nullopt;
    }
    DecodedPicture picture;
    picture.width = rgba->w;
    picture.height = rgba->h;
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    picture.rgba.resize(rowBytes * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(
            picture.rgba.data() + rowBytes * static_cast<size_t>(y),
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
            rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return picture;
}

namespace {
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file and checks its header, from its first bytes (left in `bytes`).
std::optional<PictureHeader> openAndCheckHeader(const std::string& path, FilePtr& file,
                                                std::string& bytes, std::string* why) {
    file.reset(std::fopen(path.c_str(), "rb"));
    if (!file) {
        setWhy(why, std::string("cannot open: ") + std::strerror(errno));
        return std::nullopt;
    }
    bytes.assign(kHeaderBytes, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return checkPngHeader(bytes, why);
}
}  // namespace

std::optional<PictureHeader> readPngHeader(const std::string& path, std::string* why) {
    FilePtr file;
    std::string bytes;
    return openAndCheckHeader(path, file, bytes, why);
}

bool fitsBound(const PictureHeader& header, const PictureBound& bound, std::string* why) {
    // A bound of 0 either way leaves that way to the general limits.
    const bool wide = bound.maxWidth != 0 && header.width > bound.maxWidth;
    const bool high = bound.maxHeight != 0 && header.height > bound.maxHeight;
    if (!wide && !high) return true;
    setWhy(why, "PNG picture of " + std::to_string(header.width) + " x " +
                    std::to_string(header.height) + " pixels is over the " +
                    std::to_string(bound.maxWidth) + " x " + std::to_string(bound.maxHeight) +
                    " limit of the " + bound.name);
    return false;
}

std::optional<DecodedPicture> decodePngFile(const std::string& path, std::string* why) {
    // The header first: a picture over the limits is refused without reading the rest.
    FilePtr file;
    std::string bytes;
    if (!openAndCheckHeader(path, file, bytes, why)) return std::nullopt;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        setWhy(why, "cannot seek in the file");
        return std::nullopt;
    }
    long size = std::ftell(file.get());
    if (size < 0 || size > kMaxFileBytes) {
        setWhy(why, "PNG file longer than " + std::to_string(kMaxFileBytes) + " bytes");
        return std::nullopt;
    }
    std::rewind(file.get());
    bytes.resize(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        setWhy(why, "cannot read the file");
        return std::nullopt;
    }
    return decodePngBytes(bytes, why);
}

}  // namespace eng
