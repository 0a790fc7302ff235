// The two shader programs of the GLES backend and the building of a program.
//
// Quads: every vertex carries its canvas position (pixels, y down), its texel
// coordinates in the bound texture, the texel box of its picture (sampling is
// clamped inside it, so neighbours in an atlas never bleed in and upright edges stay
// sharp, as the software path pads them), its colour factors (premultiplied tint
// times opacity) and two switches: soft edges (outside the picture is transparent
// and fades in over one texel, as turned pictures draw in software) and solid (no
// texture: a filled rectangle). Pictures are uploaded as the renderer's own ARGB
// words, so the sampled colour is read as BGRA.
//
// Blit: the design canvas stretched (bilinear, edges clamped) to the window or to a
// read-back target, optionally swizzled back to ARGB words, always opaque.
#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace eng {

struct QuadProgram {
    GLuint id = 0;
    GLint position = -1, texel = -1, box = -1, color = -1, mode = -1;
    GLint canvas = -1, texelSize = -1, sampler = -1;
};

struct BlitProgram {
    GLuint id = 0;
    GLint position = -1, uv = -1;
    GLint sampler = -1, swizzle = -1;
};

// Compiles and links; 0, with `why` naming the stage and the compiler's words, on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& why);

bool buildQuadProgram(QuadProgram& p, std::string& why);
bool buildBlitProgram(BlitProgram& p, std::string& why);

}  // namespace eng
