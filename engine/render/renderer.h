// The renderer: draws the running scene (in draw order, with the black of a
// running fade) and the host's overlays into one frame at the 640 x 960 design
// size, with our own pixel kernels (pixel_kernels.h) and pixman for what they leave.
// Headless, the frame stays in memory. Captures and screenshots stretch the design
// frame once to the window size (exact fit).
//
// How a frame reaches a window, once per drawFrame():
//   1. the scene, the fade and the overlays are drawn into the canvas (only over the
//      tiles that changed since the last frame; the canvas is ours and kept);
//   2. the canvas is stretched to the window's pixel size into the stretched frame
//      (only over the window pixels that read changed tiles; also ours and kept);
//   3. present(): the whole stretched frame is uploaded into one streaming texture
//      of the window's size and copied 1:1 over the whole of SDL's back buffer, which
//      is then presented. Nothing relies on the window keeping what it showed: SDL's
//      back buffer is undefined after a present, so every present fills all of it.
// A screenshot of the window reads that back buffer back between the copy and the
// present, so it holds exactly what the window shows.
//
// Asked for the GLES backend, it hands the same drawing calls to the GPU instead
// (draw_backend.h): the canvas is a framebuffer there, the GPU stretches it over the
// whole of the window's back buffer, and screenshots read that back the same way.
// When the GPU fails, it draws in software from that frame on.
//
// Why one canvas at the design size: scaling each sprite to the window costs
// several times more than drawing it 1:1, and SDL's own software triangle path
// (rotated or tinted quads) is both slow and unsafe on large textures in the SDL
// this runs on. Our kernels draw particles and text through masks, rotated quads
// by a bilinear blit (over each row's span inside the picture's texel bounds, read
// from a layout of texel pairs kept as the copies are), upright scaled or tinted
// pictures by the stretch's own scaler in one pass (scaled, tinted and laid over
// the canvas), and kept copies over the canvas;
// pixman does the plain 1:1 copies, the clip regions, and the sizes and transforms
// our kernels refuse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/draw_order.h"
#include "engine/core/geometry.h"
#include "engine/render/draw_backend.h"

struct SDL_Window;
union pixman_image;
struct pixman_box32;

namespace eng {

class Texture;
enum class CaptureOf;

class Renderer {
  public:
    // An offscreen renderer for a window size in pixels (captures and screenshots
    // come out at that size). Asked for GLES, it draws through EGL with no display,
    // or in software, with one log line saying why, when no context can be made.
    static std::unique_ptr<Renderer> createHeadless(
        int windowW, int windowH, RenderBackend backend = RenderBackend::Software);
    // Draws into the host's window (the host keeps owning it); null, logged, when no
    // SDL renderer can be made for it. GLES needs a window made with SDL_WINDOW_OPENGL;
    // without a context there, it draws in software, saying why in one log line.
    static std::unique_ptr<Renderer> createForWindow(
        SDL_Window* window, RenderBackend backend = RenderBackend::Software);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the running scene and the overlays, then serves pending captures. A
    // headless renderer skips the drawing unless a capture is pending or
    // always-draw is on; a window renderer always draws and presents. While a game's
    // capture waits, the frame is drawn once more before, without the overlays.
    void drawFrame();
    void setAlwaysDraw(bool on) { alwaysDraw_ = on; }
    bool alwaysDraw() const { return alwaysDraw_; }
    // Frames so far (drawn, or left standing as the same as the last).
    uint64_t framesDrawn() const { return framesDrawn_; }

    // Host overlays run after the scene, in the order added, in design points.
    void addOverlay(std::function<void(Renderer&)> overlay);
    void clearOverlays();

    // Writes a PNG of the current state at the window size, drawn now (not a stale
    // frame), synchronously. False, logged, when the file cannot be written.
    bool saveScreenshot(const std::string& path);

    void setWindowSize(int w, int h);
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }
    bool isHeadless() const { return window_ == nullptr; }
    // What draws now (a GLES renderer whose GPU failed draws in software).
    RenderBackend backend() const { return gpu_ ? RenderBackend::Gles : RenderBackend::Software; }
    // The GPU's draw calls and uploads for the last frame (zero in software).
    DrawStats drawStats() const { return gpu_ ? gpu_->stats() : DrawStats{}; }

    // ---- Drawing primitives, in design points (origin bottom left, y up) ----
    void fillRect(Rect design, Color4 color);
    void drawTexture(const Texture& texture, Rect design, float alpha = 1.0f);
    // One line of text, centred in the box, size in points. Fonts are cached; the
    // font is DejaVu Sans Bold unless set (an asset path or an absolute one).
    void drawText(const std::string& text, Rect design, Color4 color, float size);
    void setOverlayFont(const std::string& path);
    // The general quad: `source` (texture points, top-left origin) of the texture,
    // drawn over `local` (node points, y up) through `world`, multiplied by the
    // tint and faded by alpha (0..1).
    void drawQuad(const Texture& texture, Rect source, const Affine& world, Rect local, float alpha,
                  Color3 tint);
    // A solid quad through a transform (progress bars without an image, tests).
    void fillQuad(const Affine& world, Rect local, Color4 color);

    // ---- The frame ----
    // Design-size canvas: premultiplied ARGB words, top row first.
    int canvasWidth() const { return canvasW_; }
    int canvasHeight() const { return canvasH_; }
    // (On the GPU, read back when asked.)
    const uint32_t* canvasPixels() const;
    // The canvas stretched to the window size (exact fit); for captures and tests.
    // Pixels are opaque ARGB words, top row first.
    const std::vector<uint32_t>& stretchToWindow();
    // Writes the current canvas, stretched to the window size, as a PNG.
    bool writePng(const std::string& path);
    // What a capture asks for as drawn by this frame's drawFrame(), at the window size:
    // the game's frame without the overlays, or what the window shows (headless: the
    // frame with the overlays). Valid until the next drawing.
    const uint32_t* capturePixels(CaptureOf what);

    // Draws one frame of the scene and the overlays into the canvas whatever the
    // skipping rule says (benchmarks, screenshots).
    void renderScene();

    // Drops the scaled copies of pictures this renderer keeps between frames
    // (benchmarks of a first frame); the next frame is drawn in full.
    void clearCaches();

    // A frame whose drawing calls are the same as the last one's (same pictures,
    // places, colours, in the same order) leaves the canvas, and the stretched frame,
    // as they are; one that differs is redrawn only over the tiles its changed calls
    // touch, and stretched again only over the window pixels those tiles reach. The pixels are the
    // same as a full redraw's. On by default; off, every frame is cleared and drawn
    // in full (comparison tests, baselines).
    void setFrameReuse(bool on);
    // Frames so far that were left as they were.
    uint64_t framesReused() const { return framesReused_; }

    // Renderers alive in the process (captures fall back to a private one at none).
    static int instances();

  private:
    struct Pixman;
    struct Window;
    using Command = DrawCommand;
    using Box = DrawBox;
    // Notes one drawing call; true when it must be drawn now (no last frame to
    // compare with).
    bool note(Command command);
    Box canvasBox(const Command& command) const;
    // Marks the tiles the changed calls touch (this frame's and the last one's);
    // false when no tile changed (no call did, or only calls that touch no pixel).
    bool markDamage();
    void markTiles(const Box& box);
    bool boxDamaged(const Box& box) const;
    // Draws the calls that touch a damaged tile, clipped to the damaged tiles.
    void drawDamaged();
    // Canvas pixels [x0, x1) x [y0, y1) changed since the last stretch.
    void markStretchDirty(int x0, int y0, int x1, int y1);
    // Redoes the stretch over what the changes reach only; false when it must all be done.
    bool stretchChanged();
    void run(const Command& command);
    void ensureCleared();
    void fillRectNow(Rect design, Color4 color);
    void fillQuadNow(const Affine& world, Rect local, Color4 color);
    void drawQuadNow(const Texture& texture, Rect source, const Affine& world, Rect local,
                     float alpha, Color3 tint);
    // Where a quad lands: the texels it reads (whole, inside the texture), its map to
    // canvas pixels, its whole-pixel box before clipping and the box clipped to the canvas.
    struct QuadPlace {
        int ix0 = 0, iy0 = 0, subW = 0, subH = 0;
        bool whole = false;    // it reads the whole texture
        bool upright = false;  // no rotation or skew on the canvas
        Affine toCanvas;
        int bx0 = 0, by0 = 0, bw = 0, bh = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // False when the quad reads no texel or lands off the canvas.
    [[nodiscard]] bool placeQuad(const Texture& texture, Rect source, const Affine& world,
                                 Rect local, QuadPlace& q) const;
    // The ways to draw it: a small white picture through its alpha mask, our own
    // scaler (upright pictures at another size, and tinted ones), our own bilinear
    // blit (rotated, or tinted where the scaler cannot), pixman's blits (the rest).
    void drawMaskedQuad(const Texture& texture, const QuadPlace& q, float alpha, Color3 tint);
    void drawBlitQuad(const Texture& texture, const QuadPlace& q, float alpha, Color3 tint);
    void drawPixmanQuad(const Texture& texture, const QuadPlace& q, float alpha);
    // An upright, unflipped picture scaled to its box with our own scaler (its kept
    // copy once it has one), the tint laid on the scaled pixels; false, drawing
    // nothing, for sizes the scaler leaves to others.
    bool drawUpright(const Texture& texture, const QuadPlace& q, float alpha, Color3 tint);
    // The same drawn now in one pass (scaled, tinted, faded and laid over the canvas),
    // with the pixels its kept copy would give.
    bool drawScaled(const Texture& texture, const QuadPlace& q, float alpha, Color3 tint);
    Renderer(int windowW, int windowH);
    void resizeCanvas();
    void renderFrame(bool overlays);
    // Shows the stretched frame in the window; with `readBack`, keeps what it shows
    // for the screenshots of this frame.
    void present(bool readBack);
    // The GPU's frame finished: false when it failed and the software path took over.
    bool finishGpuFrame();
    void fallBackToSoftware(const std::string& why);
    void compositeFaded(pixman_image* src, int srcX, int srcY, int x0, int y0, int w, int h,
                        float alpha, bool opaque);
    // A kept copy (plain pixels, no transform, and each row's extents) over the canvas
    // through our own kernel, inside the damaged tiles.
    struct KeptCopy;
    void compositeCopy(const KeptCopy& copy, int srcX, int srcY, int x0, int y0, int w, int h,
                       float alpha);
    // The kept copy of texels scaled to drawnW x drawnH, tinted; untinted ones are
    // made by pixman where our scaler cannot, tinted ones not made there (null).
    const KeptCopy* scaledCopy(const Texture& texture, int x, int y, int w, int h, int drawnW,
                               int drawnH, Color3 tint);
    // The pairs (pairTexels) of a picture's texels x, y, w x h for the quad blit, made
    // at their first draw and kept; null where the blit would not read them.
    const uint64_t* pairsOf(const Texture& texture, int x, int y, int w, int h);
    struct CopyKey;
    // The copy for this key: null at its first sighting; painted (into zeroed pixels
    // of the key's drawn size) at the second; kept after.
    const KeptCopy* cachedCopy(const CopyKey& key, const std::function<void(uint32_t*)>& paint);

    int windowW_;
    int windowH_;
    int canvasW_ = 640;
    int canvasH_ = 960;
    std::vector<uint32_t> canvas_;
    std::vector<uint32_t> stretched_;
    // This frame's game frame (stretched, no overlays), while a game's capture waits.
    std::vector<uint32_t> gameFrame_;
    std::unique_ptr<Pixman> pix_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<DrawBackend> gpu_;
    mutable std::vector<uint32_t> gpuCanvas_;
    mutable bool gpuCanvasFresh_ = false;
    bool frameOverlays_ = true;  // whether the frame last drawn has the overlays
    std::vector<std::function<void(Renderer&)>> overlays_;
    std::vector<DrawEntry> drawOrder_;  // the frame's walk, its storage kept
    bool alwaysDraw_ = false;
    bool stretchedFresh_ = false;
    std::string overlayFont_;
    uint64_t framesDrawn_ = 0;
    uint64_t framesReused_ = 0;
    // The frame's drawing calls, and the last drawn frame's; `live_` once this frame
    // draws; `clearPending_` while the canvas still holds the last frame (an opaque
    // picture over the whole canvas makes the clear needless).
    std::vector<Command> commands_;
    std::vector<Command> lastCommands_;
    bool live_ = true;
    bool clearPending_ = false;
    bool lastValid_ = false;
    bool frameReuse_ = true;
    // Damaged tiles of this frame, row by row, and the clip they make while drawn.
    std::vector<uint8_t> damaged_;
    int tilesX_ = 0;
    int tilesY_ = 0;
    std::vector<pixman_box32> clip_;
    // The stretched frame's sizes and the canvas tiles changed since it was made, row
    // by row (empty when it must be made in full).
    int stretchedW_ = 0;
    int stretchedH_ = 0;
    int stretchedCanvasH_ = -1;
    std::vector<uint8_t> stretchDirty_;
};

}  // namespace eng
