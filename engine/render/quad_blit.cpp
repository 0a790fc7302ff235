// Bilinear affine quad blits with SSE2 (the x86-64 baseline), with a plain C++
// fallback elsewhere.
#include "engine/render/quad_blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {
namespace {

// Bilinear weights have 7 bits, so every product fits 16-bit lanes.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

// The x range [lo, hi) of a row where base + k * x stays inside (-1, limit): outside
// it, none of the four texels a sample reads is inside the source.
void narrow(double base, double k, double limit, double& lo, double& hi) {
    if (std::fabs(k) < 1e-12) {
        if (base <= -1 || base >= limit) hi = lo - 1;
        return;
    }
    double a = (-1 - base) / k, b = (limit - base) / k;
    if (a > b) std::swap(a, b);
    lo = std::max(lo, a);
    hi = std::min(hi, b);
}

inline uint32_t texel(const QuadSource& s, int x, int y, QuadEdge edge) {
    if (edge == QuadEdge::Clamp) {
        x = std::clamp(x, 0, s.width - 1);
        y = std::clamp(y, 0, s.height - 1);
    } else if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
        return 0;
    }
    return s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x];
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

// Two neighbouring target pixels at once; both samples lie fully inside the source.
// wy0 and wy1 hold each pixel's vertical weight in all lanes, wx the horizontal
// weights (pixel 0 in the low four lanes).
inline void pair(uint32_t* d, const uint32_t* p0, const uint32_t* p1, int stride, __m128i wy0,
                 __m128i wy1, __m128i wx, __m128i mul) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(kWeightOne / 2);
    const __m128i one = _mm_set1_epi16(kWeightOne);
    auto vertical = [&](const uint32_t* p, __m128i wy) {
        __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        __m128i b =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
        __m128i col =
            _mm_add_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(one, wy)), _mm_mullo_epi16(b, wy));
        return _mm_srli_epi16(_mm_add_epi16(col, half), kWeightBits);
    };
    __m128i c0 = vertical(p0, wy0);  // [left0, right0]
    __m128i c1 = vertical(p1, wy1);  // [left1, right1]
    __m128i left = _mm_unpacklo_epi64(c0, c1);
    __m128i right = _mm_unpackhi_epi64(c0, c1);
    __m128i s =
        _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(one, wx)), _mm_mullo_epi16(right, wx));
    s = _mm_srli_epi16(_mm_add_epi16(s, half), kWeightBits);
    s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, mul), _mm_set1_epi16(128)), 8);
    // Inside a picture most pairs are fully opaque or fully clear: those skip the
    // blend (the branch is well predicted away from edges).
    const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(s, zero)));
    constexpr uint64_t kAlphas = 0xff000000ff000000ull;
    if ((both & kAlphas) == kAlphas) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d),
                         _mm_cvtsi64_si128(static_cast<long long>(both)));
        return;
    }
    if (both == 0) return;
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                    _MM_SHUFFLE(3, 3, 3, 3));
    __m128i dv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero);
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(dv, _mm_sub_epi16(_mm_set1_epi16(255), a)),
                              _mm_set1_epi16(128));
    x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(_mm_add_epi16(x, s), zero));
}

// All eight lanes = 16-bit lane k (0..7) of w.
template <int k>
inline __m128i broadcast(__m128i w) {
    if constexpr (k < 4) {
        __m128i t = _mm_shufflelo_epi16(w, _MM_SHUFFLE(k, k, k, k));
        return _mm_unpacklo_epi64(t, t);
    } else {
        __m128i t = _mm_shufflehi_epi16(w, _MM_SHUFFLE(k - 4, k - 4, k - 4, k - 4));
        return _mm_unpackhi_epi64(t, t);
    }
}

// Lanes 0..3 = lane a of w, lanes 4..7 = lane b (both below 4).
template <int a, int b>
inline __m128i halves(__m128i w) {
    return _mm_unpacklo_epi64(_mm_shufflelo_epi16(w, _MM_SHUFFLE(a, a, a, a)),
                              _mm_shufflelo_epi16(w, _MM_SHUFFLE(b, b, b, b)));
}

#else

inline uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xff;
}

inline uint32_t sampleScalar(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int fx, int fy,
                             const QuadColor& c) {
    const int shifts[4] = {0, 8, 16, 24};
    const uint32_t mul[4] = {c.b, c.g, c.r, c.a};
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int sh = shifts[i];
        uint32_t left = (channel(tl, sh) * (kWeightOne - fy) + channel(bl, sh) * fy + 64) >> 7;
        uint32_t right = (channel(tr, sh) * (kWeightOne - fy) + channel(br, sh) * fy + 64) >> 7;
        uint32_t v = (left * (kWeightOne - fx) + right * fx + 64) >> 7;
        v = (v * mul[i] + 128) >> 8;
        out |= std::min(v, 255u) << sh;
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
        x = (x + (x >> 8)) >> 8;
        out |= std::min(x + channel(src, sh), 255u) << sh;
    }
    *d = out;
}

#endif

}  // namespace

void blitQuad(const QuadTarget& target, const QuadSource& source, const Affine& m, int boxX,
              int boxY, int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge) {
    if (source.width <= 0 || source.height <= 0) return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, target.width);
    y1 = std::min(y1, target.height);
    if (x1 <= x0 || y1 <= y0) return;
#if defined(__SSE2__)
    const __m128i mul =
        _mm_set_epi16(0, 0, 0, 0, static_cast<short>(color.a), static_cast<short>(color.r),
                      static_cast<short>(color.g), static_cast<short>(color.b));
#endif
    const double fixedOne = 65536.0;
    const int64_t du = std::llround(m.a * fixedOne), dv = std::llround(m.b * fixedOne);
    const int lastX = source.width - 1, lastY = source.height - 1;
    // Kept in locals: stores into the target must not make the compiler reload them.
    const uint32_t* const texels = source.pixels;
    const int stride = source.stride;

    // One pixel anywhere: border samples read missing texels as the edge says.
    auto single = [&](uint32_t* d, int64_t u, int64_t v) {
        int ui = static_cast<int>(u >> 16), vi = static_cast<int>(v >> 16);
        int fx = static_cast<int>((u >> (16 - kWeightBits)) & (kWeightOne - 1));
        int fy = static_cast<int>((v >> (16 - kWeightBits)) & (kWeightOne - 1));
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

#if defined(__SSE2__)
    // The vector path keeps coordinates in 32-bit lanes and texel offsets in 16-bit
    // products; larger sources and steep steps go one pixel at a time.
    const bool fast4 = source.width < 16384 && source.height < 16384 && stride < 32768 &&
                       std::llabs(du) < (1ll << 24) && std::llabs(dv) < (1ll << 24);
    const __m128i mul2 = _mm_unpacklo_epi64(mul, mul);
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
        const int xsBox = std::max(x0 - boxX, static_cast<int>(std::floor(lo)));
        const int xeBox = std::min(x1 - boxX, static_cast<int>(std::ceil(hi)) + 1);
        if (xeBox <= xsBox) continue;
        const int xs = xsBox + boxX, xe = xeBox + boxX;
        int64_t u = std::llround(u0 * fixedOne) + du * xsBox;
        int64_t v = std::llround(v0 * fixedOne) + dv * xsBox;
        uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.width;
        int x = xs;
#if defined(__SSE2__)
        if (fast4) {
            // Four pixels a step: coordinates, bounds and weights in vector lanes.
            const int32_t u32 = static_cast<int32_t>(u), v32 = static_cast<int32_t>(v);
            __m128i U = _mm_add_epi32(_mm_set1_epi32(u32), laneU);
            __m128i V = _mm_add_epi32(_mm_set1_epi32(v32), laneV);
            for (; x + 3 < xe; x += 4, u += 4 * du, v += 4 * dv) {
                __m128i ui = _mm_srai_epi32(U, 16), vi = _mm_srai_epi32(V, 16);
                __m128i ok = _mm_and_si128(
                    _mm_and_si128(_mm_cmpgt_epi32(ui, minusOne), _mm_cmplt_epi32(ui, lastXv)),
                    _mm_and_si128(_mm_cmpgt_epi32(vi, minusOne), _mm_cmplt_epi32(vi, lastYv)));
                if (_mm_movemask_epi8(ok) == 0xffff) {
                    __m128i fx = _mm_and_si128(_mm_srli_epi32(U, 16 - kWeightBits), fracMask);
                    __m128i fy = _mm_and_si128(_mm_srli_epi32(V, 16 - kWeightBits), fracMask);
                    __m128i w = _mm_packs_epi32(fx, fy);  // fx0..3, fy0..3
                    __m128i idx =
                        _mm_madd_epi16(_mm_or_si128(ui, _mm_slli_epi32(vi, 16)), strideOne);
                    const uint32_t* p0 = texels + _mm_cvtsi128_si32(idx);
                    const uint32_t* p1 = texels + _mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 1));
                    const uint32_t* p2 = texels + _mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 2));
                    const uint32_t* p3 = texels + _mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 3));
                    pair(row + x, p0, p1, stride, broadcast<4>(w), broadcast<5>(w), halves<0, 1>(w),
                         mul2);
                    pair(row + x + 2, p2, p3, stride, broadcast<6>(w), broadcast<7>(w),
                         halves<2, 3>(w), mul2);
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

}  // namespace eng
