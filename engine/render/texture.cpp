// Textures in premultiplied ARGB, decoded by our PNG reader (on the decode pool when a
// scene file names them) or, for the PNG layouts it leaves, by the PNG-only picture
// decoder over SDL2_image; and their cache.
#include "engine/render/texture.h"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <utility>

#include "engine/platform/asset_paths.h"
#include "engine/platform/file_stamp.h"
#include "engine/platform/log.h"
#include "engine/render/picture_decoder.h"
#include "engine/render/pixel_kernels.h"
#include "engine/render/png_decode.h"

namespace eng {
namespace {

// Adding 127 before the division rounds to nearest: 3 at alpha 128 is 384 / 255, about 1.5, and
// (384 + 127) / 255 gives 2, where plain division would give 1.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
    return (static_cast<uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// Ids start at 1 and are not reused, even after a texture dies. The counter has no lock, so
// textures must not be created on two threads at once.
uint64_t nextTextureId() {
    static uint64_t last = 0;
    return ++last;
}

struct GoneWatcher {
    void* owner;
    void (*gone)(void*, uint64_t);
};
// Never destroyed: textures held by other statics go after it at exit.
std::vector<GoneWatcher>& goneWatchers() {
    static auto* w = new std::vector<GoneWatcher>;
    return *w;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint32_t> pixels)
    : id_(nextTextureId()),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(pixels.begin(), pixels.end()) {
    pixels_.resize(static_cast<size_t>(width_) * height_, 0);
    classifyPixels(pixels_.data(), pixels_.size(), white_, opaque_);
    bounds_ = texelBoundsOf(pixels_.data(), width_, height_, width_);
    makeImage();
}

Texture::Texture(DecodedPixels decoded)
    : id_(nextTextureId()),
      width_(std::max(decoded.width, 0)),
      height_(std::max(decoded.height, 0)),
      pixels_(std::move(decoded.argb)),
      white_(decoded.white),
      opaque_(decoded.opaque),
      bounds_(decoded.bounds) {
    // A short buffer is padded with clear pixels, which the bounds leave out anyway.
    pixels_.resize(static_cast<size_t>(width_) * height_, 0);
    makeImage();
}

// The image wraps pixels_ without copying, so the buffer must not be reallocated while image_
// lives. A texture with an empty side gets no image, which alphaMask and the destructor test for.
void Texture::makeImage() {
    if (width_ > 0 && height_ > 0) {
        image_ =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, pixels_.data(), width_ * 4);
    }
}

Texture::~Texture() {
    for (const GoneWatcher& w : goneWatchers()) w.gone(w.owner, id_);
    for (auto& [size, mask] : masks_) pixman_image_unref(mask);
    if (image_) pixman_image_unref(image_);
}

void watchTexturesGone(void* owner, void (*gone)(void* owner, uint64_t id)) {
    goneWatchers().push_back({owner, gone});
}

void unwatchTexturesGone(void* owner) {
    auto& w = goneWatchers();
    std::erase_if(w, [owner](const GoneWatcher& g) { return g.owner == owner; });
}

// The mask is the texture's alpha scaled to w x h, made once per size. The texture owns it, so the
// pointer is good only until the texture dies or the masks start over. Although const, this
// changes image_ for a moment and must not run beside another use of it.
pixman_image* Texture::alphaMask(int w, int h) const {
    if (!image_ || w <= 0 || h <= 0) return nullptr;
    auto key = std::make_pair(w, h);
    auto it = masks_.find(key);
    if (it != masks_.end()) return it->second;
    // Particles shrink through many sizes; past this many the masks start over.
    constexpr size_t kMostMasks = 64;
    // The request for a 65th size releases all 64 masks, including ones handed out earlier.
    if (masks_.size() >= kMostMasks) {
        for (auto& [size, mask] : masks_) pixman_image_unref(mask);
        masks_.clear();
    }
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0);
    if (!mask) return nullptr;
    pixman_transform_t t;
    // pixman maps destination points back to the source, so the scale is source over mask: 100
    // pixels into 50 gives 2.0.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(width_) / w),
                                pixman_double_to_fixed(static_cast<double>(height_) / h));
    pixman_image_set_transform(image_, &t);
    pixman_image_set_filter(image_, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // With the border repeated, samples at the edge do not blend with transparent black.
    pixman_image_set_repeat(image_, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, image_, nullptr, mask, 0, 0, 0, 0, 0, 0, w, h);
    // Later draws use the same image_, and a scale left on it would distort them. It returns to
    // the plain state, not to whatever was set before.
    pixman_image_set_transform(image_, nullptr);
    pixman_image_set_filter(image_, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(image_, PIXMAN_REPEAT_NONE);
    masks_[key] = mask;
    return mask;
}

std::shared_ptr<Texture> Texture::createFromPremultiplied(int width, int height,
                                                          std::vector<uint32_t> pixels) {
    return std::make_shared<Texture>(width, height, std::move(pixels));
}

std::shared_ptr<Texture> Texture::createFromDecoded(DecodedPixels decoded) {
    return std::make_shared<Texture>(std::move(decoded));
}

std::shared_ptr<Texture> Texture::createFromRgba(int width, int height, const uint8_t* rgba) {
    // A negative side is clamped before it can turn into a huge unsigned count.
    std::vector<uint32_t> px(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    for (size_t i = 0; i < px.size(); ++i) {
        const uint8_t* p = rgba + i * 4;
        px[i] = premultiply(p[0], p[1], p[2], p[3]);
    }
    return createFromPremultiplied(width, height, std::move(px));
}

std::shared_ptr<Texture> Texture::createSolid(int width, int height, Color4 c) {
    std::vector<uint32_t> px(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0),
                             premultiply(c.r, c.g, c.b, c.a));
    return createFromPremultiplied(width, height, std::move(px));
}

std::shared_ptr<Texture> Texture::createFromSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    // ARGB8888 is one native 32-bit word per pixel with alpha in the top byte: the
    // layout pixman calls a8r8g8b8.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    // Kept aside because the converted surface is freed before the texture is made.
    const int w = argb->w, h = argb->h;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    SDL_LockSurface(argb);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, in bytes, since SDL may pad them: 3 pixels with a pitch of 16
        // put row 1 at byte 16, not 12.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        premultiplyPixels(row, px.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w));
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return createFromPremultiplied(w, h, std::move(px));
}

Color4 Texture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    uint32_t p = pixels_[static_cast<size_t>(y) * width_ + x];
    uint32_t a = p >> 24;
    // Avoids a division by zero below; a fully transparent pixel has no colour to recover.
    if (a == 0) return {0, 0, 0, 0};
    // Undoes the premultiplying, with rounding, so low alpha loses detail: 3 at alpha 128 is
    // stored as 2 and comes back as 574 / 128 = 4. The cap covers a channel larger than its alpha.
    auto un = [a](uint32_t c) {
        return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
    };
    return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), static_cast<uint8_t>(a)};
}

// ---- cache ----

std::shared_ptr<Texture> TextureCache::load(const std::string& path) {
    return loadFile(path, true);
}

std::shared_ptr<Texture> TextureCache::loadFile(const std::string& path, bool noted) {
    if (path.empty()) return nullptr;
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    constexpr size_t kMostLoadsNoted = 256;
    if (noted && loadsNoted_.size() < kMostLoadsNoted) loadsNoted_.push_back(path);
    auto full = assetPaths().resolve(path);
    auto ahead = prefetched_.find(path);
    std::optional<DecodedPixels> fast;
    bool tried = decoding_ == PictureDecoding::OneThreadSdlImage;
    if (ahead != prefetched_.end()) {
        // Waits for the worker only if it is not done yet.
        if (full && ahead->second.fullPath == *full) {
            fast = ahead->second.pixels.take();
            tried = true;
        }
        prefetched_.erase(ahead);
    }
    if (!full) return nullptr;  // resolve logged it
    std::string refusal;
    if (!tried || (ahead != prefetched_.end() && !fast)) {
        // A worker's nothing does not say why; our reader says it again, at once for a
        // file that is only of another layout.
        fast = decodePngFast(*full, &refusal);
    }
    if (!refusal.empty()) {
        log("texture: cannot decode %s: %s", full->c_str(), refusal.c_str());
        return nullptr;
    }
    if (fast) {
        auto texture = Texture::createFromDecoded(std::move(*fast));
        texture->setPath(*full);
        textures_[path] = texture;
        notePixels(path, *texture);
        return texture;
    }
    // Everything the fast path leaves (other PNG layouts, damaged files, anything that is
    // no PNG at all) goes to the PNG-only decoder, which refuses, with its reason, what is
    // not a PNG or is over the limits: a downloaded ".png" may hold anything, an SVG say.
    std::string why;
    auto picture = decodePngFile(*full, &why);
    if (!picture) {
        log("texture: cannot decode %s: %s", full->c_str(), why.c_str());
        return nullptr;
    }
    auto texture = Texture::createFromRgba(picture->width, picture->height, picture->rgba.data());
    texture->setPath(*full);
    textures_[path] = texture;
    notePixels(path, *texture);
    return texture;
}

std::shared_ptr<Texture> TextureCache::load(const std::string& path, const PictureUse& use) {
    if (path.empty()) return nullptr;
    auto full = assetPaths().find(path);
    const std::optional<FileStamp> seen = full ? fileStampOf(*full) : std::nullopt;
    const bool stamped = seen.has_value();
    const FileStamp stamp = seen.value_or(FileStamp{});
    if (use.keepAcrossScenes) {
        auto kept = kept_.find(path);
        if (kept != kept_.end()) {
            if (stamped && kept->second.stamp == stamp) return kept->second.texture;
            kept_.erase(kept);  // rewritten since: decoded afresh below
            textures_.erase(path);
        }
    }
    if (full && !textures_.count(path)) {
        std::string why;
        auto header = readPngHeader(*full, &why);
        if (header && !fitsBound(*header, use.bound, &why)) {
            log("texture: cannot decode %s: %s", full->c_str(), why.c_str());
            return nullptr;
        }
        // Anything else wrong with it is found, and told, by the plain load.
    }
    // Not noted for a prefetch, which would decode it before its bound is checked.
    auto texture = loadFile(path, false);
    if (texture && use.keepAcrossScenes && stamped) kept_[path] = Kept{texture, stamp};
    return texture;
}

void TextureCache::notePixels(const std::string& path, const Texture& texture) {
    // Bounded, as downloaded pictures come under names of their own.
    constexpr size_t kMostSizesSeen = 1024;
    if (pixelsSeen_.size() >= kMostSizesSeen && !pixelsSeen_.count(path)) pixelsSeen_.clear();
    pixelsSeen_[path] = static_cast<size_t>(texture.width()) * texture.height();
}

void TextureCache::prefetch(const std::vector<std::string>& paths) {
    if (decoding_ != PictureDecoding::Pooled) return;
    struct Ahead {
        const std::string* name;
        std::string fullPath;
        size_t pixels;  // when last decoded; 0 for one not decoded yet in this run
    };
    std::vector<Ahead> ahead;
    ahead.reserve(paths.size());
    for (const auto& path : paths) {
        // A picture kept across scenes is left to its load, which checks its file.
        if (path.empty() || contains(path) || prefetched_.count(path)) continue;
        if (std::any_of(ahead.begin(), ahead.end(),
                        [&](const Ahead& a) { return *a.name == path; }))
            continue;
        auto full = assetPaths().find(path);  // silent: load() reports a missing one
        if (!full) continue;
        auto seen = pixelsSeen_.find(path);
        ahead.push_back({&path, std::move(*full), seen == pixelsSeen_.end() ? 0 : seen->second});
    }
    // Those never decoded keep their order, after the others.
    std::stable_sort(ahead.begin(), ahead.end(),
                     [](const Ahead& a, const Ahead& b) { return a.pixels > b.pixels; });
    std::vector<std::string> fullPaths;
    fullPaths.reserve(ahead.size());
    for (const auto& a : ahead) fullPaths.push_back(a.fullPath);
    auto tickets = decodeOnPool(fullPaths);
    for (size_t i = 0; i < ahead.size(); ++i) {
        prefetched_.emplace(*ahead[i].name,
                            Prefetched{std::move(ahead[i].fullPath), std::move(tickets[i])});
    }
}

std::vector<std::string> TextureCache::takeLoadsNoted() {
    return std::exchange(loadsNoted_, {});
}

void TextureCache::dropPrefetched() {
    for (auto& [path, ahead] : prefetched_) ahead.pixels.settle();
    prefetched_.clear();
}

void TextureCache::dropPrefetched(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        auto it = prefetched_.find(path);
        if (it == prefetched_.end()) continue;
        it->second.pixels.settle();
        prefetched_.erase(it);
    }
}

void TextureCache::removeUnused() {
    // A count of 1 means only the cache holds it. Sprite frames hold their texture too, so a
    // sheet's image stays until its frames are gone.
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void TextureCache::removeAll() {
    textures_.clear();
    prefetched_.clear();
}

void TextureCache::remove(const std::string& path) {
    std::erase_if(prefetched_, [&](const auto& entry) {
        return entry.first == path || entry.second.fullPath == path;
    });
    std::erase_if(textures_, [&](const auto& entry) {
        return entry.first == path || entry.second->path() == path;
    });
    std::erase_if(kept_, [&](const auto& entry) {
        return entry.first == path || entry.second.texture->path() == path;
    });
}

TextureCache& textureCache() {
    static TextureCache cache;
    return cache;
}

}  // namespace eng
