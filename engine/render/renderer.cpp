// The renderer: our kernels' and pixman's compositing into a design-size canvas,
// stretched once to the window size for the window, captures and screenshots.
//
// In this file, in order:
//   (top)          set-up: headless and window renderers, overlays, the canvas
//   the frame      drawFrame: frame reuse, the scene walk, present, captures
//   primitives     the quad, sprite, label and fill draws the scene walk calls
#include "engine/render/renderer.h"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "engine/core/draw_order.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/render/capture.h"
#include "engine/render/font_cache.h"
#include "engine/render/pixel_kernels.h"
#include "engine/render/png_encode.h"
#include "engine/render/quad_blit.h"
#include "engine/render/stretch.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

constexpr uint32_t kOpaqueBlack = 0xff000000u;
// Overlay text uses this font unless the host names another.
constexpr const char* kOverlayFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Below this opacity a quad is not drawn at all (less than half a step of 8 bits).
constexpr float kInvisibleAlpha = 0.5f / 255.0f;
// Transform entries closer than this to 0 or 1 count as exact.
constexpr float kExact = 1e-4f;
// Scaled copies of upright pictures: kept this many drawn frames after their last
// use, and within this many bytes beyond what the current frame uses.
constexpr uint64_t kScaledKeepFrames = 90;
constexpr size_t kScaledBudgetBytes = 32u << 20;
// Pictures drawn larger than this many pixels are scaled on the fly instead.
constexpr int kScaledMostPixels = 1 << 20;
// The most bytes of one picture's pairs (twice its texels'): larger turned pictures
// are drawn from their texels, so that pairs never crowd the copies out of the budget.
constexpr size_t kPairsMostBytes = kScaledBudgetBytes / 8;
// White pictures up to this many pixels a side draw through a cached mask.
constexpr int kMaskedSide = 256;
// A changed frame is redrawn only over the tiles (this many pixels a side) that its
// changed calls touch, unless more than this share of the tiles changed.
constexpr int kTile = 32;
constexpr size_t kMostDamagedPercent = 60;
// The stretch is redone over the window pixels that read changed tiles only, unless
// more than this share of the window does.
constexpr size_t kMostRestretchedPercent = 90;

int liveRenderers = 0;

pixman_color_t premultipliedColor(float r, float g, float b, float a) {
    auto ch = [](float v) { return static_cast<uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    return {ch(r * a), ch(g * a), ch(b * a), ch(a)};
}

pixman_transform_t toPixman(const Affine& m) {
    pixman_transform_t t;
    t.matrix[0][0] = pixman_double_to_fixed(m.a);
    t.matrix[0][1] = pixman_double_to_fixed(m.c);
    t.matrix[0][2] = pixman_double_to_fixed(m.tx);
    t.matrix[1][0] = pixman_double_to_fixed(m.b);
    t.matrix[1][1] = pixman_double_to_fixed(m.d);
    t.matrix[1][2] = pixman_double_to_fixed(m.ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

// A fade as pixman would take it from a solid mask of that alpha (255: none).
uint32_t fadeOf(float alpha) {
    return alpha >= 1.0f - kInvisibleAlpha
               ? 255u
               : static_cast<uint32_t>(premultipliedColor(1, 1, 1, alpha).alpha >> 8);
}

// Texels [x, x + w) x [y, y + h) of a texture fitted to a drawnW x drawnH box, all of
// it (as a pixman scale transform of the sub-image samples it, border texels repeated).
StretchJob pictureScale(const Texture& texture, int x, int y, int w, int h, int drawnW,
                        int drawnH) {
    return pictureJob(texture.pixels() + static_cast<ptrdiff_t>(y) * texture.width() + x,
                      texture.width(), w, h, drawnW, drawnH);
}

// Whether the scaler draws the job's picture (an empty piece of it asks).
bool scalerTakes(StretchJob job) {
    job.x1 = job.x0;
    job.y1 = job.y0;
    return stretchPiece(job);
}

bool isTinted(Color3 tint) {
    return tint.r != 255 || tint.g != 255 || tint.b != 255;
}

// A tint as the colour factors of our kernels (255 is 256: the channel kept).
QuadColor tintFactors(Color3 tint) {
    auto factor = [](uint8_t v) { return static_cast<uint16_t>(std::lround(v / 255.0f * 256)); };
    return QuadColor{factor(tint.r), factor(tint.g), factor(tint.b), 256};
}

bool near(float v, float target) {
    return std::fabs(v - target) < kExact;
}
bool nearInteger(float v) {
    return std::fabs(v - std::round(v)) < kExact;
}

// A pixman image that unrefs itself.
struct ImageRef {
    pixman_image_t* image = nullptr;
    explicit ImageRef(pixman_image_t* i) : image(i) {}
    ~ImageRef() {
        if (image) pixman_image_unref(image);
    }
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
};

constexpr int kTintedScaledKind = 3;

}  // namespace

struct Renderer::CopyKey {
    uint64_t texture;
    int x, y, w, h;  // the texels
    int drawnW, drawnH;
    // For transformed copies: the map to the copy's box, the colour factors and
    // the edge rule (0 for plain scaled copies, which are drawn faded later).
    float a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
    uint16_t r = 0, g = 0, bl = 0, alpha = 0;
    int kind = 0;  // 0: scaled; 1 + the edge: transformed; kTintedScaledKind: scaled and tinted
    auto operator<=>(const CopyKey&) const = default;
};

// Pictures drawn scaled, turned or tinted keep a copy as drawn (upright scaled
// ones at their drawn size, others with their whole map, tint and opacity), so a
// scene whose pictures hold still redraws them as plain blits. Copies unused for a while,
// or not used this frame once the budget is passed, are dropped after the frame.
// A kept copy: its pixels and where each row's clear ends and opaque middle lie.
struct Renderer::KeptCopy {
    pixman_image_t* image = nullptr;
    std::vector<RowExtent> rows;
};

struct Renderer::Pixman {
    using ScaledKey = CopyKey;
    struct Scaled : KeptCopy {
        uint64_t lastFrame;
        size_t bytes;
    };
    // What is worked out from a part of a picture (texture and texels) for drawing it,
    // kept as the copies are: made at its first use, its bytes in the copies' budget.
    using PartKey = std::tuple<uint64_t, int, int, int, int>;
    template <typename T>
    struct Derived {
        std::vector<T> items;
        uint64_t lastFrame;
    };
    template <typename T>
    using DerivedMap = std::map<PartKey, Derived<T>>;

    pixman_image_t* canvas = nullptr;
    std::map<ScaledKey, Scaled> scaled;
    size_t scaledBytes = 0;
    // The extents of the rows of pictures drawn scaled without a copy.
    DerivedMap<RowExtent> rowExtents;
    // The pairs (pairTexels) of pictures drawn turned.
    DerivedMap<uint64_t> pairs;

    ~Pixman() {
        dropAll();
        if (canvas) pixman_image_unref(canvas);
    }
    // The part's items, `make` filling `count` of them at its first use.
    template <typename T, typename Make>
    const T* derived(DerivedMap<T>& parts, const PartKey& key, uint64_t frame, size_t count,
                     Make make) {
        auto [it, fresh] = parts.try_emplace(key);
        it->second.lastFrame = frame;
        if (fresh) {
            it->second.items.resize(count);
            make(it->second.items.data());
            scaledBytes += count * sizeof(T);
        }
        return it->second.items.data();
    }
    // Drops what `drop` says of each entry's last frame of use.
    template <typename Pred>
    void dropUnused(Pred drop) {
        std::erase_if(scaled, [&](const auto& entry) {
            const Scaled& s = entry.second;
            if (!drop(s.lastFrame, s.image != nullptr)) return false;
            if (s.image) pixman_image_unref(s.image);
            scaledBytes -= s.bytes;
            return true;
        });
        auto dropDerived = [&](auto& parts) {
            std::erase_if(parts, [&](const auto& entry) {
                if (!drop(entry.second.lastFrame, true)) return false;
                scaledBytes -= entry.second.items.size() * sizeof(entry.second.items[0]);
                return true;
            });
        };
        dropDerived(rowExtents);
        dropDerived(pairs);
    }
    void dropAll() {
        dropUnused([](uint64_t, bool) { return true; });
    }
    void endFrame(uint64_t frame) {
        // Sightings not repeated this frame, and what is long unused.
        dropUnused([&](uint64_t last, bool made) {
            return made ? last + kScaledKeepFrames < frame : last != frame;
        });
        if (scaledBytes > kScaledBudgetBytes) {
            dropUnused([&](uint64_t last, bool) { return last != frame; });
        }
    }
};

struct Renderer::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureW = 0;
    int textureH = 0;
    // What the last present showed, read back for this frame's screenshots; empty
    // when not asked for or when the read failed.
    std::vector<uint32_t> shown;
    ~Window() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
    }
};

// Rasterised overlay texts, by size and text; dropped wholesale when it grows.
struct OverlayTexts {
    std::map<std::pair<int, std::string>, std::shared_ptr<Texture>> byKey;
};
static OverlayTexts& overlayTexts() {
    static OverlayTexts t;
    return t;
}

Renderer::Renderer(int windowW, int windowH)
    : windowW_(std::max(1, windowW)), windowH_(std::max(1, windowH)), pix_(new Pixman) {
    ++liveRenderers;
    resizeCanvas();
}

Renderer::~Renderer() {
    --liveRenderers;
}

int Renderer::instances() {
    return liveRenderers;
}

std::unique_ptr<Renderer> Renderer::createHeadless(int windowW, int windowH,
                                                   RenderBackend backend) {
    auto r = std::unique_ptr<Renderer>(new Renderer(windowW, windowH));
    if (backend == RenderBackend::Gles) {
        std::string why;
        r->gpu_ = makeGlesBackend(nullptr, why);
        if (!r->gpu_) log("renderer: no GLES context (%s); drawing in software", why.c_str());
    }
    return r;
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, RenderBackend backend) {
    if (!window) return nullptr;
    auto win = std::make_unique<Window>();
    win->window = window;
    if (backend == RenderBackend::Gles) {
        std::string why;
        if (auto gpu = makeGlesBackend(window, why)) {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            auto r = std::unique_ptr<Renderer>(new Renderer(w, h));
            r->window_ = std::move(win);
            r->gpu_ = std::move(gpu);
            return r;
        }
        log("renderer: no GLES context for the window (%s); drawing in software", why.c_str());
    }
    win->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!win->renderer) win->renderer = SDL_CreateRenderer(window, -1, 0);
    if (!win->renderer) {
        log("renderer: no SDL renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(win->renderer, &w, &h);
    auto r = std::unique_ptr<Renderer>(new Renderer(w, h));
    r->window_ = std::move(win);
    return r;
}

void Renderer::resizeCanvas() {
    Size design = director().designSize();
    int w = std::max(1, static_cast<int>(std::lround(design.width)));
    int h = std::max(1, static_cast<int>(std::lround(design.height)));
    if (pix_->canvas && w == canvasW_ && h == canvasH_) return;
    canvasW_ = w;
    canvasH_ = h;
    canvas_.assign(static_cast<size_t>(w) * h, kOpaqueBlack);
    lastValid_ = false;
    stretchedCanvasH_ = -1;  // a new canvas: stretched anew in full
    if (pix_->canvas) pixman_image_unref(pix_->canvas);
    pix_->canvas = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, canvas_.data(), w * 4);
    stretchedFresh_ = false;
}

void Renderer::setWindowSize(int w, int h) {
    windowW_ = std::max(1, w);
    windowH_ = std::max(1, h);
    stretchedFresh_ = false;
    stretchedCanvasH_ = -1;  // stretched anew in full
}

void Renderer::addOverlay(std::function<void(Renderer&)> overlay) {
    if (overlay) overlays_.push_back(std::move(overlay));
}

void Renderer::clearOverlays() {
    overlays_.clear();
}

// ---- the frame ----

void Renderer::renderScene() {
    renderFrame(true);
}

void Renderer::renderFrame(bool overlays) {
    resizeCanvas();
    // With a last frame to compare with, the calls are only noted here and drawn at
    // the end: not at all when they repeat the last frame's, only over the places
    // that changed when few did, in full otherwise.
    commands_.clear();
    frameOverlays_ = overlays;
    if (gpu_) gpu_->beginFrame(canvasW_, canvasH_);
    live_ = !(frameReuse_ && lastValid_);
    // Cleared by the first call that draws, unless that call replaces every pixel.
    clearPending_ = true;
    if (Scene* scene = director().runningScene()) {
        collectDrawOrder(*scene, true, drawOrder_);
        for (const DrawEntry& e : drawOrder_) {
            e.node->draw(*this, e.world, e.alpha, e.tint);
        }
    }
    float black = director().fadeBlackness();
    if (black > 0) {
        fillRect(Rect(0, 0, static_cast<float>(canvasW_), static_cast<float>(canvasH_)),
                 Color4{0, 0, 0, static_cast<uint8_t>(std::lround(black * 255))});
    }
    if (overlays) {
        for (auto& overlay : overlays_) overlay(*this);
    }
    if (gpu_) {
        if (!finishGpuFrame()) renderFrame(overlays);  // the GPU failed: this frame in software
        return;
    }
    if (live_) markStretchDirty(0, 0, canvasW_, canvasH_);
    if (!live_) {
        if (!markDamage()) {
            // The same frame again: the canvas, and the stretched frame, stand.
            ++framesReused_;
            ++framesDrawn_;
            return;
        }
        drawDamaged();
    }
    ensureCleared();
    std::swap(lastCommands_, commands_);
    lastValid_ = frameReuse_;
    pix_->endFrame(framesDrawn_);
    ++framesDrawn_;
    stretchedFresh_ = false;
}

bool Renderer::note(Command command) {
    if (gpu_) {
        gpu_->add(command);
        return false;
    }
    if (!frameReuse_) return true;
    command.box = canvasBox(command);
    commands_.push_back(std::move(command));
    return live_;
}

Renderer::Box Renderer::canvasBox(const Command& c) const {
    // Every pixel the call may touch, with a pixel to spare for edges and filtering.
    Affine flip{1, 0, 0, -1, 0, static_cast<float>(canvasH_)};
    Rect r = (flip * c.world).applyToRect(c.local);
    Box b{static_cast<int>(std::floor(r.minX())) - 1, static_cast<int>(std::floor(r.minY())) - 1,
          static_cast<int>(std::ceil(r.maxX())) + 1, static_cast<int>(std::ceil(r.maxY())) + 1};
    b.x0 = std::clamp(b.x0, 0, canvasW_);
    b.y0 = std::clamp(b.y0, 0, canvasH_);
    b.x1 = std::clamp(b.x1, 0, canvasW_);
    b.y1 = std::clamp(b.y1, 0, canvasH_);
    return b;
}

void Renderer::markTiles(const Box& b) {
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return;
    for (int ty = b.y0 / kTile; ty <= (b.y1 - 1) / kTile; ++ty) {
        for (int tx = b.x0 / kTile; tx <= (b.x1 - 1) / kTile; ++tx) {
            damaged_[static_cast<size_t>(ty) * tilesX_ + tx] = 1;
        }
    }
}

bool Renderer::boxDamaged(const Box& b) const {
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return false;
    for (int ty = b.y0 / kTile; ty <= (b.y1 - 1) / kTile; ++ty) {
        for (int tx = b.x0 / kTile; tx <= (b.x1 - 1) / kTile; ++tx) {
            if (damaged_[static_cast<size_t>(ty) * tilesX_ + tx]) return true;
        }
    }
    return false;
}

bool Renderer::markDamage() {
    const std::vector<Command>& now = commands_;
    const std::vector<Command>& last = lastCommands_;
    // The calls both frames share at the start and at the end; between them, calls
    // compared pair by pair when both frames have as many, else all taken as changed.
    size_t prefix = 0;
    while (prefix < now.size() && prefix < last.size() && now[prefix] == last[prefix]) ++prefix;
    if (prefix == now.size() && prefix == last.size()) return false;
    size_t suffix = 0;
    while (suffix < now.size() - prefix && suffix < last.size() - prefix &&
           now[now.size() - 1 - suffix] == last[last.size() - 1 - suffix]) {
        ++suffix;
    }
    tilesX_ = (canvasW_ + kTile - 1) / kTile;
    tilesY_ = (canvasH_ + kTile - 1) / kTile;
    damaged_.assign(static_cast<size_t>(tilesX_) * tilesY_, 0);
    const size_t nowEnd = now.size() - suffix, lastEnd = last.size() - suffix;
    const bool paired = nowEnd - prefix == lastEnd - prefix;
    for (size_t i = prefix; i < nowEnd; ++i) {
        if (paired && now[i] == last[i]) continue;
        markTiles(now[i].box);
        if (paired) markTiles(last[i].box);
    }
    if (!paired) {
        for (size_t i = prefix; i < lastEnd; ++i) markTiles(last[i].box);
    }
    // Calls that touch no pixel (off the canvas, of no size) may change and leave every
    // tile as it is: then the canvas holds this frame already. (Drawn on, such a frame
    // would have an empty clip, which the drawing takes for "no clip", and its clear
    // would wipe the whole canvas.)
    return std::find(damaged_.begin(), damaged_.end(), uint8_t{1}) != damaged_.end();
}

void Renderer::drawDamaged() {
    live_ = true;
    size_t count = 0;
    for (uint8_t t : damaged_) count += t;
    if (count * 100 > damaged_.size() * kMostDamagedPercent) {
        // Most of the canvas changed: drawn in full, as a first frame.
        markStretchDirty(0, 0, canvasW_, canvasH_);
        for (const Command& c : commands_) run(c);
        return;
    }
    // The damaged tiles as rows of runs: the clip of every draw below.
    pixman_region32_t region;
    pixman_region32_init(&region);
    for (int ty = 0; ty < tilesY_; ++ty) {
        for (int tx = 0; tx < tilesX_;) {
            if (!damaged_[static_cast<size_t>(ty) * tilesX_ + tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tilesX_ && damaged_[static_cast<size_t>(ty) * tilesX_ + end]) ++end;
            int x0 = tx * kTile, y0 = ty * kTile;
            int x1 = std::min(end * kTile, canvasW_), y1 = std::min(y0 + kTile, canvasH_);
            markStretchDirty(x0, y0, x1, y1);
            pixman_region32_union_rect(&region, &region, x0, y0, static_cast<unsigned>(x1 - x0),
                                       static_cast<unsigned>(y1 - y0));
            tx = end;
        }
    }
    int n = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(&region, &n);
    clip_.assign(rects, rects + n);
    pixman_image_set_clip_region32(pix_->canvas, &region);
    pixman_region32_fini(&region);
    for (const Command& c : commands_) {
        if (boxDamaged(c.box)) run(c);
    }
    ensureCleared();  // inside the clip
    pixman_image_set_clip_region32(pix_->canvas, nullptr);
    clip_.clear();
}

void Renderer::run(const Command& c) {
    switch (c.kind) {
        case Command::Kind::FillRect:
            fillRectNow(c.local, c.color);
            break;
        case Command::Kind::FillQuad:
            fillQuadNow(c.world, c.local, c.color);
            break;
        case Command::Kind::Quad:
            drawQuadNow(*c.texture, c.source, c.world, c.local, c.alpha, c.tint);
            break;
    }
}

void Renderer::ensureCleared() {
    if (!clearPending_) return;
    clearPending_ = false;
    if (clip_.empty()) {
        fillPixels(canvas_.data(), canvas_.size(), kOpaqueBlack);
        return;
    }
    for (const pixman_box32_t& r : clip_) {
        for (int y = r.y1; y < r.y2; ++y) {
            fillPixels(canvas_.data() + static_cast<ptrdiff_t>(y) * canvasW_ + r.x1,
                       static_cast<size_t>(r.x2 - r.x1), kOpaqueBlack);
        }
    }
}

void Renderer::setFrameReuse(bool on) {
    if (gpu_) gpu_->setFrameReuse(on);
    frameReuse_ = on;
    lastValid_ = false;
    lastCommands_.clear();
}

void Renderer::drawFrame() {
    const bool game = capturePending(CaptureOf::Game);
    const bool shot = capturePending(CaptureOf::Shown);
    const bool shown = window_ || alwaysDraw_ || shot;
    if (!shown && !game) return;
    if (game) {
        // The game's frame first, without the host's overlays, kept for its captures;
        // then the frame that is shown, over it (only the overlays' tiles change).
        renderFrame(false);
        const std::vector<uint32_t>& px = stretchToWindow();
        gameFrame_.assign(px.begin(), px.end());
    }
    if (shown) {
        renderFrame(true);
        if (window_) present(shot);
    }
    if (game || shot) serveCaptures(*this);
    gameFrame_.clear();
}

const std::vector<uint32_t>& Renderer::stretchToWindow() {
    if (stretchedFresh_) return stretched_;
    if (gpu_) {
        if (gpu_->read(windowW_, windowH_, stretched_)) {
            stretchedFresh_ = true;
            return stretched_;
        }
        fallBackToSoftware(gpu_->failure());
        renderFrame(frameOverlays_);  // the same frame again, in software
    }
    const size_t pixels = static_cast<size_t>(windowW_) * windowH_;
    const bool sameSize = stretched_.size() == pixels && stretchedW_ == windowW_ &&
                          stretchedH_ == windowH_ && stretchedCanvasH_ == canvasH_;
    if (sameSize && stretchChanged()) {
        stretchedFresh_ = true;
        std::fill(stretchDirty_.begin(), stretchDirty_.end(), 0);
        return stretched_;
    }
    stretched_.resize(pixels);
    stretchedW_ = windowW_;
    stretchedH_ = windowH_;
    stretchedCanvasH_ = canvasH_;
    stretchDirty_.assign(static_cast<size_t>((canvasW_ + kTile - 1) / kTile) *
                             static_cast<size_t>((canvasH_ + kTile - 1) / kTile),
                         0);
    if (windowW_ == canvasW_ && windowH_ == canvasH_) {
        std::copy(canvas_.begin(), canvas_.end(), stretched_.begin());
    } else if (!stretchBilinear(canvas_.data(), canvasW_, canvasH_, stretched_.data(), windowW_,
                                windowH_)) {
        stretchedCanvasH_ = -1;  // pixman's stretch: no bands of it are redone
        ImageRef dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, windowW_, windowH_,
                                              stretched_.data(), windowW_ * 4));
        // Exact fit: each axis on its own, window pixel centres to canvas points.
        Affine scale{static_cast<float>(canvasW_) / windowW_, 0, 0,
                     static_cast<float>(canvasH_) / windowH_, 0, 0};
        pixman_transform_t t = toPixman(scale);
        pixman_image_set_transform(pix_->canvas, &t);
        pixman_image_set_filter(pix_->canvas, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(pix_->canvas, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, pix_->canvas, nullptr, dst.image, 0, 0, 0, 0, 0, 0,
                                 windowW_, windowH_);
        pixman_image_set_transform(pix_->canvas, nullptr);
        pixman_image_set_repeat(pix_->canvas, PIXMAN_REPEAT_NONE);
        pixman_image_set_filter(pix_->canvas, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    stretchedFresh_ = true;
    return stretched_;
}

// The window pixels that read a changed tile, redone straight into the frame: each
// band of tile rows with the same runs of changed tiles is one piece of the stretch
// (a piece has exactly the pixels it has in the whole). False when most of the frame
// changed: stretch it all.
bool Renderer::stretchChanged() {
    if (windowW_ == canvasW_ && windowH_ == canvasH_) return false;
    const int tilesX = (canvasW_ + kTile - 1) / kTile, tilesY = (canvasH_ + kTile - 1) / kTile;
    const StretchWalk walkX = windowWalk(canvasW_, windowW_),
                      walkY = windowWalk(canvasH_, windowH_);
    struct Piece {
        int x0, x1, y0, y1;
    };
    std::vector<Piece> pieces;
    std::vector<std::pair<int, int>> runs, bandRuns;
    int64_t area = 0;
    int bandFrom = 0;
    auto closeBand = [&](int tileRowEnd) {
        if (bandRuns.empty()) return;
        int y0 = 0, y1 = 0;
        outputsReading(walkY, canvasH_, windowH_, bandFrom * kTile,
                       std::min(tileRowEnd * kTile, canvasH_), &y0, &y1);
        for (const auto& [t0, t1] : bandRuns) {
            int x0 = 0, x1 = 0;
            outputsReading(walkX, canvasW_, windowW_, t0 * kTile, std::min(t1 * kTile, canvasW_),
                           &x0, &x1);
            pieces.push_back({x0, x1, y0, y1});
            area += int64_t{x1 - x0} * (y1 - y0);
        }
    };
    for (int ty = 0; ty < tilesY; ++ty) {
        runs.clear();
        const uint8_t* row = stretchDirty_.data() + static_cast<size_t>(ty) * tilesX;
        for (int tx = 0; tx < tilesX;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tilesX && row[end]) ++end;
            runs.emplace_back(tx, end);
            tx = end;
        }
        if (runs != bandRuns) {
            closeBand(ty);
            bandRuns = runs;
            bandFrom = ty;
        }
    }
    closeBand(tilesY);
    if (area * 100 > int64_t{windowW_} * windowH_ * static_cast<int64_t>(kMostRestretchedPercent)) {
        return false;
    }
    for (const Piece& p : pieces) {
        const StretchJob job{canvas_.data(),
                             canvasW_,
                             canvasW_,
                             canvasH_,
                             windowW_,
                             windowH_,
                             walkX,
                             walkY,
                             p.x0,
                             p.y0,
                             p.x1,
                             p.y1,
                             stretched_.data() + static_cast<ptrdiff_t>(p.y0) * windowW_ + p.x0,
                             windowW_};
        if (!stretchPiece(job)) return false;
    }
    return true;
}

void Renderer::markStretchDirty(int x0, int y0, int x1, int y1) {
    const int tilesX = (canvasW_ + kTile - 1) / kTile, tilesY = (canvasH_ + kTile - 1) / kTile;
    if (stretchDirty_.size() != static_cast<size_t>(tilesX) * tilesY) return;  // made in full next
    x0 = std::clamp(x0, 0, canvasW_);
    y0 = std::clamp(y0, 0, canvasH_);
    x1 = std::clamp(x1, 0, canvasW_);
    y1 = std::clamp(y1, 0, canvasH_);
    if (x1 <= x0 || y1 <= y0) return;
    for (int ty = y0 / kTile; ty <= (y1 - 1) / kTile; ++ty) {
        std::fill_n(stretchDirty_.begin() + static_cast<ptrdiff_t>(ty) * tilesX + x0 / kTile,
                    (x1 - 1) / kTile - x0 / kTile + 1, uint8_t{1});
    }
}

const uint32_t* Renderer::capturePixels(CaptureOf what) {
    const size_t pixels = static_cast<size_t>(windowW_) * windowH_;
    if (what == CaptureOf::Game && gameFrame_.size() == pixels) return gameFrame_.data();
    if (what == CaptureOf::Shown && window_ && window_->shown.size() == pixels) {
        return window_->shown.data();
    }
    // Served without a frame drawn for it: the frame as it stands.
    return stretchToWindow().data();
}

bool Renderer::writePng(const std::string& path) {
    const std::vector<uint32_t>& px = stretchToWindow();
    std::string error;
    if (!writePngFile(path, px.data(), windowW_, windowH_, error)) {
        log("renderer: cannot write %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool Renderer::saveScreenshot(const std::string& path) {
    renderScene();
    return writePng(path);
}

bool Renderer::finishGpuFrame() {
    switch (gpu_->endFrame()) {
        case DrawBackend::Result::Reused:
            ++framesReused_;
            ++framesDrawn_;
            return true;
        case DrawBackend::Result::Drawn:
            ++framesDrawn_;
            stretchedFresh_ = false;
            gpuCanvasFresh_ = false;
            return true;
        case DrawBackend::Result::Failed:
            break;
    }
    fallBackToSoftware(gpu_->failure());
    return false;
}

void Renderer::fallBackToSoftware(const std::string& why) {
    log("renderer: GLES: %s; drawing in software from now on", why.c_str());
    gpu_.reset();
    // Nothing of the software frames stands: the next is drawn and stretched in full.
    lastValid_ = false;
    lastCommands_.clear();
    stretchedFresh_ = false;
    stretchedCanvasH_ = -1;
    if (window_ && !window_->renderer) {
        window_->renderer = SDL_CreateRenderer(window_->window, -1, SDL_RENDERER_SOFTWARE);
        if (!window_->renderer) window_->renderer = SDL_CreateRenderer(window_->window, -1, 0);
        if (!window_->renderer) {
            log("renderer: no SDL renderer for the window: %s", SDL_GetError());
        }
    }
}

const uint32_t* Renderer::canvasPixels() const {
    if (!gpu_) return canvas_.data();
    if (!gpuCanvasFresh_) {
        // A read the GPU fails gives the software canvas (black) this once; the GPU's
        // failure then shows in the next frame's drawing, which falls back.
        gpuCanvasFresh_ = gpu_->read(canvasW_, canvasH_, gpuCanvas_);
        if (!gpuCanvasFresh_) return canvas_.data();
    }
    return gpuCanvas_.data();
}

void Renderer::present(bool readBack) {
    window_->shown.clear();
    if (gpu_) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_->window, &w, &h);
        if (w > 0 && h > 0 && (w != windowW_ || h != windowH_)) setWindowSize(w, h);
        if (gpu_->present(readBack ? &window_->shown : nullptr)) return;
        fallBackToSoftware(gpu_->failure());
        renderScene();
        window_->shown.clear();
    }
    if (!window_->renderer) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window_->renderer, &w, &h);
    if (w > 0 && h > 0 && (w != windowW_ || h != windowH_)) setWindowSize(w, h);
    // Stretched here with pixman and shown 1:1: SDL's software renderer (under
    // Xvfb) is slow at scaling, and one 1:1 copy is safe on every SDL renderer.
    const std::vector<uint32_t>& px = stretchToWindow();
    if (!window_->texture || window_->textureW != windowW_ || window_->textureH != windowH_) {
        if (window_->texture) SDL_DestroyTexture(window_->texture);
        window_->texture = SDL_CreateTexture(window_->renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, windowW_, windowH_);
        window_->textureW = windowW_;
        window_->textureH = windowH_;
        if (!window_->texture) {
            log("renderer: no window texture %dx%d: %s", windowW_, windowH_, SDL_GetError());
            return;
        }
        // Opaque pixels replace the back buffer's; nothing of it is blended in.
        SDL_SetTextureBlendMode(window_->texture, SDL_BLENDMODE_NONE);
    }
    // The whole frame every time, over the whole back buffer (see the header).
    SDL_UpdateTexture(window_->texture, nullptr, px.data(), windowW_ * 4);
    SDL_RenderCopy(window_->renderer, window_->texture, nullptr, nullptr);
    if (readBack) {
        window_->shown.resize(static_cast<size_t>(windowW_) * windowH_);
        if (SDL_RenderReadPixels(window_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                 window_->shown.data(), windowW_ * 4) != 0) {
            log("renderer: cannot read back the window (%s); its screenshot is the frame drawn",
                SDL_GetError());
            window_->shown.clear();
        }
    }
    SDL_RenderPresent(window_->renderer);
}

// ---- primitives ----

void Renderer::fillRect(Rect design, Color4 color) {
    if (color.a == 0) return;
    Command c(Command::Kind::FillRect);
    c.local = design;
    c.color = color;
    if (note(std::move(c))) fillRectNow(design, color);
}

void Renderer::fillRectNow(Rect design, Color4 color) {
    ensureCleared();
    // Canvas pixels: y down from the top.
    int x0 = static_cast<int>(std::lround(design.minX()));
    int x1 = static_cast<int>(std::lround(design.maxX()));
    int y0 = static_cast<int>(std::lround(canvasH_ - design.maxY()));
    int y1 = static_cast<int>(std::lround(canvasH_ - design.minY()));
    x0 = std::clamp(x0, 0, canvasW_);
    x1 = std::clamp(x1, 0, canvasW_);
    y0 = std::clamp(y0, 0, canvasH_);
    y1 = std::clamp(y1, 0, canvasH_);
    if (x1 <= x0 || y1 <= y0) return;
    pixman_color_t c =
        premultipliedColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    ImageRef solid(pixman_image_create_solid_fill(&c));
    pixman_image_composite32(color.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, solid.image, nullptr,
                             pix_->canvas, 0, 0, 0, 0, x0, y0, x1 - x0, y1 - y0);
}

void Renderer::fillQuad(const Affine& world, Rect local, Color4 color) {
    if (color.a == 0) return;
    Command c(Command::Kind::FillQuad);
    c.world = world;
    c.local = local;
    c.color = color;
    if (note(std::move(c))) fillQuadNow(world, local, color);
}

void Renderer::fillQuadNow(const Affine& world, Rect local, Color4 color) {
    ensureCleared();
    Affine flip{1, 0, 0, -1, 0, static_cast<float>(canvasH_)};
    Affine m = flip * world;
    if (near(m.b, 0) && near(m.c, 0)) {
        fillRectNow(world.applyToRect(local), color);
        return;
    }
    Vec2 p[4] = {m.apply({local.minX(), local.minY()}), m.apply({local.maxX(), local.minY()}),
                 m.apply({local.maxX(), local.maxY()}), m.apply({local.minX(), local.maxY()})};
    auto fx = [](Vec2 v) {
        return pixman_point_fixed_t{pixman_double_to_fixed(v.x), pixman_double_to_fixed(v.y)};
    };
    pixman_triangle_t tris[2] = {{fx(p[0]), fx(p[1]), fx(p[2])}, {fx(p[0]), fx(p[2]), fx(p[3])}};
    pixman_color_t c =
        premultipliedColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    ImageRef solid(pixman_image_create_solid_fill(&c));
    pixman_composite_triangles(PIXMAN_OP_OVER, solid.image, pix_->canvas, PIXMAN_a8, 0, 0, 0, 0, 2,
                               tris);
}

void Renderer::drawTexture(const Texture& texture, Rect design, float alpha) {
    drawQuad(texture, Rect(0, 0, texture.size().width, texture.size().height), Affine{}, design,
             alpha, Color3{});
}

void Renderer::drawText(const std::string& text, Rect design, Color4 color, float size) {
    TTF_Font* font = openFont(overlayFont_.empty() ? kOverlayFont : overlayFont_, size);
    if (!font || text.empty()) return;
    auto& cache = overlayTexts().byKey;
    auto key = std::make_pair(static_cast<int>(std::lround(size)), text);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 64) cache.clear();
        it = cache.emplace(key, rasteriseText(font, text, 0, TextHAlign::Center)).first;
    }
    if (!it->second) return;
    Size ts = it->second->size();
    Rect box(design.midX() - ts.width / 2, design.midY() - ts.height / 2, ts.width, ts.height);
    Command c(Command::Kind::Quad);
    c.texture = it->second.get();
    c.textureId = it->second->id();
    c.keep = it->second;
    c.source = Rect(0, 0, ts.width, ts.height);
    c.local = box;
    c.alpha = color.a / 255.0f;
    c.tint = Color3{color.r, color.g, color.b};
    if (note(std::move(c))) {
        drawQuadNow(*it->second, Rect(0, 0, ts.width, ts.height), Affine{}, box, color.a / 255.0f,
                    Color3{color.r, color.g, color.b});
    }
}

void Renderer::drawQuad(const Texture& texture, Rect source, const Affine& world, Rect local,
                        float alpha, Color3 tint) {
    if (!texture.image() || alpha < kInvisibleAlpha) return;
    Command c(Command::Kind::Quad);
    c.texture = &texture;
    c.textureId = texture.id();
    c.source = source;
    c.world = world;
    c.local = local;
    c.alpha = alpha;
    c.tint = tint;
    if (note(std::move(c))) drawQuadNow(texture, source, world, local, alpha, tint);
}

void Renderer::drawQuadNow(const Texture& texture, Rect source, const Affine& world, Rect local,
                           float alpha, Color3 tint) {
    if (!texture.image() || alpha < kInvisibleAlpha) return;
    if (local.size.width == 0 || local.size.height == 0) return;
    if (source.size.width == 0 || source.size.height == 0) return;
    QuadPlace q;
    if (!placeQuad(texture, source, world, local, q)) return;
    const bool tinted = isTinted(tint);
    const bool unflipped = q.upright && q.toCanvas.a > 0 && q.toCanvas.d > 0;
    if (unflipped && q.whole && texture.isWhite() && q.bw <= kMaskedSide && q.bh <= kMaskedSide) {
        drawMaskedQuad(texture, q, alpha, tint);
        return;
    }
    // Tinted upright pictures are scaled as the untinted ones are, the tint laid on
    // the scaled pixels; what the scaler leaves goes through the blit.
    if (tinted && unflipped && drawUpright(texture, q, alpha, tint)) return;
    if (!q.upright || tinted) {
        drawBlitQuad(texture, q, alpha, tint);
    } else {
        drawPixmanQuad(texture, q, alpha);
    }
}

bool Renderer::placeQuad(const Texture& texture, Rect source, const Affine& world, Rect local,
                         QuadPlace& q) const {
    // The texels the quad may read, whole and inside the texture.
    float sx0 = std::min(source.minX(), source.maxX()),
          sx1 = std::max(source.minX(), source.maxX());
    float sy0 = std::min(source.minY(), source.maxY()),
          sy1 = std::max(source.minY(), source.maxY());
    int ix0 = std::clamp(static_cast<int>(std::floor(sx0 + kExact)), 0, texture.width());
    int iy0 = std::clamp(static_cast<int>(std::floor(sy0 + kExact)), 0, texture.height());
    int ix1 = std::clamp(static_cast<int>(std::ceil(sx1 - kExact)), 0, texture.width());
    int iy1 = std::clamp(static_cast<int>(std::ceil(sy1 - kExact)), 0, texture.height());
    if (ix1 <= ix0 || iy1 <= iy0) return false;

    // Texel (of the sub-image) -> node point: x scales straight, y flips (texture
    // rows go down, node y goes up). Then node -> world -> canvas pixel (y down).
    float kx = local.size.width / source.size.width;
    float ky = -local.size.height / source.size.height;
    Affine texToLocal{kx,
                      0,
                      0,
                      ky,
                      local.minX() - source.minX() * kx + kx * ix0,
                      local.minY() + local.size.height - source.minY() * ky + ky * iy0};
    Affine flip{1, 0, 0, -1, 0, static_cast<float>(canvasH_)};
    q.toCanvas = flip * world * texToLocal;

    // Where the quad lands on the canvas.
    Affine localToCanvas = flip * world;
    Rect box = localToCanvas.applyToRect(local);
    q.upright = near(q.toCanvas.b, 0) && near(q.toCanvas.c, 0);
    int x0, y0, x1, y1;
    if (q.upright) {
        // Upright quads cover whole pixels whose centres they contain; their edges
        // stay sharp (the source is padded, not faded, at its border).
        x0 = static_cast<int>(std::lround(box.minX()));
        y0 = static_cast<int>(std::lround(box.minY()));
        x1 = static_cast<int>(std::lround(box.maxX()));
        y1 = static_cast<int>(std::lround(box.maxY()));
    } else {
        x0 = static_cast<int>(std::floor(box.minX()));
        y0 = static_cast<int>(std::floor(box.minY()));
        x1 = static_cast<int>(std::ceil(box.maxX()));
        y1 = static_cast<int>(std::ceil(box.maxY()));
    }
    // The whole box, before clipping (copies of pictures are made whole).
    q.bx0 = x0;
    q.by0 = y0;
    q.bw = x1 - x0;
    q.bh = y1 - y0;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvasW_);
    y1 = std::min(y1, canvasH_);
    if (x1 <= x0 || y1 <= y0) return false;

    q.ix0 = ix0;
    q.iy0 = iy0;
    q.subW = ix1 - ix0;
    q.subH = iy1 - iy0;
    q.whole = q.subW == texture.width() && q.subH == texture.height();
    q.x0 = x0;
    q.y0 = y0;
    q.x1 = x1;
    q.y1 = y1;
    return true;
}

void Renderer::drawMaskedQuad(const Texture& texture, const QuadPlace& q, float alpha,
                              Color3 tint) {
    const int bx0 = q.bx0, by0 = q.by0, bw = q.bw, bh = q.bh;
    const int x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1;
    // Small white pictures (particles, text): the colour through a mask of the
    // picture's alpha made once at this whole-pixel size.
    if (pixman_image_t* mask = texture.alphaMask(bw, bh)) {
        const pixman_color_t c = premultipliedColor(tint.r / 255.0f, tint.g / 255.0f,
                                                    tint.b / 255.0f, std::min(alpha, 1.0f));
        // The colour in 8 bits a channel, as pixman takes a solid colour.
        const uint32_t argb =
            static_cast<uint32_t>(c.alpha >> 8) << 24 | static_cast<uint32_t>(c.red >> 8) << 16 |
            static_cast<uint32_t>(c.green >> 8) << 8 | static_cast<uint32_t>(c.blue >> 8);
        const auto* bits = reinterpret_cast<const uint8_t*>(pixman_image_get_data(mask));
        const int stride = pixman_image_get_stride(mask);
        ensureCleared();
        // Our own kernel over the box, or its pieces inside the damaged tiles: a
        // pixman call per particle cost a solid image and a clip each.
        auto over = [&](int cx0, int cy0, int cx1, int cy1) {
            maskOverPixels(canvas_.data() + static_cast<ptrdiff_t>(cy0) * canvasW_ + cx0, canvasW_,
                           bits + static_cast<ptrdiff_t>(cy0 - by0) * stride + (cx0 - bx0), stride,
                           cx1 - cx0, cy1 - cy0, argb);
        };
        if (clip_.empty()) {
            over(x0, y0, x1, y1);
        } else {
            for (const pixman_box32_t& r : clip_) {
                const int cx0 = std::max(x0, r.x1), cy0 = std::max(y0, r.y1);
                const int cx1 = std::min(x1, r.x2), cy1 = std::min(y1, r.y2);
                if (cx1 > cx0 && cy1 > cy0) over(cx0, cy0, cx1, cy1);
            }
        }
    }
}

void Renderer::drawBlitQuad(const Texture& texture, const QuadPlace& q, float alpha, Color3 tint) {
    const int ix0 = q.ix0, iy0 = q.iy0, subW = q.subW, subH = q.subH;
    const int bx0 = q.bx0, by0 = q.by0, bw = q.bw, bh = q.bh;
    const int x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1, w = x1 - x0, h = y1 - y0;
    const bool upright = q.upright;
    const Affine& toCanvas = q.toCanvas;
    // Rotated, flipped and tinted, or tinted at a size the scaler leaves: our own
    // bilinear blit, over the spans the quad covers.
    auto factor = [](float v) {
        return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 256));
    };
    const float a = std::min(alpha, 1.0f);
    QuadSource qs{texture.pixels() + static_cast<size_t>(iy0) * texture.width() + ix0, subW, subH,
                  texture.width(), texture.texelBounds().shiftedBy(ix0, iy0)};
    // Turned pictures read their pairs, looked up only when drawn (not for a kept copy).
    auto readPairs = [&] {
        if (!upright) qs.pairs = pairsOf(texture, ix0, iy0, subW, subH);
    };
    QuadTarget qt{canvas_.data(), canvasW_, canvasH_};
    QuadColor qc{factor(tint.r / 255.0f * a), factor(tint.g / 255.0f * a),
                 factor(tint.b / 255.0f * a), factor(a)};
    const QuadEdge edge = upright ? QuadEdge::Clamp : QuadEdge::Transparent;
    // Canvas pixel -> texel, as a map of the quad's box, so a kept copy of the
    // box matches a fresh draw.
    const Affine boxToTexel =
        toCanvas.inverse() * Affine{1, 0, 0, 1, static_cast<float>(bx0), static_cast<float>(by0)};
    if (static_cast<int64_t>(bw) * bh <= kScaledMostPixels) {
        // Keyed by the map relative to the box, so moving by whole pixels keeps it.
        CopyKey key{texture.id(),
                    ix0,
                    iy0,
                    subW,
                    subH,
                    bw,
                    bh,
                    boxToTexel.a,
                    boxToTexel.b,
                    boxToTexel.c,
                    boxToTexel.d,
                    boxToTexel.tx,
                    boxToTexel.ty,
                    qc.r,
                    qc.g,
                    qc.b,
                    qc.a,
                    static_cast<int>(edge) + 1};
        if (const KeptCopy* copy = cachedCopy(key, [&](uint32_t* pixels) {
                readPairs();
                blitQuad(QuadTarget{pixels, bw, bh}, qs, boxToTexel, 0, 0, 0, 0, bw, bh, qc, edge);
            })) {
            compositeCopy(*copy, x0 - bx0, y0 - by0, x0, y0, w, h, 1.0f);
            return;
        }
    }
    ensureCleared();
    readPairs();
    if (clip_.empty()) {
        blitQuad(qt, qs, boxToTexel, bx0, by0, x0, y0, x1, y1, qc, edge);
        return;
    }
    // Only inside the damaged places (a pixel's colour depends only on its place
    // in the box, so pieces give the same pixels as the whole).
    for (const pixman_box32_t& r : clip_) {
        int cx0 = std::max(x0, r.x1), cy0 = std::max(y0, r.y1);
        int cx1 = std::min(x1, r.x2), cy1 = std::min(y1, r.y2);
        if (cx1 > cx0 && cy1 > cy0) {
            blitQuad(qt, qs, boxToTexel, bx0, by0, cx0, cy0, cx1, cy1, qc, edge);
        }
    }
}

const uint64_t* Renderer::pairsOf(const Texture& texture, int x, int y, int w, int h) {
    if (!pixelKernels().readsPairs || pairedWords(w, h) * sizeof(uint64_t) > kPairsMostBytes) {
        return nullptr;
    }
    return pix_->derived(pix_->pairs, {texture.id(), x, y, w, h}, framesDrawn_, pairedWords(w, h),
                         [&](uint64_t* words) {
                             pairTexels(
                                 texture.pixels() + static_cast<size_t>(y) * texture.width() + x, w,
                                 h, texture.width(), words);
                         });
}

void Renderer::drawPixmanQuad(const Texture& texture, const QuadPlace& q, float alpha) {
    const int ix0 = q.ix0, iy0 = q.iy0, subW = q.subW, subH = q.subH;
    const int bx0 = q.bx0, by0 = q.by0, bw = q.bw, bh = q.bh;
    const int x0 = q.x0, y0 = q.y0, w = q.x1 - q.x0, h = q.y1 - q.y0;
    const bool whole = q.whole;
    const Affine& toCanvas = q.toCanvas;
    // Upright and untinted: pixman's blits (a plain one at 1:1, bilinear scaling
    // otherwise), faded by a solid mask.
    const bool identityScale = near(toCanvas.a, 1) && near(toCanvas.d, 1);
    if (!identityScale && toCanvas.a > 0 && toCanvas.d > 0 &&
        drawUpright(texture, q, alpha, Color3{})) {
        return;
    }
    pixman_image_t* src =
        whole ? pixman_image_ref(texture.image())
              : pixman_image_create_bits(PIXMAN_a8r8g8b8, subW, subH,
                                         const_cast<uint32_t*>(texture.pixels()) +
                                             static_cast<size_t>(iy0) * texture.width() + ix0,
                                         texture.width() * 4);
    ImageRef srcRef(src);
    const bool identity = near(toCanvas.a, 1) && near(toCanvas.d, 1) && nearInteger(toCanvas.tx) &&
                          nearInteger(toCanvas.ty);
    int srcX = x0, srcY = y0;
    if (identity) {
        pixman_image_set_transform(src, nullptr);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        srcX = x0 - static_cast<int>(std::lround(toCanvas.tx));
        srcY = y0 - static_cast<int>(std::lround(toCanvas.ty));
    } else if (toCanvas.a > 0 && toCanvas.d > 0) {
        // The picture fitted to its whole-pixel box, as its kept copy will be.
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(subW) / bw),
                                    pixman_double_to_fixed(static_cast<double>(subH) / bh));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        srcX = x0 - bx0;
        srcY = y0 - by0;
    } else {
        pixman_transform_t t = toPixman(toCanvas.inverse());
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    // The box holds exactly the pixels whose centres the quad covers, so padding
    // keeps the border sharp instead of fading it.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    compositeFaded(src, srcX, srcY, x0, y0, w, h, alpha, identity && texture.isOpaque());
    if (whole) {
        // The texture's own image is shared: leave it as other draws expect it.
        pixman_image_set_transform(src, nullptr);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    }
}

bool Renderer::drawUpright(const Texture& texture, const QuadPlace& q, float alpha, Color3 tint) {
    if (static_cast<int64_t>(q.bw) * q.bh <= kScaledMostPixels) {
        if (const KeptCopy* copy =
                scaledCopy(texture, q.ix0, q.iy0, q.subW, q.subH, q.bw, q.bh, tint)) {
            compositeCopy(*copy, q.x0 - q.bx0, q.y0 - q.by0, q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0,
                          alpha);
            return true;
        }
    }
    return drawScaled(texture, q, alpha, tint);
}

bool Renderer::drawScaled(const Texture& texture, const QuadPlace& q, float alpha, Color3 tint) {
    // The rows of the box the draw covers, scaled, tinted and laid over the canvas in
    // one pass: the pixels a kept copy of it laid over the canvas gives.
    StretchJob job = pictureScale(texture, q.ix0, q.iy0, q.subW, q.subH, q.bw, q.bh);
    // Refused for its sizes: pixman draws it.
    if (!scalerTakes(job)) return false;
    const QuadColor factors = tintFactors(tint);
    const uint32_t fade = fadeOf(alpha);
    job.rows = pix_->derived(pix_->rowExtents, {texture.id(), q.ix0, q.iy0, q.subW, q.subH},
                             framesDrawn_, static_cast<size_t>(q.subH), [&](RowExtent* rows) {
                                 findRowExtents(job.src, q.subW, q.subH, job.srcStride, rows);
                             });
    bool first = true;
    auto piece = [&](int cx0, int cy0, int cx1, int cy1) {
        job.x0 = cx0 - q.bx0;
        job.x1 = cx1 - q.bx0;
        job.y0 = cy0 - q.by0;
        job.y1 = cy1 - q.by0;
        job.dst = canvas_.data() + static_cast<ptrdiff_t>(cy0) * canvasW_ + cx0;
        job.dstStride = canvasW_;
        if (first) ensureCleared();
        first = false;
        return stretchPieceOver(job, factors, fade);
    };
    if (clip_.empty()) return piece(q.x0, q.y0, q.x1, q.y1);
    for (const pixman_box32_t& r : clip_) {
        const int cx0 = std::max(q.x0, r.x1), cy0 = std::max(q.y0, r.y1);
        const int cx1 = std::min(q.x1, r.x2), cy1 = std::min(q.y1, r.y2);
        if (cx1 > cx0 && cy1 > cy0 && !piece(cx0, cy0, cx1, cy1)) return false;
    }
    return true;
}

void Renderer::compositeFaded(pixman_image* src, int srcX, int srcY, int x0, int y0, int w, int h,
                              float alpha, bool opaque) {
    const bool coversCanvas = x0 == 0 && y0 == 0 && w == canvasW_ && h == canvasH_;
    if (opaque && coversCanvas && alpha >= 1.0f - kInvisibleAlpha) {
        clearPending_ = false;  // every pixel is replaced: no clear needed first
    } else {
        ensureCleared();
    }
    if (alpha >= 1.0f - kInvisibleAlpha) {
        // An opaque picture at 1:1 replaces the pixels: a copy, not a blend.
        pixman_image_composite32(opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, src, nullptr,
                                 pix_->canvas, srcX, srcY, 0, 0, x0, y0, w, h);
    } else {
        pixman_color_t c = premultipliedColor(1, 1, 1, alpha);
        ImageRef mask(pixman_image_create_solid_fill(&c));
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask.image, pix_->canvas, srcX, srcY, 0, 0,
                                 x0, y0, w, h);
    }
}

void Renderer::compositeCopy(const KeptCopy& copy, int srcX, int srcY, int x0, int y0, int w, int h,
                             float alpha) {
    ensureCleared();
    const uint32_t fade = fadeOf(alpha);
    const uint32_t* bits = pixman_image_get_data(copy.image);
    const int stride = pixman_image_get_stride(copy.image) / 4;
    auto over = [&](int cx0, int cy0, int cx1, int cy1) {
        const int copyX = cx0 - x0 + srcX, copyY = cy0 - y0 + srcY;
        imageOverPixels(canvas_.data() + static_cast<ptrdiff_t>(cy0) * canvasW_ + cx0, canvasW_,
                        bits + static_cast<ptrdiff_t>(copyY) * stride + copyX, stride, cx1 - cx0,
                        cy1 - cy0, fade, copy.rows.data() + copyY, copyX);
    };
    if (clip_.empty()) {
        over(x0, y0, x0 + w, y0 + h);
        return;
    }
    for (const pixman_box32_t& r : clip_) {
        const int cx0 = std::max(x0, r.x1), cy0 = std::max(y0, r.y1);
        const int cx1 = std::min(x0 + w, r.x2), cy1 = std::min(y0 + h, r.y2);
        if (cx1 > cx0 && cy1 > cy0) over(cx0, cy0, cx1, cy1);
    }
}

const Renderer::KeptCopy* Renderer::cachedCopy(const CopyKey& key,
                                               const std::function<void(uint32_t*)>& paint) {
    auto it = pix_->scaled.find(key);
    if (it == pix_->scaled.end()) {
        // First sighting: only noted. A picture whose map changes every frame never
        // gets a copy; one drawn again the same way does.
        pix_->scaled[key] = {{}, framesDrawn_, 0};
        return nullptr;
    }
    it->second.lastFrame = framesDrawn_;
    if (it->second.image) return &it->second;
    // Zeroed by pixman: transparent until painted.
    pixman_image_t* copy =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, key.drawnW, key.drawnH, nullptr, 0);
    if (!copy) return nullptr;
    paint(pixman_image_get_data(copy));
    const size_t bytes = static_cast<size_t>(key.drawnW) * key.drawnH * 4;
    it->second = {{copy, rowExtentsOf(pixman_image_get_data(copy), key.drawnW, key.drawnH,
                                      pixman_image_get_stride(copy) / 4)},
                  framesDrawn_,
                  bytes};
    pix_->scaledBytes += bytes;
    return &it->second;
}

const Renderer::KeptCopy* Renderer::scaledCopy(const Texture& texture, int x, int y, int w, int h,
                                               int drawnW, int drawnH, Color3 tint) {
    CopyKey key{texture.id(), x, y, w, h, drawnW, drawnH};
    const bool tinted = isTinted(tint);
    const QuadColor factors = tintFactors(tint);
    if (tinted) {
        // Tinted copies only where the scaler draws them (an empty piece asks), so a
        // fresh draw of the same picture goes the same way.
        if (!scalerTakes(pictureScale(texture, x, y, w, h, drawnW, drawnH))) return nullptr;
        key.r = factors.r;
        key.g = factors.g;
        key.bl = factors.b;
        key.kind = kTintedScaledKind;
    }
    return cachedCopy(key, [&](uint32_t* pixels) {
        StretchJob job = pictureScale(texture, x, y, w, h, drawnW, drawnH);
        job.dst = pixels;
        if (stretchPiece(job)) {
            if (tinted) tintPixels(pixels, drawnW, drawnW, drawnH, factors);
            return;
        }
        ImageRef src(pixman_image_create_bits(
            PIXMAN_a8r8g8b8, w, h,
            const_cast<uint32_t*>(texture.pixels()) + static_cast<size_t>(y) * texture.width() + x,
            texture.width() * 4));
        ImageRef dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, drawnW, drawnH, pixels, drawnW * 4));
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(w) / drawnW),
                                    pixman_double_to_fixed(static_cast<double>(h) / drawnH));
        pixman_image_set_transform(src.image, &t);
        pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(src.image, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0,
                                 drawnW, drawnH);
    });
}

void Renderer::clearCaches() {
    if (gpu_) gpu_->dropCaches();
    pix_->dropAll();
    lastValid_ = false;
}

void Renderer::setOverlayFont(const std::string& path) {
    overlayFont_ = path;
}

}  // namespace eng
