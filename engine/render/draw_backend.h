// The frame drawn somewhere other than the software canvas (a GPU). The renderer
// keeps the scene walk, the overlays and the frame rules; a backend takes each
// frame's drawing calls, draws them at the design size, stretches the result to the
// window or to a read-back buffer, and says when it failed so the renderer can
// draw in software instead. Nothing above the engine sees which one draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_command.h"

struct SDL_Window;

namespace eng {

// What drew the last frame, for benchmarks and tests.
struct DrawStats {
    int drawCalls = 0;       // GPU draw calls of the last frame drawn
    int textureUploads = 0;  // pictures uploaded while drawing it
};

enum class RenderBackend { Software, Gles };
// "software" or "gles".
const char* renderBackendName(RenderBackend b);
// Reads "software" or "gles"; false for anything else.
bool parseRenderBackend(const std::string& text, RenderBackend& out);

class DrawBackend {
  public:
    virtual ~DrawBackend() = default;

    // A new frame of the canvas size; its calls follow, in draw order.
    virtual void beginFrame(int canvasW, int canvasH) = 0;
    virtual void add(const DrawCommand& command) = 0;
    enum class Result { Drawn, Reused, Failed };
    // Draws the calls, or leaves the last frame standing when they are the same as
    // its calls and reuse is on. On Failed, failure() says what failed.
    virtual Result endFrame() = 0;
    virtual void setFrameReuse(bool on) = 0;
    // The frame stretched to w x h (exact fit, bilinear), opaque ARGB words, top row
    // first; w x h of the canvas gives the canvas itself. False on failure.
    virtual bool read(int w, int h, std::vector<uint32_t>& out) = 0;
    // Shows the frame stretched over the whole of the window's drawable; with `shown`,
    // reads what the window shows back into it first (ARGB words, top row first).
    // False on failure.
    virtual bool present(std::vector<uint32_t>* shown) = 0;
    // Forgets uploaded pictures and the last frame (benchmarks of a first frame).
    virtual void dropCaches() = 0;
    virtual DrawStats stats() const = 0;
    // What failed last, for the log line.
    virtual const std::string& failure() const = 0;
};

// The OpenGL ES 2 backend: offscreen through EGL with no display (window null), or
// on an SDL window made with SDL_WINDOW_OPENGL. Null, with `why` filled, when no
// context can be made (or this build has no GLES).
std::unique_ptr<DrawBackend> makeGlesBackend(SDL_Window* window, std::string& why);

}  // namespace eng
