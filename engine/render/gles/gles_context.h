// An OpenGL ES 2 context: offscreen through EGL with no display at all (EGL's
// surfaceless platform where the EGL has it, else its default display with a
// one-pixel buffer), or on an SDL window made with SDL_WINDOW_OPENGL.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

class GlesContext {
  public:
    // Null, with `why` filled, when no context can be made.
    static std::unique_ptr<GlesContext> createOffscreen(std::string& why);
    static std::unique_ptr<GlesContext> createForWindow(SDL_Window* window, std::string& why);
    ~GlesContext();
    GlesContext(const GlesContext&) = delete;
    GlesContext& operator=(const GlesContext&) = delete;

    // Makes it current on this thread; false, with `why`, when the context is lost.
    bool makeCurrent(std::string& why);
    bool hasWindow() const { return window_ != nullptr; }
    // The window's drawable in pixels (0 x 0 offscreen).
    void drawableSize(int& w, int& h) const;
    // Shows the window's back buffer.
    void swap();

  private:
    GlesContext() = default;
    SDL_Window* window_ = nullptr;
    void* sdlContext_ = nullptr;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace eng
