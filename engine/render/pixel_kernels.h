// The drawing's vector kernels: the quad blit, the bilinear stretch, the premultiply
// of decoded pictures, the clear of the canvas, a colour through a mask, a picture
// over the canvas, and the per-pixel passes of our PNG reader. Each is written once
// (pixel_kernels_body.h) and built for several instruction sets; the best one the
// processor has is chosen at the first call. Every build gives the same pixels.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/quad_blit.h"
#include "engine/render/stretch.h"

namespace eng {

// Where one row of a picture has pixels: every pixel outside [first, last) is clear,
// and every one in [opaqueFirst, opaqueLast) opaque (an empty run where they are equal).
// Columns of the picture; the over step skips the clear ends and copies the opaque run.
struct RowExtent {
    int32_t first = 0, last = 0;
    int32_t opaqueFirst = 0, opaqueLast = 0;
};

enum class KernelPath {
    Scalar,  // plain C++: any processor
    Sse2,    // the x86-64 baseline
    Avx2,    // x86-64 processors that have it, chosen at run time
    Neon,    // the arm64 baseline; 32-bit ARM processors that have it, chosen at run time
};

struct PixelKernels {
    void (*blitQuad)(const QuadTarget& target, const QuadSource& source, const Affine& boxToTexel,
                     int boxX, int boxY, int x0, int y0, int x1, int y1, QuadColor color,
                     QuadEdge edge);
    // A rectangle of a separable bilinear scale (stretch.h).
    bool (*stretch)(const StretchJob& job);
    // Straight-alpha ARGB words to premultiplied ones, c * a / 255 rounded to nearest.
    void (*premultiply)(const uint32_t* straight, uint32_t* premultiplied, size_t count);
    // The same from bytes r, g, b, a in memory order (a decoded PNG row); may work in place.
    void (*premultiplyRgba)(const uint32_t* rgba, uint32_t* premultiplied, size_t count);
    void (*fill)(uint32_t* pixels, size_t count, uint32_t value);
    // A premultiplied colour through an 8-bit mask over premultiplied pixels: each
    // pixel d of the w x h rectangle becomes (c IN m) OVER d, rounded as pixman does
    // (strides in pixels and in bytes).
    void (*maskOver)(uint32_t* dst, ptrdiff_t dstStride, const uint8_t* mask, ptrdiff_t maskStride,
                     int w, int h, uint32_t color);
    // Premultiplied pixels faded by `fade` (255: not at all) over premultiplied pixels:
    // each d becomes (s IN fade) OVER d, rounded as pixman does (strides in pixels).
    // `rows`, when given, holds the extents of the h rows, in columns where src's
    // first column is column `rowX`; the pixels are the same with or without them.
    void (*imageOver)(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride,
                      int w, int h, uint32_t fade, const RowExtent* rows, int rowX);
    // One PNG row's filter undone in place (`prev` the row above, unfiltered, or
    // zeros); false for a filter type PNG does not have.
    bool (*unfilterRow)(int filter, uint8_t* row, const uint8_t* prev, size_t bytes,
                        size_t bytesPerPixel);
    // Whether every pixel is white at its own alpha, and whether every one is opaque.
    void (*classify)(const uint32_t* argb, size_t count, bool& white, bool& opaque);
    // The colour channels of the w x h premultiplied pixels (stride in pixels) times
    // color's r, g, b factors (0..256), each c * f + 128 >> 8; alpha is kept.
    void (*tint)(uint32_t* pixels, ptrdiff_t stride, int w, int h, QuadColor color);
    // A rectangle of a scale as stretch makes it, tinted by color's r, g, b factors as
    // tint does and faded by `fade` as imageOver does, laid over the pixels at job.dst
    // instead of replacing them: the pixels of those three steps, in one pass.
    bool (*stretchOver)(const StretchJob& job, QuadColor color, uint32_t fade);
    // The extents of each of the h rows of a w-wide picture (stride in pixels), found
    // quickly: the clear ends exactly (first == last for a clear row), and a run of
    // opaque pixels, as long as it goes, around the first whole group of them (not
    // always the longest; empty where no group is opaque).
    void (*rowExtents)(const uint32_t* pixels, int w, int h, ptrdiff_t stride, RowExtent* rows);
    // Whether blitQuad reads a source's pairs (QuadSource) when it has them: worth
    // making them only for these builds.
    bool readsPairs;
};

const char* kernelPathName(KernelPath path);

// The paths built into this program that this processor can run, Scalar first.
std::vector<KernelPath> availableKernelPaths();

// The kernels in use: the best available path unless useKernelPath chose another.
const PixelKernels& pixelKernels();
KernelPath activeKernelPath();

// For tests and benchmarks: draws through the given path from now on (an
// unavailable one is refused and false returned).
bool useKernelPath(KernelPath path);
// Back to the best path the processor has.
void useBestKernelPath();

inline void premultiplyPixels(const uint32_t* straight, uint32_t* premultiplied, size_t count) {
    pixelKernels().premultiply(straight, premultiplied, count);
}

inline void premultiplyRgbaPixels(const uint32_t* rgba, uint32_t* premultiplied, size_t count) {
    pixelKernels().premultiplyRgba(rgba, premultiplied, count);
}

inline void fillPixels(uint32_t* pixels, size_t count, uint32_t value) {
    pixelKernels().fill(pixels, count, value);
}

inline void imageOverPixels(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
                            ptrdiff_t srcStride, int w, int h, uint32_t fade,
                            const RowExtent* rows = nullptr, int rowX = 0) {
    pixelKernels().imageOver(dst, dstStride, src, srcStride, w, h, fade, rows, rowX);
}

// The extents of each of the h rows of a w-wide picture (stride in pixels): the
// clear ends, and the longest opaque run between them.
std::vector<RowExtent> rowExtentsOf(const uint32_t* pixels, int w, int h, ptrdiff_t stride);

inline void findRowExtents(const uint32_t* pixels, int w, int h, ptrdiff_t stride,
                           RowExtent* rows) {
    pixelKernels().rowExtents(pixels, w, h, stride, rows);
}

inline bool unfilterPngRow(int filter, uint8_t* row, const uint8_t* prev, size_t bytes,
                           size_t bytesPerPixel) {
    return pixelKernels().unfilterRow(filter, row, prev, bytes, bytesPerPixel);
}

inline void tintPixels(uint32_t* pixels, ptrdiff_t stride, int w, int h, QuadColor color) {
    pixelKernels().tint(pixels, stride, w, h, color);
}

// A piece of a scale (stretch.h) tinted, faded and laid over job.dst; false, touching
// nothing, for what the stretch does not handle.
[[nodiscard]] inline bool stretchPieceOver(const StretchJob& job, QuadColor color, uint32_t fade) {
    return pixelKernels().stretchOver(job, color, fade);
}

inline void maskOverPixels(uint32_t* dst, ptrdiff_t dstStride, const uint8_t* mask,
                           ptrdiff_t maskStride, int w, int h, uint32_t color) {
    pixelKernels().maskOver(dst, dstStride, mask, maskStride, w, h, color);
}

}  // namespace eng
