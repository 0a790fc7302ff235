// The quad blit built for AVX2: four pixels per vector step. Chosen at run time by
// blitQuad when the processor has AVX2; never called otherwise.
//
// Every header with code of its own is included before the target switch, so no
// shared inline function or template is built for AVX2 here and picked by the
// linker for other files. The switch is a per-function target attribute (GCC's
// target pragma, clang's attribute pragma), never a build-wide -mavx2, so nothing
// outside this file may use AVX2 on a processor without it. Other processors build
// an empty file: blitQuad never calls this there.
#include "engine/render/quad_blit.h"

#if defined(__x86_64__)

#include <immintrin.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/render/quad_blit_core.h"

namespace eng {
namespace {

struct Avx2Four {
    using Color = __m256i;
    static Color color(__m128i mul) { return _mm256_broadcastq_epi64(mul); }

    // Two pixels' texel pairs, one per 128-bit half, widened to 16-bit lanes.
    static __m256i pairOf(const uint32_t* a, const uint32_t* b) {
        return _mm256_cvtepu8_epi16(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b))));
    }
    static __m256i vertical(const uint32_t* a, const uint32_t* b, int stride, __m256i wy) {
        const __m256i one = _mm256_set1_epi16(kWeightOne);
        __m256i t = pairOf(a, b), bt = pairOf(a + stride, b + stride);
        __m256i col = _mm256_add_epi16(_mm256_mullo_epi16(t, _mm256_sub_epi16(one, wy)),
                                       _mm256_mullo_epi16(bt, wy));
        return _mm256_srli_epi16(_mm256_add_epi16(col, _mm256_set1_epi16(kWeightOne / 2)),
                                 kWeightBits);
    }
    // Each half packs to 8 bytes; the two halves' results joined in order.
    static __m128i packed(__m256i v) {
        __m256i p = _mm256_packus_epi16(v, _mm256_setzero_si256());
        return _mm256_castsi256_si128(_mm256_permute4x64_epi64(p, _MM_SHUFFLE(3, 1, 2, 0)));
    }

    // Pixels 0 and 2 share one register (one per 128-bit half), 1 and 3 the other,
    // so that after the vertical step the left and right texels of all four come
    // apart in pixel order.
    static void draw(uint32_t* d, const uint32_t* p0, const uint32_t* p1, const uint32_t* p2,
                     const uint32_t* p3, int stride, __m128i w, Color mul) {
        const __m256i half = _mm256_set1_epi16(kWeightOne / 2);
        const __m256i one = _mm256_set1_epi16(kWeightOne);
        const __m256i ww = _mm256_broadcastsi128_si256(w);
        // Byte picks of the weights: vertical per pixel, horizontal per half.
        const __m256i pickY02 =
            _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13,
                             12, 13, 12, 13, 12, 13, 12, 13, 12, 13);
        const __m256i pickY13 =
            _mm256_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 10, 11, 14, 15,
                             14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15);
        const __m256i pickX = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5,
                                               4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7);
        __m256i c02 =
            vertical(p0, p2, stride, _mm256_shuffle_epi8(ww, pickY02));  // [l0 r0 | l2 r2]
        __m256i c13 =
            vertical(p1, p3, stride, _mm256_shuffle_epi8(ww, pickY13));  // [l1 r1 | l3 r3]
        __m256i left = _mm256_unpacklo_epi64(c02, c13);                  // [l0 l1 | l2 l3]
        __m256i right = _mm256_unpackhi_epi64(c02, c13);
        __m256i wx = _mm256_shuffle_epi8(ww, pickX);
        __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(left, _mm256_sub_epi16(one, wx)),
                                     _mm256_mullo_epi16(right, wx));
        s = _mm256_srli_epi16(_mm256_add_epi16(s, half), kWeightBits);
        s = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, mul), _mm256_set1_epi16(128)),
                              8);
        __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                           _MM_SHUFFLE(3, 3, 3, 3));
        __m256i dv = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)));
        __m256i x =
            _mm256_add_epi16(_mm256_mullo_epi16(dv, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                             _mm256_set1_epi16(128));
        x = _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), packed(_mm256_add_epi16(x, s)));
    }
};

}  // namespace

void blitQuadAvx2(const QuadTarget& target, const QuadSource& source, const Affine& m, int boxX,
                  int boxY, int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge) {
    walkQuad<Avx2Four>(target, source, m, boxX, boxY, x0, y0, x1, y1, color, edge);
}

}  // namespace eng

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
