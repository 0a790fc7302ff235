// One textured quad through an affine map, sampled bilinearly, multiplied by a
// colour and laid over premultiplied ARGB pixels. This is the path for rotated
// and tinted pictures and for particles: it walks only the rows' spans the quad
// covers and costs a few nanoseconds per pixel, where pixman's general affine
// path costs over ten.
#pragma once

#include <cstdint>

#include "engine/core/geometry.h"

namespace eng {

struct QuadSource {
    const uint32_t* pixels;  // premultiplied ARGB, top row first
    int width;
    int height;
    int stride;  // in pixels
};

struct QuadTarget {
    uint32_t* pixels;  // premultiplied ARGB, top row first, stride = width
    int width;
    int height;
};

// Factors 0..256 applied to the premultiplied texel's channels (tint times alpha on
// the colours, alpha on the alpha).
struct QuadColor {
    uint16_t r = 256, g = 256, b = 256, a = 256;
};

enum class QuadEdge {
    Transparent,  // outside the source is nothing: soft edges on rotated quads
    Clamp,        // outside repeats the border texel: sharp edges inside an exact box
};

// canvasToTexel maps target pixel coordinates (centres at +0.5) to source texel
// coordinates (centres at +0.5). Only pixels inside [x0, x1) x [y0, y1) are touched.
void blitQuad(const QuadTarget& target, const QuadSource& source, const Affine& canvasToTexel,
              int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge);

}  // namespace eng
