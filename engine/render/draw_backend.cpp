// Backend names, and the stand-in for builds without OpenGL ES.
#include "engine/render/draw_backend.h"

namespace eng {

// Turns a backend choice into its exact lower-case name and back, and gives builds without OpenGL
// ES a factory that returns null and a reason, so callers handle one failure path.
const char* renderBackendName(RenderBackend b) {
    return b == RenderBackend::Gles ? "gles" : "software";
}

bool parseRenderBackend(const std::string& text, RenderBackend& out) {
    if (text == "software") {
        out = RenderBackend::Software;
    } else if (text == "gles") {
        out = RenderBackend::Gles;
    } else {
        // `out` keeps its old value, so a caller's default survives an unknown name.
        return false;
    }
    return true;
}

#ifndef VOYAGE_HAVE_GLES
std::unique_ptr<DrawBackend> makeGlesBackend(SDL_Window*, std::string& why) {
    why = "this build has no OpenGL ES";
    return nullptr;
}
#endif

}  // namespace eng
