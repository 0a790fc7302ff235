// One textured quad through an affine map, sampled bilinearly, multiplied by a
// colour and laid over premultiplied ARGB pixels. This is the path for rotated
// and tinted pictures and for particles: it walks only the rows' spans the quad
// covers and costs a few nanoseconds per pixel, where pixman's general affine
// path costs over ten.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/geometry.h"

namespace eng {

// Where a source's non-clear texels (words other than 0) can lie: the octagon of
// their least and greatest x, y, x + y and x - y, in the source's texel coordinates.
// Outside it every texel is clear, so a sample there lays nothing. The default
// bounds every texel of any source.
struct TexelBounds {
    static constexpr int kAll = 1 << 30;
    int minX = -kAll, maxX = kAll, minY = -kAll, maxY = kAll;
    int minSum = -kAll, maxSum = kAll, minDiff = -kAll, maxDiff = kAll;
    // Bounds of no texel yet, for includeRow to widen.
    static TexelBounds none() { return {kAll, -kAll, kAll, -kAll, kAll, -kAll, kAll, -kAll}; }
    bool empty() const { return minX > maxX; }
    bool operator==(const TexelBounds&) const = default;
    // Widened to the non-clear words of row y (`width` words).
    void includeRow(const uint32_t* row, int width, int y);
    // The same bounds for a part of the source starting at texel (x, y).
    TexelBounds shiftedBy(int x, int y) const;
};

// The bounds of pixels' non-clear words (an empty one when all are clear).
TexelBounds texelBoundsOf(const uint32_t* pixels, int width, int height, ptrdiff_t stride);

// The source's texels laid out for the vector blits of turned pictures: for every
// texel of the source and of a clear border a texel wide all round, the texel and the
// one below it byte by byte (top blue, bottom blue, top green, ... bottom alpha), so
// that one 16-byte load holds a sample's four texels ready for one multiply-add.
// height + 1 rows of width + 2 words, the first for the border row above the source.
size_t pairedWords(int width, int height);
void pairTexels(const uint32_t* pixels, int width, int height, ptrdiff_t stride, uint64_t* out);

struct QuadSource {
    const uint32_t* pixels;  // premultiplied ARGB, top row first
    int width;
    int height;
    int stride;  // in pixels
    TexelBounds bounds = {};
    // pairTexels of the same texels, or null. Read instead of them, with
    // QuadEdge::Transparent, by the builds that gain by it (pixel_kernels.h).
    const uint64_t* pairs = nullptr;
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

// boxToTexel maps pixel coordinates of a box whose top-left pixel is (boxX, boxY)
// in the target (centres at +0.5) to source texel coordinates (centres at +0.5). Only
// target pixels inside [x0, x1) x [y0, y1) are touched. A pixel's colour depends only
// on its place in the box: a quad drawn into a copy of its box and the copy laid
// on the target gives the same pixels as drawing it on the target.
void blitQuad(const QuadTarget& target, const QuadSource& source, const Affine& boxToTexel,
              int boxX, int boxY, int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge);
// Drawn by the widest build of the pixel kernels the processor has
// (pixel_kernels.h); every build gives the same pixels.

}  // namespace eng
