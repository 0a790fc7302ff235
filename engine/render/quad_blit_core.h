// The insides of the quad blit, included by quad_blit.cpp (SSE2, the x86-64
// baseline) and quad_blit_avx2.cpp (compiled for AVX2, used when the processor has
// it). Everything here has internal linkage and uses no standard-library templates,
// so the two compilations never share a function built for the wrong processor.
// Include it after <emmintrin.h>/<immintrin.h> and quad_blit.h.
#pragma once

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace eng {
namespace {

// Bilinear weights have 7 bits, so every product fits 16-bit lanes.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

inline int imin(int a, int b) {
    return a < b ? a : b;
}
inline int imax(int a, int b) {
    return a > b ? a : b;
}
inline double dmin(double a, double b) {
    return a < b ? a : b;
}
inline double dmax(double a, double b) {
    return a > b ? a : b;
}

// The x range [lo, hi) of a row where base + k * x stays inside (-1, limit): outside
// it, none of the four texels a sample reads is inside the source.
inline void narrow(double base, double k, double limit, double& lo, double& hi) {
    if (fabs(k) < 1e-12) {
        if (base <= -1 || base >= limit) hi = lo - 1;
        return;
    }
    double a = (-1 - base) / k, b = (limit - base) / k;
    if (a > b) {
        double t = a;
        a = b;
        b = t;
    }
    lo = dmax(lo, a);
    hi = dmin(hi, b);
}

inline uint32_t texel(const QuadSource& s, int x, int y, QuadEdge edge) {
    if (edge == QuadEdge::Clamp) {
        x = imax(0, imin(x, s.width - 1));
        y = imax(0, imin(y, s.height - 1));
    } else if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
        return 0;
    }
    return s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x];
}

inline int fraction(int64_t t) {
    return static_cast<int>((t >> (16 - kWeightBits)) & (kWeightOne - 1));
}

#if defined(__SSE2__)

inline uint32_t sample(__m128i top, __m128i bottom, int fx, int fy, __m128i mul) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(kWeightOne / 2);
    __m128i t = _mm_unpacklo_epi8(top, zero);
    __m128i b = _mm_unpacklo_epi8(bottom, zero);
    __m128i col =
        _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<short>(kWeightOne - fy))),
                      _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(fy))));
    col = _mm_srli_epi16(_mm_add_epi16(col, half), kWeightBits);
    const short l = static_cast<short>(kWeightOne - fx), r = static_cast<short>(fx);
    __m128i m = _mm_mullo_epi16(col, _mm_set_epi16(r, r, r, r, l, l, l, l));
    __m128i s = _mm_add_epi16(m, _mm_srli_si128(m, 8));
    s = _mm_srli_epi16(_mm_add_epi16(s, half), kWeightBits);
    s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, mul), _mm_set1_epi16(128)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(s, zero)));
}

inline void over(uint32_t* d, uint32_t src) {
    if (src == 0) return;
    uint32_t a = src >> 24;
    if (a == 255) {
        *d = src;
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    __m128i dv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*d)), zero);
    __m128i inv = _mm_set1_epi16(static_cast<short>(255 - a));
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(dv, inv), _mm_set1_epi16(128));
    x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    __m128i sv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(src)), zero);
    *d = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(x, sv), zero)));
}

#else

inline uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xff;
}

inline uint32_t sampleScalar(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int fx, int fy,
                             const QuadColor& c) {
    const uint32_t mul[4] = {c.b, c.g, c.r, c.a};
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int sh = i * 8;
        uint32_t left = (channel(tl, sh) * (kWeightOne - fy) + channel(bl, sh) * fy + 64) >> 7;
        uint32_t right = (channel(tr, sh) * (kWeightOne - fy) + channel(br, sh) * fy + 64) >> 7;
        uint32_t v = (left * (kWeightOne - fx) + right * fx + 64) >> 7;
        v = (v * mul[i] + 128) >> 8;
        out |= (v > 255 ? 255 : v) << sh;
    }
    return out;
}

inline void overScalar(uint32_t* d, uint32_t src) {
    if (src == 0) return;
    uint32_t a = src >> 24;
    if (a == 255) {
        *d = src;
        return;
    }
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t x = channel(*d, sh) * (255 - a) + 128;
        x = ((x + (x >> 8)) >> 8) + channel(src, sh);
        out |= (x > 255 ? 255 : x) << sh;
    }
    *d = out;
}

#endif

// The row walk shared by both builds. Four::draw(d, p0..p3, stride, w, color) draws
// four neighbouring pixels whose samples lie fully inside the source; w holds their
// horizontal weights in 16-bit lanes 0..3 and their vertical ones in lanes 4..7.
template <typename Four>
void walkQuad(const QuadTarget& target, const QuadSource& source, const Affine& m, int boxX,
              int boxY, int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge) {
    if (source.width <= 0 || source.height <= 0) return;
    x0 = imax(x0, 0);
    y0 = imax(y0, 0);
    x1 = imin(x1, target.width);
    y1 = imin(y1, target.height);
    if (x1 <= x0 || y1 <= y0) return;
    const double fixedOne = 65536.0;
    const int64_t du = llround(m.a * fixedOne), dv = llround(m.b * fixedOne);
    const int lastX = source.width - 1, lastY = source.height - 1;
    // Kept in locals: stores into the target must not make the compiler reload them.
    const uint32_t* const texels = source.pixels;
    const int stride = source.stride;

#if defined(__SSE2__)
    const __m128i mul =
        _mm_set_epi16(0, 0, 0, 0, static_cast<short>(color.a), static_cast<short>(color.r),
                      static_cast<short>(color.g), static_cast<short>(color.b));
    const typename Four::Color wide = Four::color(mul);
    // The vector path keeps coordinates in 32-bit lanes and texel offsets in 16-bit
    // products; larger sources and steep steps go one pixel at a time.
    const bool fast4 = source.width < 16384 && source.height < 16384 && stride < 32768 &&
                       llabs(du) < (1ll << 24) && llabs(dv) < (1ll << 24);
    const __m128i laneU =
        _mm_set_epi32(static_cast<int>(3 * du), static_cast<int>(2 * du), static_cast<int>(du), 0);
    const __m128i laneV =
        _mm_set_epi32(static_cast<int>(3 * dv), static_cast<int>(2 * dv), static_cast<int>(dv), 0);
    const __m128i stepU = _mm_set1_epi32(static_cast<int>(4 * du));
    const __m128i stepV = _mm_set1_epi32(static_cast<int>(4 * dv));
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i lastXv = _mm_set1_epi32(lastX), lastYv = _mm_set1_epi32(lastY);
    const __m128i fracMask = _mm_set1_epi32(kWeightOne - 1);
    const __m128i strideOne = _mm_set1_epi32((stride << 16) | 1);
#endif

    // One pixel anywhere: border samples read missing texels as the edge says.
    auto single = [&](uint32_t* d, int64_t u, int64_t v) {
        int ui = static_cast<int>(u >> 16), vi = static_cast<int>(v >> 16);
        int fx = fraction(u), fy = fraction(v);
        uint32_t tl = texel(source, ui, vi, edge), tr = texel(source, ui + 1, vi, edge);
        uint32_t bl = texel(source, ui, vi + 1, edge), br = texel(source, ui + 1, vi + 1, edge);
        if ((tl | tr | bl | br) == 0) return;
#if defined(__SSE2__)
        __m128i top = _mm_set_epi32(0, 0, static_cast<int>(tr), static_cast<int>(tl));
        __m128i bottom = _mm_set_epi32(0, 0, static_cast<int>(br), static_cast<int>(bl));
        over(d, sample(top, bottom, fx, fy, mul));
#else
        overScalar(d, sampleScalar(tl, tr, bl, br, fx, fy, color));
#endif
    };

    for (int y = y0; y < y1; ++y) {
        // Sample coordinates of this row's box pixel 0, texel centres at whole numbers.
        // Every pixel's coordinates are a whole multiple of the step from there, so
        // a pixel samples the same texels wherever the clip starts the row.
        const double cy = (y - boxY) + 0.5;
        const double u0 = m.a * 0.5 + m.c * cy + m.tx - 0.5;
        const double v0 = m.b * 0.5 + m.d * cy + m.ty - 0.5;
        double lo = x0 - boxX, hi = x1 - boxX;
        if (edge == QuadEdge::Transparent) {
            narrow(u0, m.a, source.width, lo, hi);
            narrow(v0, m.b, source.height, lo, hi);
        }
        const int xsBox = imax(x0 - boxX, static_cast<int>(floor(lo)));
        const int xeBox = imin(x1 - boxX, static_cast<int>(ceil(hi)) + 1);
        if (xeBox <= xsBox) continue;
        const int xe = xeBox + boxX;
        int x = xsBox + boxX;
        int64_t u = llround(u0 * fixedOne) + du * xsBox;
        int64_t v = llround(v0 * fixedOne) + dv * xsBox;
        uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.width;
#if defined(__SSE2__)
        if (fast4) {
            // Four pixels a step: coordinates, bounds and weights in vector lanes.
            __m128i U = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(u)), laneU);
            __m128i V = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(v)), laneV);
            for (; x + 3 < xe; x += 4, u += 4 * du, v += 4 * dv) {
                __m128i ui = _mm_srai_epi32(U, 16), vi = _mm_srai_epi32(V, 16);
                __m128i ok = _mm_and_si128(
                    _mm_and_si128(_mm_cmpgt_epi32(ui, minusOne), _mm_cmplt_epi32(ui, lastXv)),
                    _mm_and_si128(_mm_cmpgt_epi32(vi, minusOne), _mm_cmplt_epi32(vi, lastYv)));
                if (_mm_movemask_epi8(ok) == 0xffff) {
                    __m128i fx = _mm_and_si128(_mm_srli_epi32(U, 16 - kWeightBits), fracMask);
                    __m128i fy = _mm_and_si128(_mm_srli_epi32(V, 16 - kWeightBits), fracMask);
                    __m128i idx =
                        _mm_madd_epi16(_mm_or_si128(ui, _mm_slli_epi32(vi, 16)), strideOne);
                    Four::draw(row + x, texels + _mm_cvtsi128_si32(idx),
                               texels + _mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 1)),
                               texels + _mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 2)),
                               texels + _mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 3)), stride,
                               _mm_packs_epi32(fx, fy), wide);
                } else {
                    for (int k = 0; k < 4; ++k) single(row + x + k, u + k * du, v + k * dv);
                }
                U = _mm_add_epi32(U, stepU);
                V = _mm_add_epi32(V, stepV);
            }
        }
#endif
        for (; x < xe; ++x, u += du, v += dv) single(row + x, u, v);
    }
}

}  // namespace
}  // namespace eng
