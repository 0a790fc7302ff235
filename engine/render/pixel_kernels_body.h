// In this file, in order: Lanes (the vector type of a build); More steps per
// instruction set; One pixel at a time (edges, and the whole scalar build); The quad
// blit; The stretch; Premultiply and fill; the table of kernels of the build.
//
// The pixel kernels, written once. Each pixel_kernels_<path>.cpp includes this
// file once with
//   VOYAGE_KERNEL_NS     the namespace of that build (scalar, sse2, avx2, neon)
//   VOYAGE_KERNEL_ISA    one of the VOYAGE_ISA_* numbers below
//   VOYAGE_VECTOR_BYTES  16 or 32: the width of the compiler's generic vectors
// and after every header it needs (pixel_kernels_target.h), so that nothing
// shared with other files is built here for a processor that may lack it. The
// arithmetic is the compiler's generic vector arithmetic throughout, which gives
// the same results on every build. The few steps that compilers turn into slow
// code from the generic form (widening and saturating narrowing of bytes, a
// 16-bit high multiply, an "all lanes" test, the weights and texel indices of four
// pixels, and of eight on AVX2) have one short branch per instruction set, each
// marked "per instruction set", with the generic form as the scalar build's branch.
//
// Pixels are premultiplied ARGB words: in 16-bit lanes a pixel is four lanes, blue
// first. Bilinear weights have 7 bits, so every product fits 16-bit lanes.

#define VOYAGE_ISA_SCALAR 0
#define VOYAGE_ISA_SSE2 1
#define VOYAGE_ISA_AVX2 2
#define VOYAGE_ISA_NEON 3

namespace eng::kernels::VOYAGE_KERNEL_NS {
namespace {

// ---- Lanes ----

constexpr int kBytes = VOYAGE_VECTOR_BYTES;
// Pixels in one vector of 16-bit channels: the group the kernels work on.
constexpr int kGroup = kBytes / 8;

typedef uint16_t U16 __attribute__((vector_size(kBytes)));
typedef int16_t I16 __attribute__((vector_size(kBytes)));
typedef int32_t I32W __attribute__((vector_size(kBytes * 2)));  // one lane per 16-bit lane
typedef uint32_t Px __attribute__((vector_size(kBytes / 2)));   // a group of pixels
typedef uint8_t PxBytes __attribute__((vector_size(kBytes / 2)));
typedef uint64_t Px64 __attribute__((vector_size(kBytes / 2)));
typedef uint8_t Half __attribute__((vector_size(16)));  // bytes of up to a group's pixels
typedef uint64_t Half64 __attribute__((vector_size(16)));
typedef uint64_t U16As64 __attribute__((vector_size(kBytes)));
typedef int32_t I4 __attribute__((vector_size(16)));  // four pixels' coordinates
typedef uint32_t U4 __attribute__((vector_size(16)));
typedef uint16_t W8 __attribute__((vector_size(16)));  // four pixels' weights: x, then y

constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

#if VOYAGE_VECTOR_BYTES == 16
#define VOYAGE_LEFTS 0, 2
#define VOYAGE_RIGHTS 1, 3
#define VOYAGE_ALPHA 3, 3, 3, 3, 7, 7, 7, 7
#define VOYAGE_RED_BLUE 2, 1, 0, 3, 6, 5, 4, 7
#elif VOYAGE_VECTOR_BYTES == 32
#define VOYAGE_LEFTS 0, 4, 2, 6
#define VOYAGE_RIGHTS 1, 5, 3, 7
#define VOYAGE_ALPHA 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15
#define VOYAGE_RED_BLUE 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15
#else
#error "VOYAGE_VECTOR_BYTES must be 16 or 32"
#endif

// The first kGroup pixels' bytes of h in 16-bit lanes (per instruction set).
inline U16 widen(Half h) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return reinterpret_cast<U16>(_mm256_cvtepu8_epi16(reinterpret_cast<__m128i>(h)));
#else
    // Bytes beside zero bytes: the widening as one interleave.
    const Half zero = {};
    return reinterpret_cast<U16>(
        __builtin_shufflevector(h, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
#endif
}

// Lanes below 32768 to bytes, those over 255 as 255 (per instruction set).
inline Px narrow(U16 v) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2
    const __m128i x = reinterpret_cast<__m128i>(v);
    return reinterpret_cast<Px>(_mm_cvtsi128_si64(_mm_packus_epi16(x, x)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    const __m256i x =
        _mm256_packus_epi16(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(v));
    return reinterpret_cast<Px>(
        _mm256_castsi256_si128(_mm256_permute4x64_epi64(x, _MM_SHUFFLE(3, 1, 2, 0))));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    return reinterpret_cast<Px>(vqmovun_s16(reinterpret_cast<int16x8_t>(v)));
#else
    const I16 s = reinterpret_cast<I16>(v);
    return reinterpret_cast<Px>(
        __builtin_convertvector(reinterpret_cast<U16>(s < 255 ? s : 255), PxBytes));
#endif
}

// Each pixel's alpha lane in all four of its lanes.
inline U16 alphaOf(U16 v) {
    return __builtin_shufflevector(v, v, VOYAGE_ALPHA);
}

inline uint64_t load64(const uint32_t* p) {
    uint64_t v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// A group of pixels, in the low bytes of a Half.
// (Built as a vector, not by copying into a zeroed one: a narrow store and then
// a wide load of the same bytes stalls the load.)
inline Half loadPx(const uint32_t* p) {
#if VOYAGE_VECTOR_BYTES == 16
    const Half64 v = {load64(p), 0};
    return reinterpret_cast<Half>(v);
#else
    Half v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
#endif
}

// A group of pixels as a whole vector.
inline Px loadGroup(const uint32_t* p) {
    Px v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void storePx(uint32_t* p, Px v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// The first n (fewer than N, the buffer's size) pixels of a row's last few, to or from
// a step's buffer (a fixed loop: a library call would cost more than the pixels).
template <int N>
inline void copyFew(uint32_t* to, const uint32_t* from, int n) {
    for (int k = 0; k < N; ++k) {
        if (k < n) to[k] = from[k];
    }
}

// Rows of 16-bit lanes, a vector per group of columns, kept in plain arrays
// (standard allocators need not keep a wide vector type's alignment).
constexpr int kLanes = kGroup * 4;

// The texel pairs starting at p[0..kGroup) in 16-bit lanes, a pixel's pair to a
// 128-bit block: the even pixels' in `even`, the odd ones' in `odd` (so that
// splitting left and right texels stays inside the blocks).
inline void loadPairBytes(const uint32_t* const* p, ptrdiff_t offset, Half64& e, Half64& o) {
#if VOYAGE_VECTOR_BYTES == 16
    e = Half64{load64(p[0] + offset), 0};
    o = Half64{load64(p[1] + offset), 0};
#else
    e = Half64{load64(p[0] + offset), load64(p[2] + offset)};
    o = Half64{load64(p[1] + offset), load64(p[3] + offset)};
#endif
}

inline void loadPairs(const uint32_t* const* p, ptrdiff_t offset, U16& even, U16& odd) {
    Half64 e, o;
    loadPairBytes(p, offset, e, o);
    even = widen(reinterpret_cast<Half>(e));
    odd = widen(reinterpret_cast<Half>(o));
}

// Pairs of lanes (loadPairs' layout) to the left texels' lanes and the right
// ones', in pixel order.
inline void splitPairs(U16 even, U16 odd, U16& left, U16& right) {
    const U16As64 a = reinterpret_cast<U16As64>(even), b = reinterpret_cast<U16As64>(odd);
    left = reinterpret_cast<U16>(__builtin_shufflevector(a, b, VOYAGE_LEFTS));
    right = reinterpret_cast<U16>(__builtin_shufflevector(a, b, VOYAGE_RIGHTS));
}

// Every pixel of a group has these bits set; no pixel has any (per instruction set).
inline bool allBits(Px v, uint32_t bits) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return _mm_testc_si128(reinterpret_cast<__m128i>(v), _mm_set1_epi32(static_cast<int>(bits)));
#else
    const Px64 w = reinterpret_cast<Px64>(v);
    const uint64_t both = static_cast<uint64_t>(bits) << 32 | bits;
    uint64_t all = ~uint64_t{0};
    for (int i = 0; i < kGroup / 2; ++i) all &= w[i] & both;
    return all == both;
#endif
}

inline bool allZero(Px v) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return _mm_testz_si128(reinterpret_cast<__m128i>(v), reinterpret_cast<__m128i>(v));
#else
    const Px64 w = reinterpret_cast<Px64>(v);
    uint64_t any = 0;
    for (int i = 0; i < kGroup / 2; ++i) any |= w[i];
    return any == 0;
#endif
}

// All 16 bytes zero (per instruction set).
inline bool allZero(Half64 v) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return _mm_testz_si128(reinterpret_cast<__m128i>(v), reinterpret_cast<__m128i>(v));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2
    return _mm_movemask_epi8(_mm_cmpeq_epi8(reinterpret_cast<__m128i>(v), _mm_setzero_si128())) ==
           0xffff;
#else
    return (v[0] | v[1]) == 0;
#endif
}

// ---- More steps per instruction set ----

// floor(d * w / 128) for -64 <= w < 64: the high half of d times w << 9.
inline I16 mulWeight(I16 d, int w) {
#if VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR
    const int16_t f = static_cast<int16_t>(w * 512);
#endif
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2
    return reinterpret_cast<I16>(_mm_mulhi_epi16(reinterpret_cast<__m128i>(d), _mm_set1_epi16(f)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return reinterpret_cast<I16>(
        _mm256_mulhi_epi16(reinterpret_cast<__m256i>(d), _mm256_set1_epi16(f)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    // The doubling high multiply by w << 8: (2 * d * (w << 8)) >> 16, never saturating
    // as the factor is over -32768.
    return vqdmulhq_s16(d, vdupq_n_s16(static_cast<int16_t>(f / 2)));
#else
    return __builtin_convertvector((__builtin_convertvector(d, I32W) * w) >> kWeightBits, I16);
#endif
}

// Bilinear weights as mixWeighted takes them in lanes: shifted up where the
// processor has a rounding high multiply (per instruction set).
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2 || VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
constexpr int kWeightLaneShift = 8;
#else
constexpr int kWeightLaneShift = 0;
#endif

// (a * (128 - w) + b * w + 64) >> 7 for bytes a, b and 0 <= w < 128 (lanes of w
// shifted by kWeightLaneShift), as a + floor(((b - a) * w + 64) / 128): one rounding
// high multiply of the difference where there is one.
inline U16 mixWeighted(U16 a, U16 b, U16 w) {
    const I16 d = reinterpret_cast<I16>(b - a);
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    // (d * (w << 8) + 2^14) >> 15
    const I16 m = reinterpret_cast<I16>(
        _mm256_mulhrs_epi16(reinterpret_cast<__m256i>(d), reinterpret_cast<__m256i>(w)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    // (2 * d * (w << 8) + 2^15) >> 16
    const I16 m = vqrdmulhq_s16(d, reinterpret_cast<I16>(w));
#else
    // |d * w| < 2^15: the product and the rounding fit the lanes.
    const I16 m = (d * reinterpret_cast<I16>(w) + kWeightOne / 2) >> kWeightBits;
#endif
    return a + reinterpret_cast<U16>(m);
}

// Four pixels' bilinear weights (x in lanes 0..3, y in 4..7, shifted up by
// kWeightLaneShift as mixWeighted takes them) and indices y * stride + x * across
// from their 16.16 coordinates, each inside the source (below 2^14), stride below
// 2^15 and across 1 or 2.
inline void weightsAndIndex(U4 u, U4 v, int stride, int across, W8& w, I4& index) {
    constexpr int kDown = 16 - kWeightBits - kWeightLaneShift;
    constexpr int kMask = (kWeightOne - 1) << kWeightLaneShift;
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2 || VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    const __m128i U = reinterpret_cast<__m128i>(u), V = reinterpret_cast<__m128i>(v);
    const __m128i mask = _mm_set1_epi32(kMask);
    w = reinterpret_cast<W8>(_mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(U, kDown), mask),
                                             _mm_and_si128(_mm_srli_epi32(V, kDown), mask)));
    // y * stride + x in one multiply-add of 16-bit pairs.
    const __m128i xy = _mm_or_si128(
        _mm_srli_epi32(U, 16), _mm_and_si128(V, _mm_set1_epi32(static_cast<int>(0xffff0000u))));
    index = reinterpret_cast<I4>(_mm_madd_epi16(xy, _mm_set1_epi32(stride << 16 | across)));
#else
    const I4 fx = reinterpret_cast<I4>(u >> kDown) & kMask;
    const I4 fy = reinterpret_cast<I4>(v >> kDown) & kMask;
    w = __builtin_shufflevector(reinterpret_cast<W8>(fx), reinterpret_cast<W8>(fy), 0, 2, 4, 6, 8,
                                10, 12, 14);
    index = reinterpret_cast<I4>(v >> 16) * stride + reinterpret_cast<I4>(u >> 16) * across;
#endif
}

// Two groups' lanes, each below 32768, to bytes (those over 255 as 255): two groups
// of pixels in order.
typedef uint32_t PxTwo __attribute__((vector_size(kBytes)));
inline PxTwo narrowTwo(U16 a, U16 b) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2
    return reinterpret_cast<PxTwo>(
        _mm_packus_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return reinterpret_cast<PxTwo>(_mm256_permute4x64_epi64(
        _mm256_packus_epi16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)),
        _MM_SHUFFLE(3, 1, 2, 0)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    return reinterpret_cast<PxTwo>(vcombine_u8(vqmovun_s16(reinterpret_cast<int16x8_t>(a)),
                                               vqmovun_s16(reinterpret_cast<int16x8_t>(b))));
#else
    const Px low = narrow(a), high = narrow(b);
    PxTwo both;
    __builtin_memcpy(&both, &low, sizeof low);
    __builtin_memcpy(reinterpret_cast<char*>(&both) + sizeof low, &high, sizeof high);
    return both;
#endif
}

// ---- One pixel at a time: the edges of every build, and all of the scalar one ----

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

inline uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xff;
}

inline uint32_t sampleOne(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int fx, int fy,
                          const QuadColor& c) {
    const uint32_t mul[4] = {c.b, c.g, c.r, c.a};
    const uint32_t half = kWeightOne / 2;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int sh = i * 8;
        uint32_t left =
            (channel(tl, sh) * (kWeightOne - fy) + channel(bl, sh) * fy + half) >> kWeightBits;
        uint32_t right =
            (channel(tr, sh) * (kWeightOne - fy) + channel(br, sh) * fy + half) >> kWeightBits;
        uint32_t v = (left * (kWeightOne - fx) + right * fx + half) >> kWeightBits;
        v = (v * mul[i] + 128) >> 8;
        out |= (v > 255 ? 255 : v) << sh;
    }
    return out;
}

inline void overOne(uint32_t* d, uint32_t src) {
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

// ---- The quad blit ----

// The x range [lo, hi) of a row narrowed to where base + k * x stays inside
// (low, high).
inline void narrowSpan(double base, double k, double low, double high, double& lo, double& hi) {
    if (__builtin_fabs(k) < 1e-12) {
        if (base <= low || base >= high) hi = lo - 1;
        return;
    }
    double a = (low - base) / k, b = (high - base) / k;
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

// The same two steps on one pixel in the low lanes of a 128-bit vector, for the
// vector builds.
typedef uint16_t L8 __attribute__((vector_size(16)));

inline L8 widenOne(uint32_t p) {
    const Half zero = {};
    const U4 word = {p, 0, 0, 0};
    const Half h = reinterpret_cast<Half>(word);
    return reinterpret_cast<L8>(
        __builtin_shufflevector(h, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

inline uint32_t narrowOne(L8 v) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2 || VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return static_cast<uint32_t>(_mm_cvtsi128_si32(
        _mm_packus_epi16(reinterpret_cast<__m128i>(v), reinterpret_cast<__m128i>(v))));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    return vget_lane_u32(vreinterpret_u32_u8(vqmovun_s16(reinterpret_cast<int16x8_t>(v))), 0);
#else
    uint32_t p = 0;
    for (int i = 0; i < 4; ++i) p |= static_cast<uint32_t>(v[i] > 255 ? 255 : v[i]) << (8 * i);
    return p;
#endif
}

inline uint32_t sampleLanes(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int fx, int fy,
                            L8 mul) {
    const uint16_t half = kWeightOne / 2;
    const uint16_t wx = static_cast<uint16_t>(fx), wy = static_cast<uint16_t>(fy);
    const uint16_t ux = static_cast<uint16_t>(kWeightOne - fx);
    const uint16_t uy = static_cast<uint16_t>(kWeightOne - fy);
    L8 left = (widenOne(tl) * uy + widenOne(bl) * wy + half) >> kWeightBits;
    L8 right = (widenOne(tr) * uy + widenOne(br) * wy + half) >> kWeightBits;
    L8 v = (left * ux + right * wx + half) >> kWeightBits;
    return narrowOne((v * mul + 128) >> 8);
}

inline void overLanes(uint32_t* d, uint32_t src) {
    if (src == 0) return;
    const uint16_t a = static_cast<uint16_t>(src >> 24);
    if (a == 255) {
        *d = src;
        return;
    }
    L8 x = widenOne(*d) * static_cast<uint16_t>(255 - a) + 128;
    x = ((x + (x >> 8)) >> 8) + widenOne(src);
    *d = narrowOne(x);
}

// One pixel anywhere: border samples read missing texels as the edge says. Built into
// the loops over the edges, where the source stays in registers between pixels.
__attribute__((always_inline)) inline void blitOne(uint32_t* d, const QuadSource& source, int64_t u,
                                                   int64_t v, const QuadColor& color, L8 mul,
                                                   QuadEdge edge) {
    int ui = static_cast<int>(u >> 16), vi = static_cast<int>(v >> 16);
    int fx = fraction(u), fy = fraction(v);
    uint32_t tl = texel(source, ui, vi, edge), tr = texel(source, ui + 1, vi, edge);
    uint32_t bl = texel(source, ui, vi + 1, edge), br = texel(source, ui + 1, vi + 1, edge);
    if ((tl | tr | bl | br) == 0) return;
    if constexpr (VOYAGE_KERNEL_ISA == VOYAGE_ISA_SCALAR) {
        overOne(d, sampleOne(tl, tr, bl, br, fx, fy, color));
    } else {
        overLanes(d, sampleLanes(tl, tr, bl, br, fx, fy, mul));
    }
}

// A group's samples s multiplied by the colour and laid over d: the same arithmetic
// as sampleOne's last step and overOne. `Plain`: every factor is 256, which keeps
// every sample (s * 256 + 128 >> 8 is s), so the multiply is left out.
template <bool Plain>
__attribute__((always_inline)) inline void layGroup(uint32_t* d, U16 s, U16 mul) {
    // At most 255 (the factors are at most 256): no saturation needed.
    if constexpr (!Plain) s = (s * mul + 128) >> 8;
    const Px src = narrow(s);
    // Inside a picture most groups are opaque: those replace what is there (the
    // branch is well predicted away from edges).
    if (allBits(src, 0xff000000u)) {
        storePx(d, src);
        return;
    }
    U16 x = widen(loadPx(d)) * (255 - alphaOf(s)) + 128;
    x = (x + (x >> 8)) >> 8;
    storePx(d, narrow(x + s));
}

// The horizontal weights of group g of four pixels spread over each pixel's lanes.
template <int g>
inline U16 spreadX(W8 w) {
#if VOYAGE_VECTOR_BYTES == 32
    // Straight from their 16-bit lanes: one copy of the weights to both halves, then
    // a byte shuffle in each.
    return __builtin_shufflevector(w, w, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
#else
    // Each weight twice, as one 32-bit lane, then those lanes spread (fewer
    // shuffles than 16-bit lanes take in 128-bit vectors).
    typedef uint32_t D4 __attribute__((vector_size(16)));
    const D4 dx = reinterpret_cast<D4>(__builtin_shufflevector(w, w, 0, 0, 1, 1, 2, 2, 3, 3));
    return reinterpret_cast<U16>(
        __builtin_shufflevector(dx, dx, 2 * g, 2 * g, 2 * g + 1, 2 * g + 1));
#endif
}

// The vertical mixes of group g from its top and bottom texel pairs (loadPairBytes),
// in loadPairs' layout: the vertical weights spread over each pixel's pair of texels.
template <int g>
inline void mixRows(Half64 te, Half64 to, Half64 be, Half64 bo, W8 w, U16& even, U16& odd) {
#if VOYAGE_VECTOR_BYTES == 32
    const U16 wyEven =
        __builtin_shufflevector(w, w, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6);
    const U16 wyOdd = __builtin_shufflevector(w, w, 5, 5, 5, 5, 5, 5, 5, 5, 7, 7, 7, 7, 7, 7, 7, 7);
#else
    typedef uint32_t D4 __attribute__((vector_size(16)));
    const D4 dy = reinterpret_cast<D4>(__builtin_shufflevector(w, w, 4, 4, 5, 5, 6, 6, 7, 7));
    const U16 wyEven =
        reinterpret_cast<U16>(__builtin_shufflevector(dy, dy, 2 * g, 2 * g, 2 * g, 2 * g));
    const U16 wyOdd = reinterpret_cast<U16>(
        __builtin_shufflevector(dy, dy, 2 * g + 1, 2 * g + 1, 2 * g + 1, 2 * g + 1));
#endif
    even =
        mixWeighted(widen(reinterpret_cast<Half>(te)), widen(reinterpret_cast<Half>(be)), wyEven);
    odd = mixWeighted(widen(reinterpret_cast<Half>(to)), widen(reinterpret_cast<Half>(bo)), wyOdd);
}

// Builds that read turned pictures from their pairs (pairTexels): those with a
// multiply-add of bytes that makes a sample's vertical mixes from one load.
constexpr bool kReadsPairs =
    VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2 || VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON;

// The vertical weights as mixPairs takes them, from weightsAndIndex's lanes (per
// instruction set). On AVX2 the bytes (w - 128, -w) from the lanes' w << 8: the texels
// are the multiply-add's unsigned operand, so its sum comes negated.
template <typename W>
inline W pairWeights(W w) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return (w >> 8) + 128 - w;
#else
    return w;
#endif
}

// The vertical mixes (a * (128 - w) + b * w + 64) >> 7 of the samples of group g
// whose pairs start at p[...], in loadPairs' layout, from the bytes of each sample's
// two pairs and w, pairWeights' lanes: false, with nothing made, when all of them are
// clear (per instruction set).
template <int g>
__attribute__((always_inline)) inline bool mixPairs(const uint32_t* const* p, W8 w, U16& even,
                                                    U16& odd) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    const __m256i e = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p[2]),
                                          reinterpret_cast<const __m128i*>(p[0]));
    const __m256i o = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p[3]),
                                          reinterpret_cast<const __m128i*>(p[1]));
    const __m256i any = _mm256_or_si256(e, o);
    if (_mm256_testz_si256(any, any)) return false;
    // The sums -(t * (128 - w) + b * w) lie in [-32640, 0]: a rounding high multiply
    // by -256 gives them back divided by 128, rounded.
    const U16 wyEven =
        __builtin_shufflevector(w, w, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6);
    const U16 wyOdd = __builtin_shufflevector(w, w, 5, 5, 5, 5, 5, 5, 5, 5, 7, 7, 7, 7, 7, 7, 7, 7);
    const __m256i down = _mm256_set1_epi16(-256);
    even = reinterpret_cast<U16>(
        _mm256_mulhrs_epi16(_mm256_maddubs_epi16(e, reinterpret_cast<__m256i>(wyEven)), down));
    odd = reinterpret_cast<U16>(
        _mm256_mulhrs_epi16(_mm256_maddubs_epi16(o, reinterpret_cast<__m256i>(wyOdd)), down));
    return true;
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    // One interleaved load parts a sample's top texels from its bottom ones.
    const uint8x8x2_t e = vld2_u8(reinterpret_cast<const uint8_t*>(p[2 * g]));
    const uint8x8x2_t o = vld2_u8(reinterpret_cast<const uint8_t*>(p[2 * g + 1]));
    const uint8x8_t any = vorr_u8(vorr_u8(e.val[0], e.val[1]), vorr_u8(o.val[0], o.val[1]));
    if (vget_lane_u64(vreinterpret_u64_u8(any), 0) == 0) return false;
    // The lanes' w << 8: pixel k's w is byte 2 * k + 1 of the upper half.
    const uint8x8_t wy = vget_high_u8(vreinterpretq_u8_u16(w));
    const uint8x8_t uy = vsub_u8(vdup_n_u8(kWeightOne), wy);
    even = vrshrq_n_u16(vmlal_u8(vmull_u8(e.val[0], vdup_lane_u8(uy, 4 * g + 1)), e.val[1],
                                 vdup_lane_u8(wy, 4 * g + 1)),
                        kWeightBits);
    odd = vrshrq_n_u16(vmlal_u8(vmull_u8(o.val[0], vdup_lane_u8(uy, 4 * g + 3)), o.val[1],
                                vdup_lane_u8(wy, 4 * g + 3)),
                       kWeightBits);
    return true;
#else
    // Not read by these builds (kReadsPairs); the same sums in plain lanes.
    static_assert(kGroup == 2);
    Half e, o;
    __builtin_memcpy(&e, p[2 * g], sizeof e);
    __builtin_memcpy(&o, p[2 * g + 1], sizeof o);
    if (allZero(reinterpret_cast<Half64>(e | o))) return false;
    const Half zero = {};
    auto mix = [&](Half h, uint16_t f) -> U16 {
        const U16 t = reinterpret_cast<U16>(__builtin_shufflevector(
            h, zero, 0, 16, 2, 16, 4, 16, 6, 16, 8, 16, 10, 16, 12, 16, 14, 16));
        const U16 b = reinterpret_cast<U16>(__builtin_shufflevector(
            h, zero, 1, 16, 3, 16, 5, 16, 7, 16, 9, 16, 11, 16, 13, 16, 15, 16));
        const uint16_t up = static_cast<uint16_t>(kWeightOne - f), half = kWeightOne / 2;
        return (t * up + b * f + half) >> kWeightBits;
    };
    even = mix(e, static_cast<uint16_t>(w[4 + 2 * g] >> kWeightLaneShift));
    odd = mix(o, static_cast<uint16_t>(w[5 + 2 * g] >> kWeightLaneShift));
    return true;
#endif
}

// kGroup neighbouring pixels starting with pixel g * kGroup of four, whose samples
// lie fully inside the source: the same arithmetic as sampleOne and overOne. p[k] is
// pixel k's top left texel, or with `Paired` its first pair (and wp pairWeights(w)).
template <int g, bool Plain, bool Paired>
__attribute__((always_inline)) inline void blitGroup(uint32_t* d, const uint32_t* const* p,
                                                     ptrdiff_t stride, W8 w, W8 wp, U16 mul) {
    U16 even, odd;
    if constexpr (Paired) {
        if (!mixPairs<g>(p, wp, even, odd)) return;
    } else {
        Half64 te, to, be, bo;
        loadPairBytes(p + g * kGroup, 0, te, to);
        loadPairBytes(p + g * kGroup, stride, be, bo);
        // Every texel clear (around a picture, and its clear corners): nothing to lay.
        if (allZero(te | to | be | bo)) return;
        mixRows<g>(te, to, be, bo, w, even, odd);
    }
    U16 left, right;
    splitPairs(even, odd, left, right);
    layGroup<Plain>(d, mixWeighted(left, right, spreadX<g>(w)), mul);
}

// Four neighbouring pixels whose samples lie fully inside the source, at 16.16
// coordinates U, V; `below` is the step from a sample's top texels to its bottom ones.
// With `Paired`, texels are pairs (two words each, stride in words) and U, V count
// from the clear border.
template <bool Plain, bool Paired>
__attribute__((always_inline)) inline void blitFour(uint32_t* d, const uint32_t* texels, int stride,
                                                    ptrdiff_t below, U4 U, U4 V, U16 mul) {
    W8 w;
    I4 index;
    weightsAndIndex(U, V, stride, Paired ? 2 : 1, w, index);
    // Indices inside the source are never negative: as unsigned words they widen to
    // addresses without a sign extension.
    const U4 at = reinterpret_cast<U4>(index);
    const uint32_t* const p[4] = {texels + at[0], texels + at[1], texels + at[2], texels + at[3]};
    const W8 wp = Paired ? pairWeights(w) : w;
    blitGroup<0, Plain, Paired>(d, p, below, w, wp, mul);
    if constexpr (kGroup == 2) blitGroup<1, Plain, Paired>(d + 2, p, below, w, wp, mul);
}

#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
// Eight pixels at a time (per instruction set: AVX2 only, where a group is four): two
// groups' coordinates, weights and indices worked out in one vector each.
typedef uint32_t U8 __attribute__((vector_size(32)));
typedef uint16_t W16 __attribute__((vector_size(32)));

// weightsAndIndex for eight pixels: the weights of pixels 0..3 in lanes 0..7 (x, then
// y) and those of pixels 4..7 in lanes 8..15.
inline void weightsAndIndexEight(U8 u, U8 v, int stride, int across, W16& w, U8& index) {
    constexpr int kDown = 16 - kWeightBits - kWeightLaneShift;
    const __m256i U = reinterpret_cast<__m256i>(u), V = reinterpret_cast<__m256i>(v);
    const __m256i mask = _mm256_set1_epi32((kWeightOne - 1) << kWeightLaneShift);
    w = reinterpret_cast<W16>(
        _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(U, kDown), mask),
                           _mm256_and_si256(_mm256_srli_epi32(V, kDown), mask)));
    const __m256i xy =
        _mm256_or_si256(_mm256_srli_epi32(U, 16),
                        _mm256_and_si256(V, _mm256_set1_epi32(static_cast<int>(0xffff0000u))));
    index = reinterpret_cast<U8>(_mm256_madd_epi16(xy, _mm256_set1_epi32(stride << 16 | across)));
}

template <bool Plain, bool Paired>
__attribute__((always_inline)) inline void blitEight(uint32_t* d, const uint32_t* texels,
                                                     int stride, ptrdiff_t below, U8 U, U8 V,
                                                     U16 mul) {
    W16 w;
    U8 at;
    weightsAndIndexEight(U, V, stride, Paired ? 2 : 1, w, at);
    const uint32_t* const p[8] = {texels + at[0], texels + at[1], texels + at[2], texels + at[3],
                                  texels + at[4], texels + at[5], texels + at[6], texels + at[7]};
    const W16 wp = Paired ? pairWeights(w) : w;
    blitGroup<0, Plain, Paired>(d, p, below, __builtin_shufflevector(w, w, 0, 1, 2, 3, 4, 5, 6, 7),
                                __builtin_shufflevector(wp, wp, 0, 1, 2, 3, 4, 5, 6, 7), mul);
    blitGroup<0, Plain, Paired>(d + 4, p + 4, below,
                                __builtin_shufflevector(w, w, 8, 9, 10, 11, 12, 13, 14, 15),
                                __builtin_shufflevector(wp, wp, 8, 9, 10, 11, 12, 13, 14, 15), mul);
}
#endif

// The steps k of [lo, hi) where 0 <= p + dp * k < limit, and for the other axis
// where `both` says so: a sample whose texels all lie inside on those axes. One
// interval, found by walking in from both ends: the steps walked over are the ones
// drawn one at a time anyway.
inline void insideSteps(int64_t pu, int64_t du, int64_t limitU, bool both, int64_t pv, int64_t dv,
                        int64_t limitV, int& lo, int& hi) {
    auto inside = [&](int k) {
        const int64_t u = pu + k * du, v = pv + k * dv;
        return u >= 0 && u < limitU && (!both || (v >= 0 && v < limitV));
    };
    while (lo < hi && !inside(lo)) ++lo;
    while (hi > lo && !inside(hi - 1)) --hi;
}

// A pixel's 16.16 step across a row, in the lanes of four (and eight) pixels.
struct RowSteps {
    int64_t du, dv;
    U4 laneU, laneV;
    uint32_t stepU, stepV;
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    U8 laneU8, laneV8;
#endif
    RowSteps(int64_t du_, int64_t dv_) : du(du_), dv(dv_) {
        // 16.16 coordinates wrap in 32-bit lanes; only lanes found inside are used.
        laneU = U4{0, static_cast<uint32_t>(du), static_cast<uint32_t>(2 * du),
                   static_cast<uint32_t>(3 * du)};
        laneV = U4{0, static_cast<uint32_t>(dv), static_cast<uint32_t>(2 * dv),
                   static_cast<uint32_t>(3 * dv)};
        stepU = static_cast<uint32_t>(4 * du);
        stepV = static_cast<uint32_t>(4 * dv);
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
        laneU8 = __builtin_shufflevector(laneU, laneU + stepU, 0, 1, 2, 3, 4, 5, 6, 7);
        laneV8 = __builtin_shufflevector(laneV, laneV + stepV, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
    }
};

// The pixels [k, inHi) of a row starting at row, whose samples lie inside texels
// (pixel 0 at 16.16 coordinates u, v): blitFour's at a time.
template <bool Paired>
__attribute__((always_inline)) inline void blitInside(uint32_t* row, const uint32_t* texels,
                                                      int stride, ptrdiff_t below, int64_t u,
                                                      int64_t v, const RowSteps& st, int k,
                                                      int inHi, bool plain, U16 mul) {
    const int64_t du = st.du, dv = st.dv;
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    if (k + 8 <= inHi) {
        U8 U8s = static_cast<uint32_t>(u + k * du) + st.laneU8;
        U8 V8s = static_cast<uint32_t>(v + k * dv) + st.laneV8;
        if (plain) {
            for (; k + 8 <= inHi; k += 8, U8s += 2 * st.stepU, V8s += 2 * st.stepV)
                blitEight<true, Paired>(row + k, texels, stride, below, U8s, V8s, mul);
        } else {
            for (; k + 8 <= inHi; k += 8, U8s += 2 * st.stepU, V8s += 2 * st.stepV)
                blitEight<false, Paired>(row + k, texels, stride, below, U8s, V8s, mul);
        }
    }
#endif
    U4 U = static_cast<uint32_t>(u + k * du) + st.laneU;
    U4 V = static_cast<uint32_t>(v + k * dv) + st.laneV;
    if (plain) {
        for (; k + 4 <= inHi; k += 4, U += st.stepU, V += st.stepV)
            blitFour<true, Paired>(row + k, texels, stride, below, U, V, mul);
    } else {
        for (; k + 4 <= inHi; k += 4, U += st.stepU, V += st.stepV)
            blitFour<false, Paired>(row + k, texels, stride, below, U, V, mul);
    }
    if (k < inHi) {
        // The last few: lanes past the interval repeat its last pixel, and only
        // the interval's pixels are written back.
        const int rest = inHi - k;
        const I4 lane = {0, imin(1, rest - 1), imin(2, rest - 1), imin(3, rest - 1)};
        const U4 steps = reinterpret_cast<U4>(lane);
        uint32_t tail[4] = {};
        copyFew<4>(tail, row + k, rest);
        blitFour<false, Paired>(
            tail, texels, stride, below,
            static_cast<uint32_t>(u + k * du) + steps * static_cast<uint32_t>(du),
            static_cast<uint32_t>(v + k * dv) + steps * static_cast<uint32_t>(dv), mul);
        copyFew<4>(row + k, tail, rest);
    }
}

constexpr bool kFourAtATime = VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR;

void blitQuad(const QuadTarget& target, const QuadSource& source, const Affine& m, int boxX,
              int boxY, int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge) {
    if (source.width <= 0 || source.height <= 0) return;
    x0 = imax(x0, 0);
    y0 = imax(y0, 0);
    x1 = imin(x1, target.width);
    y1 = imin(y1, target.height);
    if (x1 <= x0 || y1 <= y0) return;
    const double fixedOne = 65536.0;
    const int64_t du = __builtin_llround(m.a * fixedOne), dv = __builtin_llround(m.b * fixedOne);
    // Kept in locals: stores into the target must not make the compiler reload them.
    const uint32_t* const texels = source.pixels;
    const int stride = source.stride;

    const L8 mulOne = {color.b, color.g, color.r, color.a, 0, 0, 0, 0};
    U16 mul;
    for (int i = 0; i < kGroup * 4; i += 4) {
        mul[i] = color.b;
        mul[i + 1] = color.g;
        mul[i + 2] = color.r;
        mul[i + 3] = color.a;
    }
    const bool plain = color.r == 256 && color.g == 256 && color.b == 256 && color.a == 256;
    // Four at a time keeps coordinates in 32-bit lanes; larger sources and steep
    // steps go one pixel at a time.
    const bool fast4 = kFourAtATime && source.width < 16384 && source.height < 16384 &&
                       stride < 32768 && __builtin_llabs(du) < (1ll << 24) &&
                       __builtin_llabs(dv) < (1ll << 24);
    const RowSteps steps(du, dv);
    const int lastX = source.width - 1, lastY = source.height - 1;
    // Turned pictures from their pairs where the build reads them: the clear border
    // keeps every sample of a row inside them, so none needs the edge's rule. Their
    // coordinates count from the border, a texel up and left.
    const bool paired = kReadsPairs && fast4 && source.pairs && edge == QuadEdge::Transparent &&
                        source.width + 2 < 16384;
    const uint32_t* const pairs = reinterpret_cast<const uint32_t*>(source.pairs);
    const int pairStride = 2 * (source.width + 2);
    constexpr int64_t kTexelOne = 1 << 16;

    for (int y = y0; y < y1; ++y) {
        // Sample coordinates of this row's box pixel 0, texel centres at whole numbers.
        // Every pixel's coordinates are a whole multiple of the step from there, so
        // a pixel samples the same texels wherever the clip starts the row.
        const double cy = (y - boxY) + 0.5;
        const double u0 = m.a * 0.5 + m.c * cy + m.tx - 0.5;
        const double v0 = m.b * 0.5 + m.d * cy + m.ty - 0.5;
        double lo = x0 - boxX, hi = x1 - boxX;
        if (edge == QuadEdge::Transparent) {
            // Where one of the four texels a sample reads is inside the source:
            narrowSpan(u0, m.a, -1, source.width, lo, hi);
            narrowSpan(v0, m.b, -1, source.height, lo, hi);
            // And where a sample's texels may be non-clear: within a texel of the
            // bounds on each axis (two on the diagonals), with a texel more to spare
            // for the fixed-point walk.
            const TexelBounds& b = source.bounds;
            narrowSpan(u0, m.a, b.minX - 2, b.maxX + 2, lo, hi);
            narrowSpan(v0, m.b, b.minY - 2, b.maxY + 2, lo, hi);
            narrowSpan(u0 + v0, m.a + m.b, b.minSum - 3, b.maxSum + 3, lo, hi);
            narrowSpan(u0 - v0, m.a - m.b, b.minDiff - 3, b.maxDiff + 3, lo, hi);
        }
        const int xsBox = imax(x0 - boxX, static_cast<int>(__builtin_floor(lo)));
        const int xeBox = imin(x1 - boxX, static_cast<int>(__builtin_ceil(hi)) + 1);
        if (xeBox <= xsBox) continue;
        const int xe = xeBox + boxX;
        int x = xsBox + boxX;
        int64_t u = __builtin_llround(u0 * fixedOne) + du * xsBox;
        int64_t v = __builtin_llround(v0 * fixedOne) + dv * xsBox;
        uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.width;
        if (!fast4) {
            for (; x < xe; ++x, u += du, v += dv)
                blitOne(row + x, source, u, v, color, mulOne, edge);
            continue;
        }
        // The pixels k of the span whose four texels all lie inside; only the pixels
        // either side of them need the border's rule.
        const int n = xe - x;
        const bool clampedRows = edge == QuadEdge::Clamp && dv == 0;
        int inLo = 0, inHi = n;
        if (paired) {
            insideSteps(u + kTexelOne, du, static_cast<int64_t>(lastX + 2) << 16, true,
                        v + kTexelOne, dv, static_cast<int64_t>(lastY + 2) << 16, inLo, inHi);
        } else {
            insideSteps(u, du, static_cast<int64_t>(lastX) << 16, !clampedRows, v, dv,
                        static_cast<int64_t>(lastY) << 16, inLo, inHi);
        }
        int64_t vInside = v;
        ptrdiff_t below = stride;
        if (clampedRows) {
            // An upright row reads the same two source rows throughout; at the top
            // and bottom edges both are the edge row, as the clamp reads them.
            const int vi = static_cast<int>(v >> 16);
            const int top = imax(0, imin(vi, lastY)), bottom = imax(0, imin(vi + 1, lastY));
            vInside = static_cast<int64_t>(top) << 16 | (v & 0xffff);
            below = static_cast<ptrdiff_t>(bottom - top) * stride;
        }
        for (int k = 0; k < inLo; ++k)
            blitOne(row + x + k, source, u + k * du, v + k * dv, color, mulOne, edge);
        if (paired) {
            blitInside<true>(row + x, pairs, pairStride, 0, u + kTexelOne, vInside + kTexelOne,
                             steps, inLo, inHi, plain, mul);
        } else {
            blitInside<false>(row + x, texels, stride, below, u, vInside, steps, inLo, inHi, plain,
                              mul);
        }
        for (int k = inHi; k < n; ++k)
            blitOne(row + x + k, source, u + k * du, v + k * dv, color, mulOne, edge);
    }
}

// ---- The stretch ----
//
// Separable bilinear: each needed source row is blended across once into 16-bit
// lanes for every output column, then each output row is a blend of two such rows.
// Positions and weights follow pixman's fixed-point walk for a plain scale with pad
// repeat exactly.
//
// The blend across gives h = l * (128 - w) + r * w - 16384 for the left and right
// texels l, r of a column (at most 15 bits, held offset by 16384 so that it is the
// signed result of a multiply-add of unsigned weights and offset texels). The blend
// down gives v = h_top + floor((h_bottom - h_top) * w / 128), and the pixel is v / 128
// rounded down: at most the exact bilinear value rounded down, as pixman gives it,
// and at most a step under it.
//
// kRun output columns are made at a time, as the bytes of one vector of pixels.
// Their texels come from a window of consecutive source pixels where the scale
// allows it (per instruction set: a lane permute on AVX2, table lookups on NEON;
// the other builds read each texel on its own).

constexpr int kMostSide = 16384;
constexpr int kRun = 2 * kGroup;
// Texels in one window: the right texels are read from the window one pixel on.
constexpr int kWindow = 8;
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
constexpr int kWindowParts = 2;  // eight columns from one window, or four from each of two
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
constexpr int kWindowParts = 1;
#else
constexpr int kWindowParts = 0;  // read texel by texel
#endif

typedef uint8_t RunBytes __attribute__((vector_size(kBytes)));
typedef int8_t RunSigned __attribute__((vector_size(kBytes)));

// One run of columns: where its texels are and their weights, laid out as the
// build's blend across takes them.
struct Run {
    // The first texel of each window; base[0] < 0: each texel read on its own.
    int32_t base[2];
    // Per column: its left texel, from its window's base (on NEON as the indices of
    // its four bytes) or, read on its own, from the row's start.
    int32_t select[kRun];
    uint8_t weights[2][kBytes];
};

inline int weightOf(int32_t v) {
    return (v >> (16 - kWeightBits)) & (kWeightOne - 1);
}

// Where column k of a run has its channel c's weights (per instruction set): AVX2
// pairs (128 - w, w) in the order the byte interleave within 128-bit halves leaves
// the pixels (0, 1, 4, 5 in the first vector, 2, 3, 6, 7 in the second); NEON the
// 128 - w bytes, then the w ones, in pixel order; the others w in 16-bit lanes,
// pixels 0, 1 then 2, 3.
// (Each a column's four channels written at once: they lie side by side.)
inline void setWeight(Run& run, int k, int w) {
    const uint32_t u = static_cast<uint32_t>(w);
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2 || VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    const uint32_t rest = static_cast<uint32_t>(kWeightOne - w);
#endif
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    const uint64_t pairs = 0x0001000100010001ull * (u << 8 | rest);
    __builtin_memcpy(&run.weights[(k >> 1) & 1][(k >> 2) * 16 + (k & 1) * 8], &pairs, sizeof pairs);
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    const uint32_t rests = 0x01010101u * rest, weights = 0x01010101u * u;
    __builtin_memcpy(&run.weights[0][k * 4], &rests, sizeof rests);
    __builtin_memcpy(&run.weights[1][k * 4], &weights, sizeof weights);
#else
    const uint64_t lanes = 0x0001000100010001ull * u;
    __builtin_memcpy(&run.weights[k >> 1][(k & 1) * 8], &lanes, sizeof lanes);
#endif
}

// The runs of columns [x0, x1): a left texel (so that both stay inside the row) and
// the right texel's weight (0 or 128 where the border repeats) for each; columns
// past x1 repeat the last. `lefts`, when given, gets each column's left texel.
void planRuns(const StretchJob& job, std::vector<Run>& runs, std::vector<int32_t>* lefts) {
    const int count = (job.x1 - job.x0 + kRun - 1) / kRun;
    runs.resize(static_cast<size_t>(count));
    if (lefts) lefts->resize(static_cast<size_t>(count) * kRun);
    const int srcW = job.srcW;
    for (int i = 0; i < count; ++i) {
        Run& run = runs[static_cast<size_t>(i)];
        int left[kRun];
        for (int k = 0; k < kRun; ++k) {
            const int x = imin(job.x0 + i * kRun + k, job.x1 - 1);
            const int32_t v = job.walkX.start + job.walkX.step * x;
            int l = v >> 16;
            int w = weightOf(v);
            if (l < 0) {
                l = 0;
                w = 0;
            } else if (l >= srcW - 1) {
                l = srcW - 2;
                w = kWeightOne;
            }
            left[k] = l;
            if (lefts) (*lefts)[static_cast<size_t>(i * kRun + k)] = l;
            setWeight(run, k, w);
        }
        // Columns ascend, so a part's texels lie between its first and last left ones.
        run.base[0] = run.base[1] = -1;
        const int lastBase = srcW - 1 - kWindow;
        for (int parts = 1; parts <= kWindowParts && run.base[0] < 0 && lastBase >= 0; ++parts) {
            const int each = kRun / parts;
            bool fits = true;
            for (int p = 0; p < parts; ++p)
                fits &= left[p * each + each - 1] - left[p * each] < kWindow;
            if (!fits) continue;
            for (int p = 0; p < parts; ++p) {
                const int base = imin(left[p * each], lastBase);
                run.base[p] = base;
                for (int k = p * each; k < p * each + each; ++k) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
                    // The table lookup's indices: the texel's four bytes in the window.
                    run.select[k] = static_cast<int32_t>(
                        0x03020100u + 0x04040404u * static_cast<uint32_t>(left[k] - base));
#else
                    run.select[k] = left[k] - base;
#endif
                }
            }
        }
        if (run.base[0] < 0) {
            for (int k = 0; k < kRun; ++k) run.select[k] = left[k];
        }
    }
}

// The left and right texels of a run's columns (per instruction set).
inline void runTexels(const uint32_t* row, const Run& run, PxTwo& left, PxTwo& right) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    const __m256i select = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.select));
    if (run.base[0] < 0) {
        const int* texels = reinterpret_cast<const int*>(row);
        left = reinterpret_cast<PxTwo>(_mm256_i32gather_epi32(texels, select, 4));
        right = reinterpret_cast<PxTwo>(_mm256_i32gather_epi32(texels + 1, select, 4));
        return;
    }
    auto window = [&](int base, __m256i& l, __m256i& r) {
        const auto* at = reinterpret_cast<const __m256i*>(row + base);
        l = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(at), select);
        r = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 1)), select);
    };
    __m256i l, r;
    window(run.base[0], l, r);
    if (run.base[1] >= 0) {
        __m256i l2, r2;
        window(run.base[1], l2, r2);
        l = _mm256_blend_epi32(l, l2, 0xf0);
        r = _mm256_blend_epi32(r, r2, 0xf0);
    }
    left = reinterpret_cast<PxTwo>(l);
    right = reinterpret_cast<PxTwo>(r);
#else
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    if (run.base[0] >= 0) {
        const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(run.select));
        const auto* at = reinterpret_cast<const uint8_t*>(row + run.base[0]);
#if defined(__aarch64__)
        const uint8x16x2_t l = {{vld1q_u8(at), vld1q_u8(at + 16)}};
        const uint8x16x2_t r = {{vld1q_u8(at + 4), vld1q_u8(at + 20)}};
        left = reinterpret_cast<PxTwo>(vqtbl2q_u8(l, bytes));
        right = reinterpret_cast<PxTwo>(vqtbl2q_u8(r, bytes));
#else
        const uint8x8x4_t l = {{vld1_u8(at), vld1_u8(at + 8), vld1_u8(at + 16), vld1_u8(at + 24)}};
        const uint8x8x4_t r = {
            {vld1_u8(at + 4), vld1_u8(at + 12), vld1_u8(at + 20), vld1_u8(at + 28)}};
        left = reinterpret_cast<PxTwo>(
            vcombine_u8(vtbl4_u8(l, vget_low_u8(bytes)), vtbl4_u8(l, vget_high_u8(bytes))));
        right = reinterpret_cast<PxTwo>(
            vcombine_u8(vtbl4_u8(r, vget_low_u8(bytes)), vtbl4_u8(r, vget_high_u8(bytes))));
#endif
        return;
    }
#endif
    // Each column's pair of texels in one 64-bit read, then the lefts and rights gathered.
    typedef uint32_t Two __attribute__((vector_size(8)));
    typedef uint32_t Four __attribute__((vector_size(16)));
    for (int k = 0; k < kRun; k += 4) {
        Two p[4];
        for (int j = 0; j < 4; ++j) __builtin_memcpy(&p[j], row + run.select[k + j], sizeof p[j]);
        const Four a = __builtin_shufflevector(p[0], p[1], 0, 2, 1, 3);
        const Four b = __builtin_shufflevector(p[2], p[3], 0, 2, 1, 3);
        const Four l = __builtin_shufflevector(a, b, 0, 1, 4, 5);
        const Four r = __builtin_shufflevector(a, b, 2, 3, 6, 7);
        for (int j = 0; j < 4; ++j) {
            left[k + j] = l[j];
            right[k + j] = r[j];
        }
    }
#endif
}

// The bytes of pixels 0, 1 (low) and 2, 3 (high) of a 16-byte run in 16-bit lanes.
inline L8 widenLow(RunBytes b) {
    const RunBytes zero = {};
    return reinterpret_cast<L8>(
        __builtin_shufflevector(b, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
inline L8 widenHigh(RunBytes b) {
    const RunBytes zero = {};
    return reinterpret_cast<L8>(__builtin_shufflevector(b, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                        28, 13, 29, 14, 30, 15, 31));
}

// One source row blended across for every run, two vectors of lanes a run (per
// instruction set).
void blendAcross(const uint32_t* row, const Run* runs, int count, int16_t* out) {
    for (int i = 0; i < count; ++i, out += 2 * kLanes) {
        const Run& run = runs[i];
        PxTwo left, right;
        runTexels(row, run, left, right);
        I16 low, high;
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
        const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
        const __m256i l = _mm256_xor_si256(reinterpret_cast<__m256i>(left), flip);
        const __m256i r = _mm256_xor_si256(reinterpret_cast<__m256i>(right), flip);
        const auto* w = reinterpret_cast<const __m256i*>(run.weights);
        low = reinterpret_cast<I16>(
            _mm256_maddubs_epi16(_mm256_loadu_si256(w), _mm256_unpacklo_epi8(l, r)));
        high = reinterpret_cast<I16>(
            _mm256_maddubs_epi16(_mm256_loadu_si256(w + 1), _mm256_unpackhi_epi8(l, r)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
        const uint8x16_t l = reinterpret_cast<uint8x16_t>(left);
        const uint8x16_t r = reinterpret_cast<uint8x16_t>(right);
        const uint8x16_t a = vld1q_u8(run.weights[0]), b = vld1q_u8(run.weights[1]);
        const uint16x8_t offset = vdupq_n_u16(0xc000);  // -16384
        low = vreinterpretq_s16_u16(vmlal_u8(vmlal_u8(offset, vget_low_u8(l), vget_low_u8(a)),
                                             vget_low_u8(r), vget_low_u8(b)));
        high = vreinterpretq_s16_u16(vmlal_u8(vmlal_u8(offset, vget_high_u8(l), vget_high_u8(a)),
                                              vget_high_u8(r), vget_high_u8(b)));
#else
        const RunBytes l = reinterpret_cast<RunBytes>(left), r = reinterpret_cast<RunBytes>(right);
        L8 w0, w1;
        __builtin_memcpy(&w0, run.weights[0], sizeof w0);
        __builtin_memcpy(&w1, run.weights[1], sizeof w1);
        const uint16_t half = kWeightOne;
        auto blend = [&](L8 lo, L8 hi, L8 w) {
            return reinterpret_cast<I16>(((lo - half) << kWeightBits) + (hi - lo) * w);
        };
        low = blend(widenLow(l), widenLow(r), w0);
        high = blend(widenHigh(l), widenHigh(r), w1);
#endif
        __builtin_memcpy(out, &low, sizeof low);
        __builtin_memcpy(out + kLanes, &high, sizeof high);
    }
}

// Lanes in [-128, 127] to bytes, two groups in order (per instruction set).
inline RunSigned narrowSigned(I16 a, I16 b) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2
    return reinterpret_cast<RunSigned>(
        _mm_packs_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    // Within 128-bit halves, which puts the runs' columns back in order.
    return reinterpret_cast<RunSigned>(
        _mm256_packs_epi16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_NEON
    return vcombine_s8(vqmovn_s16(a), vqmovn_s16(b));
#else
    typedef int8_t Eight __attribute__((vector_size(kLanes)));
    const Eight low = __builtin_convertvector(a, Eight), high = __builtin_convertvector(b, Eight);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#endif
}

// A run's pixels from two blended rows, top + floor((bottom - top) * w / 128): for w
// of 64 and more, as bottom + floor((bottom - top) * (w - 128) / 128), so that the
// factor fits a signed 16-bit multiply.
template <bool FromBottom>
inline PxTwo blendDown(const int16_t* top, const int16_t* bottom, int w) {
    // (Each vector loaded on its own: one copy of both goes through the stack.)
    I16 a0, a1, b0, b1;
    __builtin_memcpy(&a0, top, sizeof a0);
    __builtin_memcpy(&a1, top + kLanes, sizeof a1);
    __builtin_memcpy(&b0, bottom, sizeof b0);
    __builtin_memcpy(&b1, bottom + kLanes, sizeof b1);
    const int f = FromBottom ? w - kWeightOne : w;
    const I16 low = ((FromBottom ? b0 : a0) + mulWeight(b0 - a0, f)) >> kWeightBits;
    const I16 high = ((FromBottom ? b1 : a1) + mulWeight(b1 - a1, f)) >> kWeightBits;
    const RunSigned flip = reinterpret_cast<RunSigned>(RunBytes{} + 0x80);
    return reinterpret_cast<PxTwo>(narrowSigned(low, high) ^ flip);
}

// A run's pixels laid where they belong: the stretch stores them, opaque or not.
struct StoreRun {
    static constexpr bool kLaysOpaque = false;
    inline void operator()(uint32_t* out, PxTwo px) const { __builtin_memcpy(out, &px, sizeof px); }
    inline void opaque(uint32_t* out, PxTwo px) const { __builtin_memcpy(out, &px, sizeof px); }
};

// Runs [from, to) of one output row, width pixels, each laid by `lay` (the last one,
// where the row ends inside it, through a copy written back in part); those of
// [opaqueFrom, opaqueTo), whole runs of opaque pixels, by lay.opaque.
template <bool FromBottom, typename Lay>
inline void blendRowDown(const int16_t* a, const int16_t* b, int w, int from, int opaqueFrom,
                         int opaqueTo, int to, int width, uint32_t* out, const Lay& lay) {
    int i = from, x = from * kRun;
    for (; i < opaqueFrom; ++i, x += kRun)
        lay(out + x, blendDown<FromBottom>(a + i * 2 * kLanes, b + i * 2 * kLanes, w));
    for (; i < opaqueTo; ++i, x += kRun)
        lay.opaque(out + x, blendDown<FromBottom>(a + i * 2 * kLanes, b + i * 2 * kLanes, w));
    for (; i < to && x + kRun <= width; ++i, x += kRun)
        lay(out + x, blendDown<FromBottom>(a + i * 2 * kLanes, b + i * 2 * kLanes, w));
    if (i < to) {
        uint32_t tail[kRun] = {};
        copyFew<kRun>(tail, out + x, width - x);
        lay(tail, blendDown<FromBottom>(a + i * 2 * kLanes, b + i * 2 * kLanes, w));
        copyFew<kRun>(out + x, tail, width - x);
    }
}

// Runs [from, to) of columns; empty where from == to.
struct RunSpan {
    int from = 0, to = 0;
};

inline RunSpan hull(RunSpan a, RunSpan b) {
    if (a.from == a.to) return b;
    if (b.from == b.to) return a;
    return {imin(a.from, b.from), imax(a.to, b.to)};
}

// What one job keeps while it runs, kept between jobs of this thread: the runs of
// columns and two blended rows, by source row; for a job that skips clear pixels,
// each column's left texel and, for each source row it reads, the runs of columns
// that read any pixel of that row that is not clear and the row's opaque texels.
struct StretchScratch {
    std::vector<Run> runs;
    std::vector<int16_t> rows[2];
    int rowOf[2] = {-1, -1};
    std::vector<int32_t> lefts;
    std::vector<int32_t> firstReading;
    std::vector<RunSpan> rowRuns;
    // Per source row read, its opaque texels (from, to) when the extents are given.
    std::vector<RunSpan> opaqueTexels;
    // The first source row read, and the texel firstReading starts at.
    int rowLo = 0, readLo = 0;
};

// The runs a source row is blended across for: all of them, or where clear pixels are
// skipped, those any output row pairing it with a neighbour lays.
inline RunSpan acrossRuns(const StretchScratch& s, int y) {
    if (s.rowRuns.empty()) return {0, static_cast<int>(s.runs.size())};
    const int k = y - s.rowLo, n = static_cast<int>(s.rowRuns.size());
    RunSpan span = s.rowRuns[static_cast<size_t>(k)];
    if (k > 0) span = hull(span, s.rowRuns[static_cast<size_t>(k - 1)]);
    if (k + 1 < n) span = hull(span, s.rowRuns[static_cast<size_t>(k + 1)]);
    return span;
}

const int16_t* blendedRow(StretchScratch& s, const StretchJob& job, int y) {
    for (int k = 0; k < 2; ++k) {
        if (s.rowOf[k] == y) return s.rows[k].data();
    }
    // Replace the one that is not the other row of this pair (the older, upper one).
    const int k = s.rowOf[0] < s.rowOf[1] ? 0 : 1;
    const RunSpan span = acrossRuns(s, y);
    blendAcross(job.src + static_cast<ptrdiff_t>(y) * job.srcStride, s.runs.data() + span.from,
                span.to - span.from, s.rows[k].data() + span.from * 2 * kLanes);
    s.rowOf[k] = y;
    return s.rows[k].data();
}

// Bit k set where p[k] of a group is not clear (no branch: the clear ends of rows
// vary from row to row).
inline uint32_t setPixels(const uint32_t* p) {
    uint32_t bits = 0;
    for (int k = 0; k < kGroup; ++k) bits |= static_cast<uint32_t>(p[k] != 0) << k;
    return bits;
}

// [first, last) narrowed to the pixels of p between its clear ends (first == last
// where all are clear).
inline void clearEndsOf(const uint32_t* p, int& first, int& last) {
    while (first + kGroup <= last && allZero(loadGroup(p + first))) first += kGroup;
    if (first + kGroup <= last) {
        first += __builtin_ctz(setPixels(p + first));
    } else {
        while (first < last && p[first] == 0) ++first;
    }
    while (last - kGroup >= first && allZero(loadGroup(p + last - kGroup))) last -= kGroup;
    if (last - kGroup >= first) {
        last -= __builtin_clz(setPixels(p + last - kGroup)) - (32 - kGroup);
    } else {
        while (last > first && p[last - 1] == 0) --last;
    }
}

// The run of opaque pixels of p[first, last) around the first whole group of them
// (from first on), as far as it goes either way; empty where no group is opaque.
inline void opaqueRunOf(const uint32_t* p, int first, int last, int& from, int& to) {
    from = first;
    while (from + kGroup <= last && !allBits(loadGroup(p + from), 0xff000000u)) from += kGroup;
    if (from + kGroup > last) {
        from = to = first;
        return;
    }
    to = from + kGroup;
    while (from > first && p[from - 1] >> 24 == 0xff) --from;
    while (to + kGroup <= last && allBits(loadGroup(p + to), 0xff000000u)) to += kGroup;
    while (to < last && p[to] >> 24 == 0xff) ++to;
}

void rowExtents(const uint32_t* pixels, int w, int h, ptrdiff_t stride, RowExtent* rows) {
    for (int y = 0; y < h; ++y) {
        const uint32_t* p = pixels + static_cast<ptrdiff_t>(y) * stride;
        int first = 0, last = w, from = 0, to = 0;
        clearEndsOf(p, first, last);
        opaqueRunOf(p, first, last, from, to);
        rows[y] = {first, last, from, to};
    }
}

// Where a job reads clear pixels only: for each source row of [rowLo, rowHi], the runs
// of columns whose texels are not all clear (a bilinear blend of clear texels is clear),
// from the job's row extents or found here; and with the extents, the row's run of
// opaque texels (a blend of opaque texels is opaque). A column reads its left texel
// and the one after it.
void planRows(const StretchJob& job, StretchScratch& s, int rowLo, int rowHi) {
    const int n = job.x1 - job.x0;
    const int32_t* lefts = s.lefts.data();
    // firstReading[t - lo]: the first column whose left texel is t or more, which (as
    // the left texels never fall) is the count of columns whose left texel is under t.
    const int lo = lefts[0] - 1, hi = lefts[n - 1] + 2;
    s.firstReading.assign(static_cast<size_t>(hi - lo + 1), 0);
    int32_t* reading = s.firstReading.data();
    for (int j = 0; j < n; ++j) ++reading[lefts[j] - lo + 1];
    for (int t = 1; t <= hi - lo; ++t) reading[t] += reading[t - 1];
    s.rowLo = rowLo;
    s.readLo = lo;
    s.rowRuns.resize(static_cast<size_t>(rowHi - rowLo + 1));
    s.opaqueTexels.resize(static_cast<size_t>(rowHi - rowLo + 1));
    for (int y = rowLo; y <= rowHi; ++y) {
        int first = lo + 1, last = hi;
        RunSpan& opaque = s.opaqueTexels[static_cast<size_t>(y - rowLo)];
        opaque = {};
        if (job.rows) {
            const RowExtent& e = job.rows[y];
            const int of = imax(first, imin(e.opaqueFirst, last));
            opaque = {of, imax(of, imin(e.opaqueLast, last))};
            first = imax(first, imin(e.first, last));
            last = imax(first, imin(e.last, last));
        } else {
            clearEndsOf(job.src + static_cast<ptrdiff_t>(y) * job.srcStride, first, last);
        }
        RunSpan& span = s.rowRuns[static_cast<size_t>(y - rowLo)];
        span = {};
        if (first == last) continue;
        // Columns whose left texel is in [first - 1, last): they read one of [first, last).
        const int c0 = s.firstReading[static_cast<size_t>(first - 1 - lo)];
        const int c1 = s.firstReading[static_cast<size_t>(last - lo)];
        if (c0 < c1) span = {c0 / kRun, (c1 + kRun - 1) / kRun};
    }
}

bool acceptsJob(const StretchJob& job) {
    if (job.srcW < 2 || job.srcH < 2 || job.dstW < 1 || job.dstH < 1) return false;
    if (imax(imax(job.srcW, job.srcH), imax(job.dstW, job.dstH)) > kMostSide) return false;
    if (job.srcStride < job.srcW || job.walkX.step <= 0 || job.walkY.step <= 0) return false;
    if (job.x0 < 0 || job.y0 < 0 || job.x1 > job.dstW || job.y1 > job.dstH) return false;
    if (job.x0 > job.x1 || job.y0 > job.y1) return false;
    // Every position stays inside 32 bits.
    auto walks = [](StretchWalk walk, int dst) {
        const int64_t last = walk.start + int64_t{walk.step} * dst;
        return walk.start > -(1 << 30) && walk.start < (1 << 30) && last < (int64_t{1} << 30);
    };
    return walks(job.walkX, job.dstW) && walks(job.walkY, job.dstH);
}

// The two source rows output row y blends and the bottom one's weight (0: the top
// row alone).
inline void rowsOf(const StretchJob& job, int y, int& top, int& bottom, int& w) {
    const int32_t v = job.walkY.start + job.walkY.step * y;
    w = weightOf(v);
    top = imax(0, imin(v >> 16, job.srcH - 1));
    bottom = imax(0, imin((v >> 16) + 1, job.srcH - 1));
    if (top == bottom) w = 0;
}

// The job's rows, each run laid by `lay`; with SkipClear only the runs that read
// pixels that are not clear (the others are clear: `lay` must leave what is there),
// and where `lay` has a way for opaque runs and the row extents tell, those that read
// only opaque pixels through lay.opaque, with no test of what they hold.
template <bool SkipClear, typename Lay>
bool stretchRows(const StretchJob& job, const Lay& lay) {
    if (!acceptsJob(job)) return false;
    if (job.x0 == job.x1 || job.y0 == job.y1) return true;

    static thread_local StretchScratch scratch;
    StretchScratch& s = scratch;
    planRuns(job, s.runs, SkipClear ? &s.lefts : nullptr);
    const size_t lanes = s.runs.size() * 2 * kLanes;
    for (int k = 0; k < 2; ++k) {
        if (s.rows[k].size() < lanes) s.rows[k].resize(lanes);
        s.rowOf[k] = -1;
    }
    s.rowRuns.clear();
    if constexpr (SkipClear) {
        int top, bottom, w;
        rowsOf(job, job.y0, top, bottom, w);
        const int rowLo = top;
        rowsOf(job, job.y1 - 1, top, bottom, w);
        planRows(job, s, rowLo, bottom);
    }
    const int count = static_cast<int>(s.runs.size());
    const int width = job.x1 - job.x0;
    for (int y = job.y0; y < job.y1; ++y) {
        int top, bottom, w;
        rowsOf(job, y, top, bottom, w);
        RunSpan span{0, count};
        int opaqueFrom = 0, opaqueTo = 0;
        if constexpr (SkipClear) {
            span = hull(s.rowRuns[static_cast<size_t>(top - s.rowLo)],
                        s.rowRuns[static_cast<size_t>(bottom - s.rowLo)]);
            if (span.from == span.to) continue;
            if constexpr (Lay::kLaysOpaque) {
                const RunSpan& ot = s.opaqueTexels[static_cast<size_t>(top - s.rowLo)];
                const RunSpan& ob = s.opaqueTexels[static_cast<size_t>(bottom - s.rowLo)];
                const int of = imax(ot.from, ob.from), ol = imin(ot.to, ob.to);
                if (ol - of >= 2) {
                    // Columns whose left texel is in [of, ol - 1): both texels opaque.
                    const int c0 = s.firstReading[static_cast<size_t>(of - s.readLo)];
                    const int c1 = s.firstReading[static_cast<size_t>(ol - 1 - s.readLo)];
                    opaqueFrom = imax(span.from, (c0 + kRun - 1) / kRun);
                    opaqueTo = imin(imin(span.to, c1 / kRun), width / kRun);
                }
            }
        }
        if (opaqueTo <= opaqueFrom) opaqueFrom = opaqueTo = span.from;
        const int16_t* a = blendedRow(s, job, top);
        const int16_t* b = w ? blendedRow(s, job, bottom) : a;
        uint32_t* out = job.dst + static_cast<ptrdiff_t>(y - job.y0) * job.dstStride;
        if (w >= kWeightOne / 2) {
            blendRowDown<true>(a, b, w, span.from, opaqueFrom, opaqueTo, span.to, width, out, lay);
        } else {
            blendRowDown<false>(a, b, w, span.from, opaqueFrom, opaqueTo, span.to, width, out, lay);
        }
    }
    return true;
}

bool stretch(const StretchJob& job) {
    return stretchRows<false>(job, StoreRun{});
}

// ---- Premultiply and fill ----

inline uint32_t premultiplyOne(uint32_t p) {
    const uint32_t a = p >> 24;
    uint32_t out = a << 24;
    for (int sh = 0; sh < 24; sh += 8) out |= ((channel(p, sh) * a + 127) / 255) << sh;
    return out;
}

// Straight pixels to premultiplied ones; with SwapRedBlue the input's bytes are r, g,
// b, a in memory (a decoded PNG row) and the output is the renderer's ARGB word.
template <bool SwapRedBlue>
void premultiplyPixelsOf(const uint32_t* in, uint32_t* out, size_t count) {
    size_t i = 0;
    if constexpr (VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR) {
        U16 alphaLanes = {};
        for (int k = 3; k < kGroup * 4; k += 4) alphaLanes[k] = 0xffff;
        for (; i + kGroup <= count; i += kGroup) {
            const U16 v = widen(loadPx(in + i));
            const U16 a = alphaOf(v);
            // x / 255 for x below 65280 as (x + 1 + (x >> 8)) >> 8, exactly.
            const U16 x = v * a + 127;
            const U16 q = (x + 1 + (x >> 8)) >> 8;
            U16 p = (q & ~alphaLanes) | (v & alphaLanes);
            if constexpr (SwapRedBlue) p = __builtin_shufflevector(p, p, VOYAGE_RED_BLUE);
            storePx(out + i, narrow(p));
        }
    }
    for (; i < count; ++i) {
        uint32_t p = in[i];
        if constexpr (SwapRedBlue) p = (p & 0xff00ff00u) | (p & 0xffu) << 16 | (p >> 16 & 0xffu);
        out[i] = premultiplyOne(p);
    }
}

void premultiply(const uint32_t* in, uint32_t* out, size_t count) {
    premultiplyPixelsOf<false>(in, out, count);
}

void premultiplyRgba(const uint32_t* in, uint32_t* out, size_t count) {
    premultiplyPixelsOf<true>(in, out, count);
}

void fill(uint32_t* pixels, size_t count, uint32_t value) {
    size_t i = 0;
    if constexpr (VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR) {
        Px v;
        for (int k = 0; k < kGroup; ++k) v[k] = value;
        for (; i + kGroup <= count; i += kGroup) storePx(pixels + i, v);
    }
    for (; i < count; ++i) pixels[i] = value;
}

// A tint's colour factors in a group's lanes, alpha's 256 (which keeps it).
inline U16 tintLanesOf(QuadColor color) {
    U16 mul;
    for (int i = 0; i < kGroup * 4; i += 4) {
        mul[i] = color.b;
        mul[i + 1] = color.g;
        mul[i + 2] = color.r;
        mul[i + 3] = 256;
    }
    return mul;
}

// At most 255 * 256 + 128: inside 16 bits, and at most 255 after the shift.
inline U16 tinted(U16 v, U16 mul) {
    return (v * mul + 128) >> 8;
}

// The colour channels of premultiplied pixels times factors 0..256 (256 keeps
// them), rounded as the quad blit's colour step: c * f + 128 >> 8. Alpha stays.
void tint(uint32_t* pixels, ptrdiff_t stride, int w, int h, QuadColor color) {
    for (int y = 0; y < h; ++y) {
        uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        int x = 0;
        if constexpr (VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR) {
            const U16 mul = tintLanesOf(color);
            for (; x + kGroup <= w; x += kGroup)
                storePx(row + x, narrow(tinted(widen(loadPx(row + x)), mul)));
        }
        for (; x < w; ++x) {
            const uint32_t p = row[x];
            row[x] = (p & 0xff000000u) | ((channel(p, 16) * color.r + 128) >> 8) << 16 |
                     ((channel(p, 8) * color.g + 128) >> 8) << 8 |
                     ((channel(p, 0) * color.b + 128) >> 8);
        }
    }
}

// ---- A colour through a mask (particles, text) ----

// c IN m per channel, rounded to nearest as (t + (t >> 8)) >> 8 with t = c * m + 128.
inline uint32_t inOne(uint32_t color, uint32_t m) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t t = channel(color, sh) * m + 128;
        out |= ((t + (t >> 8)) >> 8) << sh;
    }
    return out;
}

// kGroup mask bytes (the low bytes of `word`), each in its pixel's four lanes (per
// instruction set: SSE2 has no byte shuffle, so it widens and then spreads lanes).
inline U16 spreadMask(uint32_t word) {
    const U4 w4 = {word, 0, 0, 0};
    const Half h = reinterpret_cast<Half>(w4);  // byte 15 is zero
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2
    const U16 lanes = widen(h);
    return __builtin_shufflevector(lanes, lanes, 0, 0, 0, 0, 1, 1, 1, 1);
#elif VOYAGE_VECTOR_BYTES == 16
    typedef uint8_t LaneBytes __attribute__((vector_size(kBytes)));
    const LaneBytes b =
        __builtin_shufflevector(h, h, 0, 15, 0, 15, 0, 15, 0, 15, 1, 15, 1, 15, 1, 15, 1, 15);
    return reinterpret_cast<U16>(b);
#else
    typedef uint8_t LaneBytes __attribute__((vector_size(kBytes)));
    const LaneBytes b =
        __builtin_shufflevector(h, h, 0, 15, 0, 15, 0, 15, 0, 15, 1, 15, 1, 15, 1, 15, 1, 15, 2, 15,
                                2, 15, 2, 15, 2, 15, 3, 15, 3, 15, 3, 15, 3, 15);
    return reinterpret_cast<U16>(b);
#endif
}

// A group's mask bytes (the low bytes of `word`) in the colour over d, in lanes.
inline U16 maskLanes(const uint32_t* d, uint32_t word, U16 colorLanes) {
    const U16 t = colorLanes * spreadMask(word) + 128;
    const U16 s = (t + (t >> 8)) >> 8;
    U16 v = widen(loadPx(d)) * (255 - alphaOf(s)) + 128;
    v = (v + (v >> 8)) >> 8;
    return v + s;
}

inline void maskGroup(uint32_t* d, uint32_t word, U16 colorLanes) {
    storePx(d, narrow(maskLanes(d, word, colorLanes)));
}

void maskOver(uint32_t* dst, ptrdiff_t dstStride, const uint8_t* mask, ptrdiff_t maskStride, int w,
              int h, uint32_t color) {
    U16 colorLanes;
    for (int k = 0; k < kLanes; ++k)
        colorLanes[k] = static_cast<uint16_t>(channel(color, 8 * (k % 4)));
    for (int y = 0; y < h; ++y) {
        uint32_t* d = dst + y * dstStride;
        const uint8_t* m = mask + y * maskStride;
        int x = 0;
        if constexpr (VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR) {
            // Two groups a step, then one: a clear step (the corners of a particle's
            // box) left as it is.
            constexpr uint64_t kLow = (uint64_t{1} << (8 * kGroup)) - 1;
            for (; x + 2 * kGroup <= w; x += 2 * kGroup) {
                uint64_t both = 0;
                __builtin_memcpy(&both, m + x, 2 * kGroup);
                if (!both) continue;
                const PxTwo px =
                    narrowTwo(maskLanes(d + x, static_cast<uint32_t>(both & kLow), colorLanes),
                              maskLanes(d + x + kGroup, static_cast<uint32_t>(both >> (8 * kGroup)),
                                        colorLanes));
                __builtin_memcpy(d + x, &px, sizeof px);
            }
            for (; x + kGroup <= w; x += kGroup) {
                uint32_t word = 0;
                __builtin_memcpy(&word, m + x, kGroup);
                if (word) maskGroup(d + x, word, colorLanes);
            }
            // The last few as a group through a copy (a clear mask byte leaves a
            // pixel as it is), written back in part.
            const int rest = w - x;
            uint32_t word = 0;
            for (int k = 0; k < kGroup; ++k) {
                if (k < rest) word |= static_cast<uint32_t>(m[x + k]) << (8 * k);
            }
            if (word) {
                uint32_t tail[kGroup] = {};
                copyFew<kGroup>(tail, d + x, rest);
                maskGroup(tail, word, colorLanes);
                copyFew<kGroup>(d + x, tail, rest);
            }
            continue;
        }
        for (; x < w; ++x) {
            if (m[x]) overOne(d + x, inOne(color, m[x]));
        }
    }
}

// ---- A picture over the canvas (kept copies of sprites) ----

// s in lanes (faded by f first where Faded) over d.
template <bool Faded>
inline U16 overLanesOf(U16 v, Half dst, U16 f) {
    if constexpr (Faded) {
        const U16 t = v * f + 128;
        v = (t + (t >> 8)) >> 8;
    }
    U16 b = widen(dst) * (255 - alphaOf(v)) + 128;
    return ((b + (b >> 8)) >> 8) + v;
}

template <bool Faded>
inline U16 overGroup(Half src, Half dst, U16 f) {
    return overLanesOf<Faded>(widen(src), dst, f);
}

// Pixels [a, b) of a w-pixel row of s over d with no test of what they hold: two
// groups a step, a group, then one pixel at a time. On the vector builds the run is
// widened to whole groups inside the row (to the right where there is room): the
// caller leaves room only beside it where the pixels blend to what they hold.
template <bool Faded>
inline void overRun(uint32_t* d, const uint32_t* s, int a, int b, int w, uint32_t fade) {
    if (b <= a) return;
    int x = a;
    if constexpr (VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR) {
        const int whole = (b - a + kGroup - 1) / kGroup * kGroup;
        if (whole <= w) {
            x = imin(a, w - whole);
            b = x + whole;
        }
        U16 f;
        for (int k = 0; k < kLanes; ++k) f[k] = static_cast<uint16_t>(fade);
        for (; x + 2 * kGroup <= b; x += 2 * kGroup) {
            const PxTwo px =
                narrowTwo(overGroup<Faded>(loadPx(s + x), loadPx(d + x), f),
                          overGroup<Faded>(loadPx(s + x + kGroup), loadPx(d + x + kGroup), f));
            __builtin_memcpy(d + x, &px, sizeof px);
        }
        for (; x + kGroup <= b; x += kGroup)
            storePx(d + x, narrow(overGroup<Faded>(loadPx(s + x), loadPx(d + x), f)));
    }
    for (; x < b; ++x) overOne(d + x, Faded ? inOne(s[x], fade) : s[x]);
}

inline int clampTo(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void imageOver(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int w,
               int h, uint32_t fade, const RowExtent* rows, int rowX) {
    const bool faded = fade < 255;
    for (int y = 0; y < h; ++y) {
        uint32_t* d = dst + y * dstStride;
        const uint32_t* s = src + y * srcStride;
        int lo = 0, hi = w, opaqueLo = 0, opaqueHi = 0;
        if (rows) {
            const RowExtent& e = rows[y];
            lo = clampTo(e.first - rowX, 0, w);
            hi = clampTo(e.last - rowX, lo, w);
            opaqueLo = clampTo(e.opaqueFirst - rowX, lo, hi);
            opaqueHi = clampTo(e.opaqueLast - rowX, opaqueLo, hi);
        }
        // Over a clear pixel leaves what is there, and an opaque one unfaded replaces
        // it: outside [lo, hi) a run may blend, and inside a long opaque run either
        // edge's run may reach a group into it without meeting the other edge's.
        if (faded) {
            overRun<true>(d, s, lo, hi, w, fade);
            continue;
        }
        if (opaqueHi - opaqueLo < 2 * kGroup) {
            overRun<false>(d, s, lo, hi, w, fade);
            continue;
        }
        overRun<false>(d, s, lo, opaqueLo, w, fade);
        __builtin_memcpy(d + opaqueLo, s + opaqueLo,
                         static_cast<size_t>(opaqueHi - opaqueLo) * sizeof *d);
        overRun<false>(d, s, opaqueHi, hi, w, fade);
    }
}

// ---- A picture scaled over the canvas (upright sprites drawn without a kept copy) ----

// A run's pixels, each group of kGroup in the low bytes of a Half.
inline Half groupOf(PxTwo px, int g) {
    typedef uint64_t Run64 __attribute__((vector_size(kBytes)));
    const Run64 v = reinterpret_cast<Run64>(px);
#if VOYAGE_VECTOR_BYTES == 16
    return reinterpret_cast<Half>(Half64{v[g], 0});
#else
    return reinterpret_cast<Half>(Half64{v[2 * g], v[2 * g + 1]});
#endif
}

// Every pixel of a run has these bits set; none has any (per instruction set).
inline bool allBitsOfRun(PxTwo v, uint32_t bits) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return _mm256_testc_si256(reinterpret_cast<__m256i>(v),
                              _mm256_set1_epi32(static_cast<int>(bits)));
#elif VOYAGE_KERNEL_ISA == VOYAGE_ISA_SSE2
    const __m128i m = _mm_set1_epi32(static_cast<int>(bits));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(reinterpret_cast<__m128i>(v), m), m)) ==
           0xffff;
#else
    typedef uint64_t Run64 __attribute__((vector_size(kBytes)));
    const Run64 w = reinterpret_cast<Run64>(v);
    const uint64_t both = static_cast<uint64_t>(bits) << 32 | bits;
    uint64_t all = ~uint64_t{0};
    for (int i = 0; i < kBytes / 8; ++i) all &= w[i];
    return (all & both) == both;
#endif
}

inline bool noneOfRun(PxTwo v) {
#if VOYAGE_KERNEL_ISA == VOYAGE_ISA_AVX2
    return _mm256_testz_si256(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(v));
#else
    return allZero(reinterpret_cast<Half64>(v));
#endif
}

// A run of scaled pixels tinted (the colour factors in lanes), faded, and laid over
// the canvas as tint and imageOver would: a clear run leaves the canvas as it is and
// an opaque one unfaded replaces it.
template <bool Tinted, bool Faded>
struct OverRun {
    static constexpr bool kLaysOpaque = true;
    // The tint's factors, the fade and 255 less it in every lane.
    U16 mul, fade, underFade;
    // A run known to be opaque: copied, or faded, when its alpha is the fade's, over
    // the canvas (no test, no alpha taken from the pixels).
    inline void opaque(uint32_t* d, PxTwo px) const {
        if constexpr (Faded) {
            U16 low = widen(groupOf(px, 0)), high = widen(groupOf(px, 1));
            if constexpr (Tinted) {
                low = tinted(low, mul);
                high = tinted(high, mul);
            }
            const PxTwo out =
                narrowTwo(fadedOver(low, loadPx(d)), fadedOver(high, loadPx(d + kGroup)));
            __builtin_memcpy(d, &out, sizeof out);
            return;
        }
        if constexpr (Tinted) {
            px = narrowTwo(tinted(widen(groupOf(px, 0)), mul), tinted(widen(groupOf(px, 1)), mul));
        }
        __builtin_memcpy(d, &px, sizeof px);
    }
    // Opaque lanes faded over dst, as overLanesOf<true> gives them.
    inline U16 fadedOver(U16 v, Half dst) const {
        const U16 t = v * fade + 128;
        U16 b = widen(dst) * underFade + 128;
        return ((b + (b >> 8)) >> 8) + ((t + (t >> 8)) >> 8);
    }
    inline void operator()(uint32_t* d, PxTwo px) const {
        if (!Faded && allBitsOfRun(px, 0xff000000u)) {
            if constexpr (Tinted) {
                px = narrowTwo(tinted(widen(groupOf(px, 0)), mul),
                               tinted(widen(groupOf(px, 1)), mul));
            }
            __builtin_memcpy(d, &px, sizeof px);
            return;
        }
        if (noneOfRun(px)) return;
        U16 low = widen(groupOf(px, 0)), high = widen(groupOf(px, 1));
        if constexpr (Tinted) {
            low = tinted(low, mul);
            high = tinted(high, mul);
        }
        const PxTwo out = narrowTwo(overLanesOf<Faded>(low, loadPx(d), fade),
                                    overLanesOf<Faded>(high, loadPx(d + kGroup), fade));
        __builtin_memcpy(d, &out, sizeof out);
    }
};

template <bool Tinted, bool Faded>
bool stretchOverAs(const StretchJob& job, QuadColor color, uint32_t fade) {
    OverRun<Tinted, Faded> lay;
    lay.mul = tintLanesOf(color);
    for (int k = 0; k < kLanes; ++k) {
        lay.fade[k] = static_cast<uint16_t>(fade);
        lay.underFade[k] = static_cast<uint16_t>(255 - fade);
    }
    return stretchRows<true>(job, lay);
}

bool stretchOver(const StretchJob& job, QuadColor color, uint32_t fade) {
    const bool tintedRun = color.r != 256 || color.g != 256 || color.b != 256;
    const bool faded = fade < 255;
    if (tintedRun) {
        return faded ? stretchOverAs<true, true>(job, color, fade)
                     : stretchOverAs<true, false>(job, color, fade);
    }
    return faded ? stretchOverAs<false, true>(job, color, fade)
                 : stretchOverAs<false, false>(job, color, fade);
}

// ---- The PNG reader's passes ----

// Bytes of four pixels, added lane by lane (wrapping, as PNG's filters do).
typedef uint8_t B16 __attribute__((vector_size(16)));

// A value of type T (a vector, a word) from bytes anywhere, and back.
template <typename T>
inline T loadAs(const uint8_t* p) {
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void storeAs(uint8_t* p, T v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// Byte-wise a + b and floor((a + b) / 2) on four bytes at once.
inline uint32_t addBytes(uint32_t a, uint32_t b) {
    return ((a & 0x7f7f7f7fu) + (b & 0x7f7f7f7fu)) ^ ((a ^ b) & 0x80808080u);
}
inline uint32_t averageBytes(uint32_t a, uint32_t b) {
    return (a & b) + (((a ^ b) >> 1) & 0x7f7f7f7fu);
}

// The Paeth predictor of one pixel's four channels, in 16-bit lanes: a the left
// pixel, b the one above, c the one above left.
typedef int16_t S8 __attribute__((vector_size(16)));
inline S8 absLanes(S8 v) {
    const S8 sign = v >> 15;
    return (v ^ sign) - sign;
}
inline S8 paethPredict(S8 a, S8 b, S8 c) {
    const S8 pa = absLanes(b - c), pb = absLanes(a - c), pc = absLanes(a + b - c - c);
    const S8 takeA = (pa <= pb) & (pa <= pc);
    const S8 takeB = ~takeA & (pb <= pc);
    return (a & takeA) | (b & takeB) | (c & ~(takeA | takeB));
}

bool unfilterRow(int filter, uint8_t* row, const uint8_t* prev, size_t bytes, size_t bpp) {
    if (filter < 0 || filter > 4) return false;
    size_t i = 0;
    if constexpr (VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR) {
        if (filter == 2) {
            for (; i + 16 <= bytes; i += 16)
                storeAs(row + i, loadAs<B16>(row + i) + loadAs<B16>(prev + i));
        } else if (bpp == 4 && filter == 1) {
            // A running sum of pixels: within four, two shifted adds; then what came before.
            const B16 zero = {};
            B16 carry = {};
            for (; i + 16 <= bytes; i += 16) {
                B16 v = loadAs<B16>(row + i);
                v += __builtin_shufflevector(zero, v, 0, 1, 2, 3, 16, 17, 18, 19, 20, 21, 22, 23,
                                             24, 25, 26, 27);
                v += __builtin_shufflevector(zero, v, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20,
                                             21, 22, 23);
                v += carry;
                storeAs(row + i, v);
                carry = __builtin_shufflevector(v, v, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14,
                                                15, 12, 13, 14, 15);
            }
        } else if (bpp == 4 && filter == 3) {
            uint32_t left = 0;
            for (; i + 4 <= bytes; i += 4) {
                left = addBytes(loadAs<uint32_t>(row + i),
                                averageBytes(left, loadAs<uint32_t>(prev + i)));
                storeAs(row + i, left);
            }
        } else if (bpp == 4 && filter == 4) {
            // Each pixel depends on the one before: the left pixel stays in lanes, so
            // only the store narrows it.
            S8 left = {}, upLeft = {};
            for (; i + 4 <= bytes; i += 4) {
                const S8 up = reinterpret_cast<S8>(widenOne(loadAs<uint32_t>(prev + i)));
                const S8 cur = reinterpret_cast<S8>(widenOne(loadAs<uint32_t>(row + i)));
                left = (cur + paethPredict(left, up, upLeft)) & 0xff;
                storeAs(row + i, narrowOne(reinterpret_cast<L8>(left)));
                upLeft = up;
            }
        }
    }
    // One byte at a time: the scalar build, other layouts, and what is left of a row.
    switch (filter) {
        case 1:
            for (i = i < bpp ? bpp : i; i < bytes; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
            }
            break;
        case 2:
            for (; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            break;
        case 3:
            for (; i < bpp && i < bytes; ++i)
                row[i] = static_cast<uint8_t>(row[i] + (prev[i] >> 1));
            for (; i < bytes; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + prev[i]) >> 1));
            }
            break;
        case 4:
            for (; i < bpp && i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
            for (; i < bytes; ++i) {
                const int a = row[i - bpp], b = prev[i], c = prev[i - bpp];
                const int p = a + b - c;
                const int pa = __builtin_abs(p - a), pb = __builtin_abs(p - b);
                const int pc = __builtin_abs(p - c);
                const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                row[i] = static_cast<uint8_t>(row[i] + pred);
            }
            break;
        default:
            break;
    }
    return true;
}

void classify(const uint32_t* argb, size_t count, bool& white, bool& opaque) {
    // Bits that show a pixel is not white (a colour channel unlike its alpha) or not
    // opaque, gathered a stretch at a time so a picture that is neither stops early.
    constexpr size_t kStretch = 64;
    uint32_t notWhite = 0, notOpaque = 0;
    size_t i = 0;
    while (i < count && !(notWhite && notOpaque)) {
        const size_t end = count - i > kStretch ? i + kStretch : count;
        if constexpr (VOYAGE_KERNEL_ISA != VOYAGE_ISA_SCALAR) {
            Px w = {}, o = {};
            for (; i + kGroup <= end; i += kGroup) {
                Px p;
                __builtin_memcpy(&p, argb + i, sizeof p);
                w |= p ^ ((p >> 24) * 0x01010101u);
                o |= ~p;
            }
            for (int k = 0; k < kGroup; ++k) {
                notWhite |= w[k];
                notOpaque |= o[k] & 0xff000000u;
            }
        }
        for (; i < end; ++i) {
            const uint32_t p = argb[i];
            notWhite |= p ^ ((p >> 24) * 0x01010101u);
            notOpaque |= ~p & 0xff000000u;
        }
    }
    white = notWhite == 0;
    opaque = notOpaque == 0;
}

}  // namespace

}  // namespace eng::kernels::VOYAGE_KERNEL_NS

namespace eng::kernels {
extern const PixelKernels VOYAGE_KERNEL_TABLE = {
    &VOYAGE_KERNEL_NS::blitQuad,    &VOYAGE_KERNEL_NS::stretch,
    &VOYAGE_KERNEL_NS::premultiply, &VOYAGE_KERNEL_NS::premultiplyRgba,
    &VOYAGE_KERNEL_NS::fill,        &VOYAGE_KERNEL_NS::maskOver,
    &VOYAGE_KERNEL_NS::imageOver,   &VOYAGE_KERNEL_NS::unfilterRow,
    &VOYAGE_KERNEL_NS::classify,    &VOYAGE_KERNEL_NS::tint,
    &VOYAGE_KERNEL_NS::stretchOver, &VOYAGE_KERNEL_NS::rowExtents,
    VOYAGE_KERNEL_NS::kReadsPairs};
}  // namespace eng::kernels

#undef VOYAGE_LEFTS
#undef VOYAGE_RIGHTS
#undef VOYAGE_ALPHA
#undef VOYAGE_RED_BLUE
