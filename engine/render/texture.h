// Textures (decoded pictures in memory) and the texture cache that loads each
// image path once. One texture pixel is one design point at scale 1.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/platform/file_stamp.h"
#include "engine/render/decode_pool.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/quad_blit.h"

struct SDL_Surface;
union pixman_image;

namespace eng {

class Texture {
  public:
    // Pixels are premultiplied ARGB in native 32-bit words, row after row, top row
    // first (pixman's a8r8g8b8).
    [[nodiscard]] static std::shared_ptr<Texture> createFromPremultiplied(
        int width, int height, std::vector<uint32_t> pixels);
    // Straight (not premultiplied) RGBA, 4 bytes per pixel in r, g, b, a order.
    [[nodiscard]] static std::shared_ptr<Texture> createFromRgba(int width, int height,
                                                                 const uint8_t* rgba);
    [[nodiscard]] static std::shared_ptr<Texture> createSolid(int width, int height, Color4 color);
    // Any SDL surface; null when it cannot be converted.
    [[nodiscard]] static std::shared_ptr<Texture> createFromSurface(SDL_Surface* surface);

    // Pixels decoded elsewhere (a decode worker), with what they are already known.
    [[nodiscard]] static std::shared_ptr<Texture> createFromDecoded(DecodedPixels decoded);

    Texture(int width, int height, std::vector<uint32_t> pixels);
    explicit Texture(DecodedPixels decoded);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Unique for the process's lifetime (never reused, unlike an address).
    uint64_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // In points (= pixels).
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // The path it was loaded from (empty for made textures).
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }

    const uint32_t* pixels() const { return pixels_.data(); }
    // Straight RGBA of one pixel (top-left origin); transparent outside.
    Color4 pixelAt(int x, int y) const;
    // Every pixel is white at its own alpha: drawing it tinted is the tint through
    // the texture's alpha, which the renderer does in one pass (labels, sparks).
    bool isWhite() const { return white_; }
    // Every pixel fully opaque: drawn 1:1 it simply replaces what is below.
    bool isOpaque() const { return opaque_; }
    // Where its non-clear pixels lie: turned pictures are drawn over the rows' spans
    // inside those bounds only.
    const TexelBounds& texelBounds() const { return bounds_; }
    // For white textures: the alpha scaled to w x h (an a8 image), made once per size
    // and kept (a few dozen sizes at most), so particles and other small white
    // pictures draw as a colour through a ready mask.
    pixman_image* alphaMask(int w, int h) const;

    // The renderer's view of the pixels.
    pixman_image* image() const { return image_; }

  private:
    void makeImage();

    uint64_t id_;
    int width_;
    int height_;
    PixelBuffer pixels_;
    std::string path_;
    bool white_ = false;
    bool opaque_ = false;
    TexelBounds bounds_;
    pixman_image* image_ = nullptr;
    mutable std::map<std::pair<int, int>, pixman_image*> masks_;
};

// Told of every texture as it is destroyed, by id (a GPU backend frees its copy). Main
// thread only; `owner` names the watcher for unwatching.
void watchTexturesGone(void* owner, void (*gone)(void* owner, uint64_t id));
void unwatchTexturesGone(void* owner);

// How the cache decodes: the pool and our PNG reader (the default), that reader on
// the main thread alone, or SDL2_image with a scalar premultiply on the main thread alone
// (benchmarks and comparison tests measure one against another).
enum class PictureDecoding { Pooled, OneThreadFast, OneThreadSdlImage };

// One use of a picture: its bound (picture_decoder.h) and whether it stays decoded.
struct PictureUse {
    PictureBound bound;
    // Kept decoded through removeAll() while its file stays the same (device, inode, size,
    // modification time): for a picture every scene shows, decoded once per launch.
    bool keepAcrossScenes = false;
};

class TextureCache {
  public:
    // The texture of a PNG file, decoded once per path through the asset lookup (our
    // reader for plain 8-bit PNGs, the PNG-only picture decoder for the rest); null for a
    // missing, unreadable, non-PNG or oversized file (logged). A file our reader finds
    // damaged (png_decode.h) is refused, not handed on to the other decoder.
    [[nodiscard]] std::shared_ptr<Texture> load(const std::string& path);
    // The same for one use: a picture over the use's bound is refused (logged) before any
    // decoder sees more than its header.
    [[nodiscard]] std::shared_ptr<Texture> load(const std::string& path, const PictureUse& use);
    // Starts decoding on the decode pool those of `paths` that are neither loaded nor
    // on the way, the largest first by what they were when last decoded (the largest
    // is what a load would wait for); load() then takes them. Nothing is logged or
    // cached here: a missing or undecodable picture is found, and reported, by load()
    // as always.
    void prefetch(const std::vector<std::string>& paths);
    // The names load() decoded (or tried to) since the last call, in order: what a
    // scene's set-up loads, for its next set-up to prefetch. Not those loaded for a use
    // of their own (a bound is checked before any decoder reads the file). Bounded, as
    // nothing guarantees a taker.
    std::vector<std::string> takeLoadsNoted();
    // Forgets prefetched pictures that no load() took (after waiting for them): all, or
    // those of `paths`.
    void dropPrefetched();
    void dropPrefetched(const std::vector<std::string>& paths);
    void setDecoding(PictureDecoding d) { decoding_ = d; }
    PictureDecoding decoding() const { return decoding_; }
    // Drops the textures nobody else holds (no sprite, frame or label uses them).
    void removeUnused();
    // Drops every texture but those kept across scenes.
    void removeAll();
    // Forgets one path (a file that was rewritten, such as a capture), by the name it
    // was loaded with or its resolved full path.
    void remove(const std::string& path);
    size_t size() const { return textures_.size(); }
    // Whether `path` is decoding on the pool (or decoded there) for a load to take.
    bool onTheWay(const std::string& path) const { return prefetched_.count(path) != 0; }
    bool contains(const std::string& path) const {
        return textures_.count(path) != 0 || kept_.count(path) != 0;
    }

  private:
    std::shared_ptr<Texture> loadFile(const std::string& path, bool noted);
    void notePixels(const std::string& path, const Texture& texture);
    struct Kept {
        std::shared_ptr<Texture> texture;
        FileStamp stamp;
    };
    std::map<std::string, Kept> kept_;
    struct Prefetched {
        std::string fullPath;
        DecodeTicket pixels;
    };
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, Prefetched> prefetched_;
    // Pixels of each picture when it was last decoded, by name, kept across removeAll()
    // for the order of prefetches.
    std::unordered_map<std::string, size_t> pixelsSeen_;
    std::vector<std::string> loadsNoted_;
    PictureDecoding decoding_ = PictureDecoding::Pooled;
};

// The process's texture cache. Main thread only.
TextureCache& textureCache();

}  // namespace eng
