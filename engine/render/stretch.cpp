// Separable bilinear stretch: each needed source row is blended across once into
// 14-bit channels for every window column, then each window row is a blend of two
// such rows. Positions and weights follow pixman's fixed-point walk exactly.
#include "engine/render/stretch.h"

#include <emmintrin.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace eng {
namespace {

constexpr int kMostSide = 16384;
constexpr int kWeightBits = 7;  // pixman's bilinear weight precision
constexpr int kWeightOne = 1 << kWeightBits;

// The fixed-point source positions pixman walks for a scale of src/dst: the first
// window pixel's centre through the transform, less half a pixel, then one step
// per pixel.
struct Walk {
    pixman_fixed_t start;
    pixman_fixed_t step;
};

Walk walkFor(int src, int dst) {
    pixman_fixed_t step = pixman_double_to_fixed(static_cast<float>(src) / static_cast<float>(dst));
    // The centre of pixel 0 is half a unit; the transform rounds to nearest.
    int64_t centre = (static_cast<int64_t>(step) * (pixman_fixed_1 / 2) + 0x8000) >> 16;
    return {static_cast<pixman_fixed_t>(centre - pixman_fixed_1 / 2), step};
}

// Eight 16-bit lanes: two window columns' channels or weights. Wrapped so that
// std::vector keeps the vector type's alignment without a warning.
struct Lanes {
    __m128i v;
};

int weightOf(pixman_fixed_t v) {
    return (v >> (16 - kWeightBits)) & (kWeightOne - 1);
}

// One source row blended across: for each window column, (left << 7) + (right -
// left) * w, halved to 14 bits so the vertical blend fits signed 16-bit lanes.
// Columns come in pairs; each reads the pixel pair starting at its index.
void blendRowAcross(const uint32_t* row, const int* index, const Lanes* weights, int pairs,
                    Lanes* out) {
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < pairs; ++i) {
        __m128i p = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[2 * i])), zero);
        __m128i q = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + index[2 * i + 1])), zero);
        __m128i left = _mm_unpacklo_epi64(p, q);
        __m128i right = _mm_unpackhi_epi64(p, q);
        __m128i h = _mm_add_epi16(_mm_slli_epi16(left, kWeightBits),
                                  _mm_mullo_epi16(_mm_sub_epi16(right, left), weights[i].v));
        out[i].v = _mm_srli_epi16(h, 1);
    }
}

}  // namespace

bool stretchBilinear(const uint32_t* src, int srcW, int srcH, uint32_t* dst, int dstW, int dstH) {
    if (srcW < 2 || srcH < 2 || dstW < 1 || dstH < 1) return false;
    if (std::max({srcW, srcH, dstW, dstH}) > kMostSide) return false;

    // Columns: a pair index so that both reads stay inside the row, and the weight
    // of the right pixel (0 or 128 where the border repeats).
    int pairs = (dstW + 1) / 2;
    int padded = pairs * 2;
    std::vector<int> index(padded);
    std::vector<Lanes> weights(pairs);
    Walk wx = walkFor(srcW, dstW);
    for (int x = 0; x < padded; ++x) {
        pixman_fixed_t v = wx.start + wx.step * std::min(x, dstW - 1);
        int x0 = v >> 16;
        int w = weightOf(v);
        if (x0 < 0) {
            x0 = 0;
            w = 0;
        } else if (x0 >= srcW - 1) {
            x0 = srcW - 2;
            w = kWeightOne;
        }
        index[x] = x0;
        auto w16 = static_cast<int16_t>(w);
        if (x % 2 == 0) {
            weights[x / 2].v = _mm_set_epi16(0, 0, 0, 0, w16, w16, w16, w16);
        } else {
            weights[x / 2].v =
                _mm_or_si128(weights[x / 2].v, _mm_set_epi16(w16, w16, w16, w16, 0, 0, 0, 0));
        }
    }

    // Two blended rows, kept by source row as the window rows walk down.
    std::vector<Lanes> rows[2] = {std::vector<Lanes>(pairs), std::vector<Lanes>(pairs)};
    int rowOf[2] = {-1, -1};
    auto blended = [&](int y) -> const Lanes* {
        for (int k = 0; k < 2; ++k) {
            if (rowOf[k] == y) return rows[k].data();
        }
        // Replace the one that is not the other row of this pair (the older, lower one).
        int k = rowOf[0] < rowOf[1] ? 0 : 1;
        blendRowAcross(src + static_cast<size_t>(y) * srcW, index.data(), weights.data(), pairs,
                       rows[k].data());
        rowOf[k] = y;
        return rows[k].data();
    };

    Walk wy = walkFor(srcH, dstH);
    for (int y = 0; y < dstH; ++y) {
        pixman_fixed_t v = wy.start + wy.step * y;
        int y0 = v >> 16;
        int w = weightOf(v);
        int top = std::clamp(y0, 0, srcH - 1);
        int bottom = std::clamp(y0 + 1, 0, srcH - 1);
        if (top == bottom) w = 0;
        const Lanes* a = blended(top);
        const Lanes* b = w ? blended(bottom) : a;
        // a + (b - a) * w / 128, with the difference doubled and the weight times 256
        // so one high multiply does it.
        const __m128i weight = _mm_set1_epi16(static_cast<int16_t>(w << 8));
        uint32_t* out = dst + static_cast<size_t>(y) * dstW;
        auto mix = [&](int i) {
            __m128i d = _mm_slli_epi16(_mm_sub_epi16(b[i].v, a[i].v), 1);
            return _mm_srli_epi16(_mm_add_epi16(a[i].v, _mm_mulhi_epi16(d, weight)), 6);
        };
        int x = 0;
        int i = 0;
        for (; x + 4 <= dstW; x += 4, i += 2) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_packus_epi16(mix(i), mix(i + 1)));
        }
        if (x < dstW) {
            alignas(16) uint32_t tail[4];
            __m128i second = i + 1 < pairs ? mix(i + 1) : _mm_setzero_si128();
            _mm_store_si128(reinterpret_cast<__m128i*>(tail), _mm_packus_epi16(mix(i), second));
            std::memcpy(out + x, tail, static_cast<size_t>(dstW - x) * 4);
        }
    }
    return true;
}

}  // namespace eng
