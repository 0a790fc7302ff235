// Separable bilinear scaling with the border pixels repeated, the same samples and
// 7-bit weights as pixman's bilinear filter with a plain scale and pad repeat
// (within one step per channel): the once-a-frame stretch of the design canvas to
// the window, and upright pictures drawn at another size. Each source row needed is
// blended across once for every output column, then each output row is a blend of
// two such rows; any rectangle of the result can be made alone, with exactly the
// pixels it has in the whole. Laid over other pixels (pixel_kernels.h), the columns
// that read only clear pixels are left out of both blends.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace eng {

struct RowExtent;

// The 16.16 fixed-point source positions along one axis: output pixel i samples
// at start + i * step (texel centres at whole numbers).
struct StretchWalk {
    int32_t start;
    int32_t step;
};

// The walk of the window stretch (the scale factor rounded through a float, as
// the stretch has always taken it) and of a picture drawn at a size (through a
// double, as a pixman scale transform of it is made).
StretchWalk windowWalk(int src, int dst);
StretchWalk pictureWalk(int src, int dst);

// Output pixels [*from, *to) of a walk over `src` source pixels and `dst` output
// ones: those that read any of the source pixels [srcFrom, srcTo) (empty when none).
void outputsReading(StretchWalk walk, int src, int dst, int srcFrom, int srcTo, int* from, int* to);

// One rectangle [x0, x1) x [y0, y1) of the dstW x dstH scaled image of src (srcW x
// srcH premultiplied ARGB, rows srcStride pixels apart), written to dst (its pixel
// (x0, y0); rows dstStride pixels apart).
struct StretchJob {
    const uint32_t* src;
    ptrdiff_t srcStride;
    int srcW, srcH;
    int dstW, dstH;
    StretchWalk walkX, walkY;
    int x0, y0, x1, y1;
    uint32_t* dst;
    ptrdiff_t dstStride;
    // When known, the extents of the source's rows (rows[y] of row y, in its columns): a
    // job laid over other pixels then need not look for the clear ends, and copies the
    // columns that read only opaque pixels without a test.
    const RowExtent* rows = nullptr;
};

// The job that scales all of a w x h source (rows `stride` pixels apart) to drawnW x
// drawnH along picture walks, into pixels of that size (dst to be set).
StretchJob pictureJob(const uint32_t* src, ptrdiff_t stride, int w, int h, int drawnW, int drawnH);

// Runs the job; false, touching nothing, for what it does not handle (a source side
// under 2 pixels, a side over 16384, a rectangle not inside the output, a walk that
// goes backwards): the caller then uses pixman.
[[nodiscard]] bool stretchPiece(const StretchJob& job);

// The whole window stretch: src to dst (stride = dstW), window pixel centres mapped
// to canvas points, each axis on its own.
[[nodiscard]] bool stretchBilinear(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstW,
                                   int dstH);

}  // namespace eng
