// The walks of the stretch and the pieces of it a change of the source reaches; the
// scaling itself is a pixel kernel (pixel_kernels_body.h).
#include "engine/render/stretch.h"

#include <pixman.h>

#include <algorithm>

#include "engine/render/pixel_kernels.h"

namespace eng {
namespace {

StretchWalk walkOfStep(int32_t step) {
    // Output pixel 0's centre, half a unit, through the scale (rounded to nearest as
    // pixman transforms a point), less half a texel: the bilinear filter's texel 0.
    const int64_t centre = (static_cast<int64_t>(step) * (pixman_fixed_1 / 2) + 0x8000) >> 16;
    return {static_cast<int32_t>(centre - pixman_fixed_1 / 2), step};
}

}  // namespace

StretchWalk windowWalk(int src, int dst) {
    return walkOfStep(pixman_double_to_fixed(static_cast<float>(src) / static_cast<float>(dst)));
}

StretchWalk pictureWalk(int src, int dst) {
    return walkOfStep(pixman_double_to_fixed(static_cast<double>(src) / dst));
}

StretchJob pictureJob(const uint32_t* src, ptrdiff_t stride, int w, int h, int drawnW, int drawnH) {
    return {src,
            stride,
            w,
            h,
            drawnW,
            drawnH,
            pictureWalk(w, drawnW),
            pictureWalk(h, drawnH),
            0,
            0,
            drawnW,
            drawnH,
            nullptr,
            drawnW};
}

void outputsReading(StretchWalk walk, int src, int dst, int srcFrom, int srcTo, int* from,
                    int* to) {
    if (srcFrom >= srcTo || dst <= 0) {
        *from = *to = 0;
        return;
    }
    if (src < 2 || walk.step <= 0) {
        *from = 0;
        *to = dst;
        return;
    }
    // Output i reads texels p and p + 1 (p its left one, kept inside the row), and p
    // never falls as i grows.
    auto left = [&](int i) {
        const int64_t v = walk.start + static_cast<int64_t>(walk.step) * i;
        return static_cast<int>(std::clamp<int64_t>(v >> 16, 0, src - 2));
    };
    auto firstWhere = [&](auto pred) {
        int lo = 0, hi = dst;  // the first i in [lo, hi) with pred(i), or dst
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (pred(mid)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    };
    *from = firstWhere([&](int i) { return left(i) + 1 >= srcFrom; });
    *to = firstWhere([&](int i) { return left(i) > srcTo - 1; });
    if (*to < *from) *to = *from;
}

bool stretchBilinear(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstW, int dstH) {
    const StretchJob job{
        src, srcW, srcW, srcH, dstW, dstH, windowWalk(srcW, dstW), windowWalk(srcH, dstH),
        0,   0,    dstW, dstH, dst,  dstW};
    return stretchPiece(job);
}

}  // namespace eng
