// Premultiply with SSE2 (every x86-64 processor), four pixels at a time; a scalar
// loop for the rest and for other processors.
#include "engine/render/premultiply.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {
namespace {

inline uint32_t premultiplyOne(uint32_t rgba) {
    const uint32_t r = rgba & 0xff, g = (rgba >> 8) & 0xff, b = (rgba >> 16) & 0xff, a = rgba >> 24;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

}  // namespace

void premultiplyRgbaToArgb(uint32_t* pixels, size_t count) {
    size_t i = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // Lanes r, g, b, a of each 16-bit pixel: multiply the colour lanes by alpha and
    // keep alpha itself (times 255, which the division by 255 undoes exactly).
    const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i k255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto two = [&](__m128i px) {
        // px: two pixels as 16-bit lanes r, g, b, a.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xff), 0xff);
        a = _mm_or_si128(_mm_andnot_si128(alphaLane, a), k255);
        // x = c * a; round(x / 255) = (x + 128 + ((x + 128) >> 8)) >> 8, exact for
        // x up to 255 * 255.
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, a), half);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        // r, g, b, a -> b, g, r, a: the word a r g b in memory order b g r a.
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xc6), 0xc6);
    };
    for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        __m128i lo = two(_mm_unpacklo_epi8(v, zero));
        __m128i hi = two(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) pixels[i] = premultiplyOne(pixels[i]);
}

}  // namespace eng
