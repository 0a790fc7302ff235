// The once-a-frame stretch of the design canvas to the window: bilinear with the
// border pixels repeated, the same samples and 7-bit weights as pixman's bilinear
// filter with a plain scale and pad repeat (within one step per channel), but
// done as two passes over rows with precomputed columns, about twice as fast.
#pragma once

#include <cstdint>

namespace eng {

// Stretches src (srcW x srcH premultiplied ARGB, stride = srcW) to dst (dstW x dstH,
// stride = dstW), each axis on its own, window pixel centres mapped to canvas
// points. Returns false, touching nothing, for sizes it does not handle (a side
// under 2 source pixels or over 16384 pixels); the caller then uses pixman.
[[nodiscard]] bool stretchBilinear(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstW,
                                   int dstH);
// Only rows [rowFrom, rowTo) of that stretch, into dst (its first row is rowFrom),
// each the same as in the whole one: a piece of the window frame redone in place.
[[nodiscard]] bool stretchBilinearRows(const uint32_t* src, int srcW, int srcH, uint32_t* dst,
                                       int dstW, int dstH, int rowFrom, int rowTo);

}  // namespace eng
