// EGL without a display for headless runs, SDL's GL context for windows.
#include "engine/render/gles/gles_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace eng {
namespace {

// Accepts a name only as a whole word of the space-separated list, since strstr alone would also
// find it inside a longer extension name. A hit that fails the test on either side resumes the
// search n characters on, so `name` must not be empty. A null list counts as having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// eglGetError reports the calling thread's latest EGL call and then resets, so this must run
// straight after the failing call. Callers fill `why` before returning null for the same reason:
// the destructor makes EGL calls of its own. Text past 95 characters is cut.
std::string eglFailure(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, eglGetError());
    return text;
}

EGLDisplay offscreenDisplay() {
    // Asking without a display yields the client extensions, those usable before any display
    // exists. An EGL that can't answer returns null, which hasExtension takes as an empty list,
    // leading to the default display.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<GlesContext> GlesContext::createOffscreen(std::string& why) {
    EGLDisplay display = offscreenDisplay();
    if (display == EGL_NO_DISPLAY) {
        why = "no EGL display";
        return nullptr;
    }
    if (!eglInitialize(display, nullptr, nullptr)) {
        why = eglFailure("eglInitialize");
        return nullptr;
    }
    // From here each early return destroys `c`, and the destructor releases whatever has been
    // filled in so far. display_ is set first because the destructor skips all EGL cleanup without
    // it.
    std::unique_ptr<GlesContext> c(new GlesContext);
    c->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        why = eglFailure("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    const bool surfaceless =
        hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // The surface type has to be stated even when none is needed: left out, EGL asks for window
    // support, which a headless driver may not offer. A mask of 0 sets no demand.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES2_BIT,
                                 EGL_SURFACE_TYPE,
                                 surfaceless ? 0 : EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, so the count is tested as well as the
    // result.
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        why = count < 1 ? "no EGL configuration for OpenGL ES 2" : eglFailure("eglChooseConfig");
        return nullptr;
    }
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    c->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    if (c->context_ == EGL_NO_CONTEXT) {
        c->context_ = nullptr;
        why = eglFailure("eglCreateContext(OpenGL ES 2)");
        return nullptr;
    }
    // Without surfaceless contexts EGL needs some surface to make the context current. One pixel
    // is enough to bind it, so real drawing has to go to a framebuffer object.
    if (!surfaceless) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        c->surface_ = eglCreatePbufferSurface(display, config, size);
        if (c->surface_ == EGL_NO_SURFACE) {
            c->surface_ = nullptr;
            why = eglFailure("eglCreatePbufferSurface");
            return nullptr;
        }
    }
    if (!c->makeCurrent(why)) return nullptr;
    return c;
}

std::unique_ptr<GlesContext> GlesContext::createForWindow(SDL_Window* window, std::string& why) {
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        why = "the window was not made for OpenGL";
        return nullptr;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        why = std::string("SDL_GL_CreateContext failed: ") + SDL_GetError();
        return nullptr;
    }
    // Both start at 0, so a value that isn't filled in fails the test below. An ES profile with
    // major version 2 or 3 passes, one with major version 1 is refused.
    int profile = 0, major = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    if (profile != SDL_GL_CONTEXT_PROFILE_ES || major < 2) {
        // No GlesContext owns `gl` yet, so it is deleted by hand here. Once sdlContext_ is set,
        // the destructor does it.
        SDL_GL_DeleteContext(gl);
        why = "SDL made no OpenGL ES 2 context";
        return nullptr;
    }
    std::unique_ptr<GlesContext> c(new GlesContext);
    c->window_ = window;
    c->sdlContext_ = gl;
    // Frames are paced by the program's own clock, not by the display.
    SDL_GL_SetSwapInterval(0);
    if (!c->makeCurrent(why)) return nullptr;
    return c;
}

// An object holds either SDL's context or the EGL handles, and display_ stays null in the window
// case, which ends the cleanup early. The window isn't owned, but it is used here, so it must
// outlive this object.
GlesContext::~GlesContext() {
    if (sdlContext_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    }
    if (!display_) return;
    // EGL puts off destroying a context or surface that is still current, so both are unbound
    // before they are destroyed.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // The display stays initialised for the next context (terminating it unloads the
    // driver, and a later one would load it again).
    eglReleaseThread();
}

bool GlesContext::makeCurrent(std::string& why) {
    if (sdlContext_) {
        if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(sdlContext_)) != 0) {
            why = std::string("the window's GLES context is lost: ") + SDL_GetError();
            return false;
        }
        // SDL takes a context it made current once for current ever after; GL itself
        // answers nothing without one.
        if (!glGetString(GL_VERSION)) {
            why = "the window's GLES context is lost (none is current)";
            return false;
        }
        return true;
    }
    // With no surface_ the context is bound to no surface at all, which the surfaceless extension
    // found in createOffscreen permits.
    EGLSurface s = surface_ ? surface_ : EGL_NO_SURFACE;
    if (!eglMakeCurrent(display_, s, s, context_)) {
        why = "the GLES context is lost: " + eglFailure("eglMakeCurrent");
        return false;
    }
    return true;
}

void GlesContext::drawableSize(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GlesContext::swap() {
    // Offscreen there is no back buffer to show, so the call does nothing.
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace eng
