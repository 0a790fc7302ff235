// Bilinear affine quad blits: the SSE2 build (the x86-64 baseline) and the choice
// of the AVX2 build when the processor has it; plain C++ elsewhere.
#include "engine/render/quad_blit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/quad_blit_core.h"

namespace eng {

#if defined(__x86_64__)
// Built in quad_blit_avx2.cpp for processors with AVX2.
void blitQuadAvx2(const QuadTarget& target, const QuadSource& source, const Affine& boxToTexel,
                  int boxX, int boxY, int x0, int y0, int x1, int y1, QuadColor color,
                  QuadEdge edge);
#endif

namespace {

#if defined(__SSE2__)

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

struct Sse2Four {
    using Color = __m128i;
    static Color color(__m128i mul) { return _mm_unpacklo_epi64(mul, mul); }
    static void draw(uint32_t* d, const uint32_t* p0, const uint32_t* p1, const uint32_t* p2,
                     const uint32_t* p3, int stride, __m128i w, Color mul) {
        pair(d, p0, p1, stride, broadcast<4>(w), broadcast<5>(w), halves<0, 1>(w), mul);
        pair(d + 2, p2, p3, stride, broadcast<6>(w), broadcast<7>(w), halves<2, 3>(w), mul);
    }
};

#else

struct Sse2Four {};

#endif

}  // namespace

namespace {
bool avx2Allowed = true;
}  // namespace

void setQuadBlitAvx2Allowed(bool allowed) {
    avx2Allowed = allowed;
}

void blitQuad(const QuadTarget& target, const QuadSource& source, const Affine& m, int boxX,
              int boxY, int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && avx2Allowed) {
        blitQuadAvx2(target, source, m, boxX, boxY, x0, y0, x1, y1, color, edge);
        return;
    }
#endif
    walkQuad<Sse2Four>(target, source, m, boxX, boxY, x0, y0, x1, y1, color, edge);
}

}  // namespace eng
