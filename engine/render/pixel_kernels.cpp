// Which build of the pixel kernels runs: the widest this processor has.
#include "engine/render/pixel_kernels.h"

#include <atomic>

#include "engine/render/pixel_kernels_paths.h"

#if defined(VOYAGE_KERNELS_NEON_AT_RUN_TIME)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace eng {
namespace {

// Routes the drawing calls through one table of kernels per instruction set, and prepares pictures
// for those kernels. processorHas decides which paths may run, availableKernelPaths lists them,
// and bestPath takes the last. active() holds the choice for the whole process; pixelKernels reads
// it on each call, and useKernelPath replaces it. The bounds, pairs and row extents are worked out
// here in code that does not depend on the chosen path.
bool processorHas(KernelPath path) {
    switch (path) {
        case KernelPath::Scalar:
            return true;
        case KernelPath::Sse2:
#if defined(VOYAGE_KERNELS_X86)
            return true;
#else
            return false;
#endif
        case KernelPath::Avx2:
#if defined(VOYAGE_KERNELS_X86)
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        case KernelPath::Neon:
#if defined(VOYAGE_KERNELS_NEON_AT_RUN_TIME)
            return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#elif defined(VOYAGE_KERNELS_NEON)
            return true;
#else
            return false;
#endif
    }
    return false;
}

// A path whose table is not built in falls through to the scalar one, so a caller that must get
// exactly the path it names checks processorHas first.
const PixelKernels& tableOf(KernelPath path) {
    switch (path) {
#if defined(VOYAGE_KERNELS_X86)
        case KernelPath::Sse2:
            return kernels::kSse2;
        case KernelPath::Avx2:
            return kernels::kAvx2;
#endif
#if defined(VOYAGE_KERNELS_NEON)
        case KernelPath::Neon:
            return kernels::kNeon;
#endif
        default:
            return kernels::kScalar;
    }
}

KernelPath bestPath() {
    // Scalar is always accepted, so the list is never empty and back() is valid; its order makes
    // the last entry the widest.
    return availableKernelPaths().back();
}

struct Active {
    std::atomic<const PixelKernels*> table;
    std::atomic<KernelPath> path;
};

Active& active() {
    // Initialised once, at the first call, even when several threads arrive together.
    static Active a{&tableOf(bestPath()), bestPath()};
    return a;
}

}  // namespace

const char* kernelPathName(KernelPath path) {
    switch (path) {
        case KernelPath::Scalar:
            return "scalar";
        case KernelPath::Sse2:
            return "sse2";
        case KernelPath::Avx2:
            return "avx2";
        case KernelPath::Neon:
            return "neon";
    }
    return "?";
}

std::vector<KernelPath> availableKernelPaths() {
    std::vector<KernelPath> paths;
    // The order matters: bestPath takes the last path kept.
    for (KernelPath p :
         {KernelPath::Scalar, KernelPath::Sse2, KernelPath::Avx2, KernelPath::Neon}) {
        if (processorHas(p)) paths.push_back(p);
    }
    return paths;
}

const PixelKernels& pixelKernels() {
    // Relaxed order is enough: the tables are constants, so no other data has to become visible
    // with the pointer.
    return *active().table.load(std::memory_order_relaxed);
}

KernelPath activeKernelPath() {
    return active().path.load(std::memory_order_relaxed);
}

bool useKernelPath(KernelPath path) {
    // Refused before anything is stored, so the path in use stays as it was.
    if (!processorHas(path)) return false;
    active().table.store(&tableOf(path), std::memory_order_relaxed);
    active().path.store(path, std::memory_order_relaxed);
    return true;
}

void useBestKernelPath() {
    useKernelPath(bestPath());
}

void blitQuad(const QuadTarget& target, const QuadSource& source, const Affine& boxToTexel,
              int boxX, int boxY, int x0, int y0, int x1, int y1, QuadColor color, QuadEdge edge) {
    pixelKernels().blitQuad(target, source, boxToTexel, boxX, boxY, x0, y0, x1, y1, color, edge);
}

namespace {
// The columns [first, last) of a row between its clear (zero) words at either end;
// first == last for a clear row.
void clearEnds(const uint32_t* row, int width, int& first, int& last) {
    // A wholly clear row ends with both at width, since the second loop cannot pass first. For
    // words 0 0 5 0 7 0 the result is [2, 5): the clear word inside stays.
    first = 0;
    last = width;
    while (first < last && row[first] == 0) ++first;
    while (last > first && row[last - 1] == 0) --last;
}
}  // namespace

// The bounds as seen from an origin moved to (x, y). With a shift of (2, 1), texel (5, 3) becomes
// (3, 2): its sum falls from 8 to 5 and its difference from 2 to 1.
TexelBounds TexelBounds::shiftedBy(int x, int y) const {
    TexelBounds b = *this;
    b.minX -= x;
    b.maxX -= x;
    b.minY -= y;
    b.maxY -= y;
    b.minSum -= x + y;
    b.maxSum -= x + y;
    b.minDiff -= x - y;
    b.maxDiff -= x - y;
    return b;
}

void TexelBounds::includeRow(const uint32_t* row, int width, int y) {
    // The row's first and last non-clear words bound its texels on every axis.
    int first, end;
    clearEnds(row, width, first, end);
    // A clear row must not widen the bounds, not even by its y.
    if (first == end) return;
    const int last = end - 1;
    minX = std::min(minX, first);
    maxX = std::max(maxX, last);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    // Along a row y is fixed, so x + y and x - y both grow with x. In row 4 with texels 2 to 6,
    // the sums run from 6 to 10 and the differences from -2 to 2.
    minSum = std::min(minSum, first + y);
    maxSum = std::max(maxSum, last + y);
    minDiff = std::min(minDiff, first - y);
    maxDiff = std::max(maxDiff, last - y);
}

TexelBounds texelBoundsOf(const uint32_t* pixels, int width, int height, ptrdiff_t stride) {
    TexelBounds b = TexelBounds::none();
    for (int y = 0; y < height; ++y) b.includeRow(pixels + y * stride, width, y);
    return b;
}

// A clear word at each end of a row, and one row more than the source, as each pairs two
// neighbouring texel rows: 3 x 2 texels need 5 * 3 = 15 words. The buffer given to pairTexels must
// hold this many.
size_t pairedWords(int width, int height) {
    return static_cast<size_t>(width + 2) * static_cast<size_t>(height + 1);
}

namespace {
// The bytes of t at the even places of a word and those of b at the odd ones.
uint64_t pairOf(uint32_t t, uint32_t b) {
    // Opens a gap above each byte: 0xAABBCCDD becomes 0x0000AABB0000CCDD, then 0x00AA00BB00CC00DD.
    // The other texel's bytes, shifted by 8, fill the gaps.
    auto spread = [](uint64_t x) {
        x = (x | x << 16) & 0x0000ffff0000ffffull;
        return (x | x << 8) & 0x00ff00ff00ff00ffull;
    };
    return spread(t) | spread(b) << 8;
}
}  // namespace

void pairTexels(const uint32_t* pixels, int width, int height, ptrdiff_t stride, uint64_t* out) {
    typedef uint8_t Bytes __attribute__((vector_size(16)));
    const std::vector<uint32_t> clear(static_cast<size_t>(width), 0);
    for (int r = 0; r <= height; ++r) {
        // Row r pairs texel rows r - 1 and r; those outside the source are clear.
        const uint32_t* top = r > 0 ? pixels + (r - 1) * stride : clear.data();
        const uint32_t* bottom = r < height ? pixels + r * stride : clear.data();
        uint64_t* o = out + static_cast<size_t>(r) * (width + 2);
        o[0] = 0;
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            Bytes t, b;
            __builtin_memcpy(&t, top + x, sizeof t);
            __builtin_memcpy(&b, bottom + x, sizeof b);
            // Interleaves four columns at once: lo holds the pairs of columns x and x + 1, hi
            // those of x + 2 and x + 3, hence the stores at o + 1 + x and o + 3 + x.
            const Bytes lo = __builtin_shufflevector(t, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                                     6, 22, 7, 23);
            const Bytes hi = __builtin_shufflevector(t, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13,
                                                     29, 14, 30, 15, 31);
            __builtin_memcpy(o + 1 + x, &lo, sizeof lo);
            __builtin_memcpy(o + 3 + x, &hi, sizeof hi);
        }
        // The up to three columns left over, in the same byte layout.
        for (; x < width; ++x) o[1 + x] = pairOf(top[x], bottom[x]);
        o[width + 1] = 0;
    }
}

std::vector<RowExtent> rowExtentsOf(const uint32_t* pixels, int w, int h, ptrdiff_t stride) {
    std::vector<RowExtent> rows(static_cast<size_t>(h > 0 ? h : 0));
    for (int y = 0; y < h; ++y) {
        const uint32_t* p = pixels + y * stride;
        RowExtent& e = rows[static_cast<size_t>(y)];
        int first, last;
        clearEnds(p, w, first, last);
        // The opaque run starts empty at first, and stays so in a row with no opaque pixel.
        e.first = e.opaqueFirst = e.opaqueLast = first;
        e.last = last;
        for (int x = first; x < last;) {
            if (p[x] >> 24 != 0xff) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < last && p[x] >> 24 == 0xff) ++x;
            // Strictly longer, so the leftmost of equal runs is kept. Runs [2, 4) and [7, 11) give
            // [7, 11).
            if (x - from > e.opaqueLast - e.opaqueFirst) {
                e.opaqueFirst = from;
                e.opaqueLast = x;
            }
        }
    }
    return rows;
}

// False means the kernel refused the job and wrote nothing; an accepted job with an empty
// rectangle returns true.
bool stretchPiece(const StretchJob& job) {
    return pixelKernels().stretch(job);
}

}  // namespace eng
