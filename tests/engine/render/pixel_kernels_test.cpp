// Every build of the pixel kernels this processor runs (SSE2 and AVX2 on x86-64,
// NEON on arm64, under the emulator too) against the scalar build: the same
// pixels exactly, kernel by kernel and for whole frames of the render benchmark's
// scene.
#include "engine/render/pixel_kernels.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#if defined(__arm__) && defined(__linux__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include "bench/render_scene.h"
#include "engine/director/director.h"
#include "engine/render/png_decode.h"
#include "engine/render/stretch.h"
#include "tests/support/render_test_util.h"

namespace {

using eng::KernelPath;

// Premultiplied pixels with sharp edges, gradients, clear and opaque runs.
std::vector<uint32_t> picture(int w, int h, uint32_t seed) {
    // Both factors are widened before they are multiplied, so the product is formed in size_t.
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < px.size(); ++i) {
        // The unsigned arithmetic wraps, so a seed gives the same picture on every run and every
        // kernel path gets equal input.
        seed = seed * 1664525u + 1013904223u;
        // The first test wins where both hold: pixels 0 to 4 are opaque, 5 and 6 clear, 7 to 19
        // take their alpha from the seed, and 20 to 24 are opaque again.
        uint32_t a = (i / 5) % 4 == 0 ? 255 : (i / 7) % 5 == 0 ? 0 : seed >> 24;
        // Scaling by a / 255 keeps a channel from exceeding its alpha, as premultiplied pixels
        // require; a clear pixel becomes plain 0.
        uint32_t r = ((seed >> 16) & 0xff) * a / 255, g = ((seed >> 8) & 0xff) * a / 255;
        uint32_t b = static_cast<uint32_t>(i % 256) * a / 255;
        px[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return px;
}

// The paths other than scalar, each run through fn and compared with scalar's result.
template <typename Fn>
void expectSameAsScalar(Fn fn) {
    // fn runs once for this reference and again for each listed path, scalar included, so it must
    // start from the same input on every call.
    ASSERT_TRUE(eng::useKernelPath(KernelPath::Scalar));
    const auto expected = fn();
    for (KernelPath path : eng::availableKernelPaths()) {
        ASSERT_TRUE(eng::useKernelPath(path));
        // The whole result is compared at once, and a failure names the path, not the pixel.
        EXPECT_TRUE(fn() == expected) << eng::kernelPathName(path);
    }
    // The chosen path outlives the test, so the best one is put back for whatever runs next.
    eng::useBestKernelPath();
}

TEST(PixelKernels, TheProcessorsOwnBuildIsAvailable) {
    auto paths = eng::availableKernelPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), KernelPath::Scalar);
    EXPECT_EQ(eng::activeKernelPath(), paths.back());
#if defined(__x86_64__)
    EXPECT_NE(std::find(paths.begin(), paths.end(), KernelPath::Sse2), paths.end());
#elif defined(__aarch64__)
    EXPECT_EQ(paths.back(), KernelPath::Neon);
#elif defined(__arm__) && defined(__linux__)
    // 32-bit ARM: NEON where the processor says so (the emulator's does).
    EXPECT_EQ(paths.back() == KernelPath::Neon, (getauxval(AT_HWCAP) & HWCAP_NEON) != 0);
#endif
}

TEST(PixelKernels, PremultiplyRoundsEveryChannelAndAlphaToNearest) {
    std::vector<uint32_t> straight;
    // Every alpha meets every channel value, 65536 pixels in all. Green runs against red and blue,
    // so a kernel that mixes up channels shows.
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c)
            straight.push_back(a << 24 | c << 16 | (255 - c) << 8 | c);
    }
    straight.push_back(0x80ff7f01u);  // an odd tail
    for (KernelPath path : eng::availableKernelPaths()) {
        ASSERT_TRUE(eng::useKernelPath(path));
        std::vector<uint32_t> out(straight.size());
        eng::premultiplyPixels(straight.data(), out.data(), straight.size());
        for (size_t i = 0; i < straight.size(); ++i) {
            uint32_t p = straight[i], a = p >> 24, want = a << 24;
            // Adding 127 before dividing by 255 rounds to nearest: at alpha 128 a channel of 1
            // gives 255 / 255 = 1, at alpha 127 it gives 254 / 255 = 0. No exact half can occur,
            // as 255 is odd.
            for (int sh = 0; sh < 24; sh += 8) want |= (((p >> sh) & 0xff) * a + 127) / 255 << sh;
            ASSERT_EQ(out[i], want) << eng::kernelPathName(path) << " pixel " << i;
        }
    }
    eng::useBestKernelPath();
}

TEST(PixelKernels, PremultiplyOfPngBytesSwapsRedAndBlueIntoTheRenderersWord) {
    std::vector<uint32_t> rgba;  // bytes r, g, b, a in memory: on little-endian a<<24|b<<16|g<<8|r
    for (uint32_t a = 0; a < 256; a += 3) {
        for (uint32_t c = 0; c < 256; c += 5)
            rgba.push_back(a << 24 | (255 - c) << 16 | c << 8 | c / 2);
    }
    rgba.push_back(0x7f0180ffu);  // an odd tail
    for (KernelPath path : eng::availableKernelPaths()) {
        ASSERT_TRUE(eng::useKernelPath(path));
        std::vector<uint32_t> out = rgba;
        // Source and destination are the same buffer, so a kernel must read its pixels before it
        // writes over them; rgba keeps the input for the check.
        eng::premultiplyRgbaPixels(out.data(), out.data(), out.size());  // in place
        for (size_t i = 0; i < rgba.size(); ++i) {
            const uint32_t p = rgba[i], a = p >> 24;
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            const uint32_t r = p & 0xff, g = p >> 8 & 0xff, b = p >> 16 & 0xff;
            // For the tail pixel 0x7f0180ff, alpha 127 turns red 255 into 127, green 128 into 64
            // and blue 1 into 0, so the word is 0x7f7f4000.
            ASSERT_EQ(out[i], a << 24 | mul(r) << 16 | mul(g) << 8 | mul(b))
                << eng::kernelPathName(path) << " pixel " << i;
        }
    }
    eng::useBestKernelPath();
}

TEST(PixelKernels, FillWritesEveryPixelOfAnyLengthAndNoMore) {
    expectSameAsScalar([] {
        std::vector<uint32_t> all;
        for (size_t n = 0; n < 40; ++n) {
            // One extra pixel holding 7 stands guard behind the n to fill. With n = 0 it is the
            // whole buffer and must stay untouched.
            std::vector<uint32_t> px(n + 1, 7u);
            eng::fillPixels(px.data(), n, 0xff102030u);
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(px[i], 0xff102030u);
            EXPECT_EQ(px[n], 7u);
            all.insert(all.end(), px.begin(), px.end());
        }
        return all;
    });
}

TEST(PixelKernels, TintMultipliesTheColoursAndKeepsAlpha) {
    // Widths either side of a group, a stride wider than the rows (left untouched).
    const int stride = 23, h = 5;
    const auto source = picture(stride, h, 3);
    const eng::QuadColor factors[] = {
        {256, 256, 256, 0}, {0, 0, 0, 0}, {128, 200, 17, 0}, {1, 255, 256, 0}};
    for (const eng::QuadColor& f : factors) {
        for (int w : {1, 3, 4, 7, 8, 9, 16, 21}) {
            std::vector<uint32_t> want = source;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = source[static_cast<size_t>(y * stride + x)];
                    auto times = [&](int shift, uint32_t k) {
                        return (((p >> shift & 0xff) * k + 128) >> 8) << shift;
                    };
                    want[static_cast<size_t>(y * stride + x)] =
                        (p & 0xff000000u) | times(16, f.r) | times(8, f.g) | times(0, f.b);
                }
            }
            for (KernelPath path : eng::availableKernelPaths()) {
                ASSERT_TRUE(eng::useKernelPath(path));
                std::vector<uint32_t> got = source;
                eng::tintPixels(got.data(), stride, w, h, f);
                EXPECT_EQ(got, want) << eng::kernelPathName(path) << " width " << w << " factors "
                                     << f.r << " " << f.g << " " << f.b;
            }
        }
        // 256 everywhere keeps every pixel.
        if (f.r == 256 && f.g == 256 && f.b == 256) {
            std::vector<uint32_t> got = source;
            eng::tintPixels(got.data(), stride, stride, h, f);
            EXPECT_EQ(got, source);
        }
    }
    eng::useBestKernelPath();
}

struct Sizes {
    int srcW, srcH, dstW, dstH;
};

class PixelKernelsStretch : public ::testing::TestWithParam<Sizes> {};

// The whole stretch, and a piece of a picture's: a part of a larger source (rows a
// stride apart) scaled, a rectangle of it at odd places written with its own stride.
TEST_P(PixelKernelsStretch, IsTheSameOnEveryBuild) {
    const Sizes c = GetParam();
    const auto src = picture(c.srcW, c.srcH, 99);
    const int texW = c.srcW + 5;
    const auto tex = picture(texW, c.srcH + 1, 7);
    expectSameAsScalar([&] {
        std::vector<uint32_t> out(static_cast<size_t>(c.dstW) * static_cast<size_t>(c.dstH));
        EXPECT_TRUE(eng::stretchBilinear(src.data(), c.srcW, c.srcH, out.data(), c.dstW, c.dstH));
        const int x0 = c.dstW / 3, y0 = c.dstH / 4, x1 = c.dstW, y1 = c.dstH - c.dstH / 5;
        std::vector<uint32_t> piece(static_cast<size_t>(x1 - x0 + 1) * (y1 - y0));
        eng::StretchJob job =
            eng::pictureJob(tex.data() + texW + 3, texW, c.srcW, c.srcH, c.dstW, c.dstH);
        job.x0 = x0;
        job.y0 = y0;
        job.x1 = x1;
        job.y1 = y1;
        job.dst = piece.data();
        job.dstStride = x1 - x0 + 1;
        EXPECT_TRUE(eng::stretchPiece(job));
        out.insert(out.end(), piece.begin(), piece.end());
        return out;
    });
}

// Up (in the window's proportions, 2:1, and just over 1:1), 1:1, down by less and more
// than 2, sources too narrow for a window of texels and just wide enough for one.
INSTANTIATE_TEST_SUITE_P(Sizes, PixelKernelsStretch,
                         ::testing::Values(Sizes{640, 960, 720, 1280}, Sizes{320, 20, 640, 41},
                                           Sizes{640, 960, 333, 501}, Sizes{5, 3, 17, 9},
                                           Sizes{64, 64, 63, 65}, Sizes{2, 2, 1, 1},
                                           Sizes{100, 40, 7, 300}, Sizes{9, 9, 40, 3},
                                           Sizes{77, 13, 77, 13}, Sizes{128, 128, 61, 200}));

// Quads turned, scaled, tinted and clipped, on both edges, over a busy target.
// A colour through a mask over pixels, on every build, against pixman's own
// composite of a solid colour through an a8 mask (what the renderer used to call):
// every mask value, translucent and opaque colours, rows of odd lengths.
TEST(PixelKernels, MaskOverIsPixmansOverOfAColourThroughAMask) {
    for (int w : {1, 3, 6, 37}) {  // rows shorter than a group, and with every tail
        const int h = 11;
        const int maskStride = 40;  // bytes, as pixman rounds a8 rows up to words
        std::vector<uint8_t> mask(static_cast<size_t>(maskStride) * h);
        for (size_t i = 0; i < mask.size(); ++i) {
            mask[i] = (i / 9) % 3 == 0 ? 0 : static_cast<uint8_t>(i * 7);
        }
        const uint32_t colors[] = {0xffffffffu, 0x80402010u, 0xff20c040u, 0x00000000u, 0x10101010u};
        for (uint32_t color : colors) {
            std::vector<uint32_t> expected = picture(w, h, color);
            pixman_image_t* dst =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, expected.data(), w * 4);
            pixman_image_t* m = pixman_image_create_bits(
                PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask.data()), maskStride);
            pixman_color_t c = {static_cast<uint16_t>(((color >> 16) & 0xff) * 257),
                                static_cast<uint16_t>(((color >> 8) & 0xff) * 257),
                                static_cast<uint16_t>((color & 0xff) * 257),
                                static_cast<uint16_t>((color >> 24) * 257)};
            pixman_image_t* solid = pixman_image_create_solid_fill(&c);
            pixman_image_composite32(PIXMAN_OP_OVER, solid, m, dst, 0, 0, 0, 0, 0, 0, w, h);
            pixman_image_unref(solid);
            pixman_image_unref(m);
            pixman_image_unref(dst);
            for (KernelPath path : eng::availableKernelPaths()) {
                ASSERT_TRUE(eng::useKernelPath(path));
                std::vector<uint32_t> got = picture(w, h, color);
                eng::maskOverPixels(got.data(), w, mask.data(), maskStride, w, h, color);
                EXPECT_EQ(got, expected) << eng::kernelPathName(path) << " width " << w
                                         << " colour " << std::hex << color;
            }
            eng::useBestKernelPath();
        }
    }
}

// The rows kept copies of sprites have, kShapeW wide: each a list of runs of
// {pixels, alpha} (the colours below their alpha), and where its pixels lie.
constexpr int kShapeW = 45;
struct Run {
    int pixels;
    uint32_t alpha;
};
struct Shape {
    const char* what;
    std::vector<Run> runs;  // what is left of the row is clear
    eng::RowExtent extent;  // first, last, opaqueFirst, opaqueLast
};
const Shape kShapes[] = {
    {"clear", {}, {0, 0, 0, 0}},
    {"opaque", {{kShapeW, 255}}, {0, kShapeW, 0, kShapeW}},
    {"soft edges about an opaque middle",
     {{5, 0}, {1, 80}, {1, 200}, {30, 255}, {3, 120}},
     {5, 40, 7, 37}},
    {"translucent throughout", {{kShapeW, 160}}, {0, kShapeW, 0, 0}},
    {"a lone pixel at each end", {{1, 30}, {kShapeW - 2, 0}, {1, 250}}, {0, kShapeW, 0, 0}},
    {"two opaque runs: the longer one",
     {{3, 0}, {7, 255}, {5, 90}, {25, 255}, {1, 10}},
     {3, 41, 15, 40}},
    {"a short opaque run", {{9, 0}, {2, 100}, {5, 255}, {2, 40}}, {9, 18, 11, 16}},
    {"opaque to the end", {{20, 0}, {1, 128}, {24, 255}}, {20, kShapeW, 21, kShapeW}},
    {"one opaque pixel", {{30, 0}, {1, 255}}, {30, 31, 30, 31}},
};

std::vector<uint32_t> shapedPicture() {
    std::vector<uint32_t> px;
    uint32_t seed = 17;
    for (const Shape& shape : kShapes) {
        size_t end = px.size() + kShapeW;
        for (const Run& run : shape.runs) {
            for (int i = 0; i < run.pixels; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t a = run.alpha;
                px.push_back(a << 24 | (seed >> 24) * a / 255 << 16 |
                             (seed >> 16 & 0xff) * a / 255 << 8 | (seed >> 8 & 0xff) * a / 255);
            }
        }
        px.resize(end, 0u);
    }
    return px;
}

TEST(PixelKernels, RowExtentsFindTheClearEndsAndTheLongestOpaqueRun) {
    const auto px = shapedPicture();
    const int h = static_cast<int>(std::size(kShapes));
    const auto rows = eng::rowExtentsOf(px.data(), kShapeW, h, kShapeW);
    ASSERT_EQ(rows.size(), std::size(kShapes));
    for (int y = 0; y < h; ++y) {
        const eng::RowExtent& got = rows[static_cast<size_t>(y)];
        const eng::RowExtent& want = kShapes[y].extent;
        if (want.last == want.first) {
            EXPECT_EQ(got.last, got.first) << kShapes[y].what;
            continue;
        }
        EXPECT_EQ(got.first, want.first) << kShapes[y].what;
        EXPECT_EQ(got.last, want.last) << kShapes[y].what;
        EXPECT_EQ(got.opaqueLast - got.opaqueFirst, want.opaqueLast - want.opaqueFirst)
            << kShapes[y].what;
        if (want.opaqueLast > want.opaqueFirst) {
            EXPECT_EQ(got.opaqueFirst, want.opaqueFirst) << kShapes[y].what;
        }
    }
}

// A picture over pixels, plain and faded, on every build, against pixman's OVER
// (through a solid mask of the fade where faded): the shaped rows and noisy ones,
// laid whole or in pieces (the damaged tiles of a frame), with or without the
// rows' extents.
TEST(PixelKernels, ImageOverIsPixmansOver) {
    const int srcStride = kShapeW;
    std::vector<uint32_t> src = shapedPicture();
    const auto noise = picture(srcStride, 7, 99);
    src.insert(src.end(), noise.begin(), noise.end());
    const int w = kShapeW, h = static_cast<int>(src.size()) / srcStride;
    const auto rows = eng::rowExtentsOf(src.data(), w, h, srcStride);
    struct Piece {
        int x0, y0, x1, y1;
    };
    const std::vector<Piece> tilings[] = {
        {{0, 0, w, h}},
        // Columns cutting edges, opaque runs and clear ends, some narrower than a group.
        {{0, 0, 6, h}, {6, 0, 7, h}, {7, 0, 10, h}, {10, 0, 33, h}, {33, 0, 38, h}, {38, 0, w, h}},
        {{0, 0, 21, 4}, {21, 0, w, 4}, {0, 4, 2, h}, {2, 4, 43, h}, {43, 4, w, h}},
    };
    for (uint32_t fade : {255u, 254u, 160u, 1u, 0u}) {
        std::vector<uint32_t> expected = picture(w, h, fade);
        pixman_image_t* dst =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, expected.data(), w * 4);
        pixman_image_t* s =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), srcStride * 4);
        pixman_color_t c = {0xffff, 0xffff, 0xffff, static_cast<uint16_t>(fade * 257)};
        pixman_image_t* mask = fade < 255 ? pixman_image_create_solid_fill(&c) : nullptr;
        pixman_image_composite32(PIXMAN_OP_OVER, s, mask, dst, 0, 0, 0, 0, 0, 0, w, h);
        if (mask) pixman_image_unref(mask);
        pixman_image_unref(s);
        pixman_image_unref(dst);
        for (KernelPath path : eng::availableKernelPaths()) {
            ASSERT_TRUE(eng::useKernelPath(path));
            for (size_t t = 0; t < std::size(tilings); ++t) {
                for (bool extents : {false, true}) {
                    std::vector<uint32_t> got = picture(w, h, fade);
                    for (const Piece& p : tilings[t]) {
                        eng::imageOverPixels(got.data() + p.y0 * w + p.x0, w,
                                             src.data() + p.y0 * srcStride + p.x0, srcStride,
                                             p.x1 - p.x0, p.y1 - p.y0, fade,
                                             extents ? rows.data() + p.y0 : nullptr, p.x0);
                    }
                    EXPECT_EQ(got, expected) << eng::kernelPathName(path) << " fade " << fade
                                             << " tiling " << t << " extents " << extents;
                }
            }
        }
        eng::useBestKernelPath();
    }
}

// Row extents found quickly, on every build: the shaped rows whole and cut to widths
// either side of a group, against a plain search from each end for the clear ends;
// the opaque run found is all opaque, goes as far as it can, and is there wherever
// the row has one two groups long.
TEST(PixelKernels, FoundRowExtentsHaveTheClearEndsAndAnOpaqueRunAsLongAsItGoes) {
    const auto px = shapedPicture();
    const int h = static_cast<int>(std::size(kShapes));
    auto opaque = [](uint32_t p) { return p >> 24 == 0xff; };
    for (KernelPath path : eng::availableKernelPaths()) {
        ASSERT_TRUE(eng::useKernelPath(path));
        for (int w : {1, 2, 3, 4, 5, 8, 9, 17, 31, kShapeW}) {
            std::vector<eng::RowExtent> rows(static_cast<size_t>(h));
            eng::findRowExtents(px.data(), w, h, kShapeW, rows.data());
            for (int y = 0; y < h; ++y) {
                const uint32_t* row = px.data() + y * kShapeW;
                const std::string what = std::string(eng::kernelPathName(path)) + " width " +
                                         std::to_string(w) + " " + kShapes[y].what;
                int first = 0, last = w;
                while (first < last && row[first] == 0) ++first;
                while (last > first && row[last - 1] == 0) --last;
                const eng::RowExtent& got = rows[static_cast<size_t>(y)];
                EXPECT_EQ(got.last - got.first, last - first) << what;
                if (last > first) {
                    EXPECT_EQ(got.first, first) << what;
                }
                int longest = 0;
                for (int x = 0, run = 0; x < w; ++x) {
                    run = opaque(row[x]) ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
                if (got.opaqueLast == got.opaqueFirst) {
                    EXPECT_LT(longest, 8) << what;
                    continue;
                }
                for (int x = got.opaqueFirst; x < got.opaqueLast; ++x)
                    EXPECT_TRUE(opaque(row[x])) << what << " at " << x;
                if (got.opaqueFirst > 0) {
                    EXPECT_FALSE(opaque(row[got.opaqueFirst - 1])) << what;
                }
                if (got.opaqueLast < w) {
                    EXPECT_FALSE(opaque(row[got.opaqueLast])) << what;
                }
            }
        }
    }
    eng::useBestKernelPath();
}

// A disc of noisy colours with a soft edge on clear pixels: clear rows above and below
// it and clear ends on every row, as sprites have.
std::vector<uint32_t> discPicture(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    const double r = 0.42 * std::min(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double d = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0);
            const uint32_t a =
                static_cast<uint32_t>(std::lround(std::clamp(r - d, 0.0, 1.0) * 255));
            px[static_cast<size_t>(y * w + x)] = a << 24 | (seed >> 24) * a / 255 << 16 |
                                                 (seed >> 16 & 0xff) * a / 255 << 8 |
                                                 (seed >> 8 & 0xff) * a / 255;
        }
    }
    return px;
}

// A picture scaled, tinted and faded over pixels in one pass is the scale made alone,
// tinted and laid over them (the scalar build's three steps), on every build: up and
// down, sources too small for a window of texels, whole or in pieces (a frame's damaged
// tiles), with the rows' extents given or the clear ends found by the kernel.
TEST(PixelKernels, StretchOverIsTheStretchTintedAndLaidOver) {
    struct Case {
        int srcW, srcH, dstW, dstH;
    };
    const Case cases[] = {{128, 128, 200, 200}, {128, 128, 64, 64}, {128, 128, 97, 131},
                          {45, 9, 90, 31},      {2, 2, 7, 5},       {9, 9, 9, 9}};
    struct Look {
        eng::QuadColor tint;
        uint32_t fade;
    };
    const Look looks[] = {{{256, 256, 256, 256}, 255},
                          {{256, 256, 256, 256}, 160},
                          {{256, 201, 120, 256}, 255},
                          {{256, 201, 120, 256}, 1},
                          {{0, 0, 0, 256}, 0}};
    for (const Case& c : cases) {
        const auto src = c.srcW == kShapeW ? shapedPicture() : discPicture(c.srcW, c.srcH, 5);
        std::vector<eng::RowExtent> extents(static_cast<size_t>(c.srcH));
        eng::findRowExtents(src.data(), c.srcW, c.srcH, c.srcW, extents.data());
        // The whole, and pieces cutting runs of columns and rows at odd places.
        const int midX = c.dstW / 3 + 1, midY = c.dstH / 2 - 1;
        struct Piece {
            int x0, y0, x1, y1;
        };
        const std::vector<Piece> tilings[] = {
            {{0, 0, c.dstW, c.dstH}},
            {{0, 0, midX, midY},
             {midX, 0, c.dstW, midY},
             {0, midY, 1, c.dstH},
             {1, midY, c.dstW, c.dstH}},
        };
        for (const Look& look : looks) {
            ASSERT_TRUE(eng::useKernelPath(KernelPath::Scalar));
            std::vector<uint32_t> scaled(static_cast<size_t>(c.dstW) * c.dstH);
            eng::StretchJob job =
                eng::pictureJob(src.data(), c.srcW, c.srcW, c.srcH, c.dstW, c.dstH);
            job.dst = scaled.data();
            ASSERT_TRUE(eng::stretchPiece(job));
            eng::tintPixels(scaled.data(), c.dstW, c.dstW, c.dstH, look.tint);
            std::vector<uint32_t> expected = picture(c.dstW, c.dstH, 3);
            eng::imageOverPixels(expected.data(), c.dstW, scaled.data(), c.dstW, c.dstW, c.dstH,
                                 look.fade);
            for (KernelPath path : eng::availableKernelPaths()) {
                ASSERT_TRUE(eng::useKernelPath(path));
                for (size_t t = 0; t < std::size(tilings); ++t) {
                    for (bool given : {false, true}) {
                        std::vector<uint32_t> got = picture(c.dstW, c.dstH, 3);
                        for (const Piece& p : tilings[t]) {
                            job.x0 = p.x0;
                            job.y0 = p.y0;
                            job.x1 = p.x1;
                            job.y1 = p.y1;
                            job.dst = got.data() + p.y0 * c.dstW + p.x0;
                            job.dstStride = c.dstW;
                            job.rows = given ? extents.data() : nullptr;
                            EXPECT_TRUE(eng::stretchPieceOver(job, look.tint, look.fade));
                        }
                        EXPECT_TRUE(got == expected)
                            << eng::kernelPathName(path) << " " << c.srcW << "x" << c.srcH << " to "
                            << c.dstW << "x" << c.dstH << " tint " << look.tint.g << " fade "
                            << look.fade << " tiling " << t << " ends given " << given;
                    }
                }
            }
        }
    }
    eng::useBestKernelPath();
}

// The PNG reader's passes on every build against the scalar one: each filter type at
// both pixel sizes and rows of odd lengths (the vector steps and the byte-wise rest).
TEST(PixelKernels, UnfilteringIsTheSameOnEveryBuild) {
    for (size_t bpp : {3u, 4u}) {
        for (size_t pixels : {1u, 5u, 64u, 101u}) {
            const size_t bytes = pixels * bpp;
            std::vector<uint8_t> prev(bytes), row(bytes);
            uint32_t seed = static_cast<uint32_t>(bpp * 1000 + pixels);
            for (size_t i = 0; i < bytes; ++i) {
                seed = seed * 1664525u + 1013904223u;
                prev[i] = static_cast<uint8_t>(seed >> 24);
                row[i] = static_cast<uint8_t>(seed >> 16);
            }
            for (int filter = 0; filter <= 4; ++filter) {
                expectSameAsScalar([&] {
                    std::vector<uint8_t> out = row;
                    EXPECT_TRUE(eng::unfilterPngRow(filter, out.data(), prev.data(), bytes, bpp));
                    return out;
                });
            }
            std::vector<uint8_t> out = row;
            EXPECT_FALSE(eng::unfilterPngRow(5, out.data(), prev.data(), bytes, bpp));
        }
    }
}

TEST(PixelKernels, ClassifyFindsTheOnePixelThatIsNotWhiteOrNotOpaque) {
    struct Case {
        uint32_t odd;  // one pixel among opaque white ones
        bool white, opaque;
    } cases[] = {{0xffffffffu, true, true},
                 {0x80808080u, true, false},
                 {0xfffffffeu, false, true},
                 {0x00000000u, true, false},
                 {0x7f7f7f80u, false, false}};
    for (size_t count : {1u, 3u, 63u, 64u, 65u, 1000u}) {
        for (size_t at : {size_t{0}, count / 2, count - 1}) {
            for (const Case& c : cases) {
                std::vector<uint32_t> px(count, 0xffffffffu);
                px[at] = c.odd;
                for (KernelPath path : eng::availableKernelPaths()) {
                    ASSERT_TRUE(eng::useKernelPath(path));
                    bool white = false, opaque = false;
                    eng::classifyPixels(px.data(), count, white, opaque);
                    EXPECT_EQ(white, c.white) << eng::kernelPathName(path) << " " << count << " "
                                              << at << " " << std::hex << c.odd;
                    EXPECT_EQ(opaque, c.opaque) << eng::kernelPathName(path);
                }
            }
        }
    }
    eng::useBestKernelPath();
}

TEST(PixelKernels, QuadBlitIsTheSameOnEveryBuild) {
    const int sw = 37, sh = 29;
    const auto texels = picture(sw, sh, 5);
    const auto background = picture(160, 120, 11);
    expectSameAsScalar([&] {
        std::vector<uint32_t> target = background;
        eng::QuadTarget t{target.data(), 160, 120};
        eng::QuadSource s{texels.data(), sw, sh, sw};
        // The last ten untinted and unfaded (the blit leaves out its colour step).
        for (int i = 0; i < 50; ++i) {
            const float angle = 0.37f * static_cast<float>(i);
            const float scale = 0.3f + 0.11f * static_cast<float>(i % 13);
            eng::Affine m{std::cos(angle) * scale,          std::sin(angle) * scale,
                          -std::sin(angle) * scale,         std::cos(angle) * scale,
                          static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f};
            eng::QuadColor color{static_cast<uint16_t>(256 - i * 3), static_cast<uint16_t>(200 + i),
                                 static_cast<uint16_t>(i * 6), static_cast<uint16_t>(256 - i * 2)};
            if (i >= 40) color = eng::QuadColor{};
            const int bx = (i * 37) % 150 - 20, by = (i * 53) % 110 - 20;
            eng::blitQuad(t, s, m, bx, by, bx + i % 3, by, bx + 90, by + 80 - i, color,
                          i % 2 ? eng::QuadEdge::Clamp : eng::QuadEdge::Transparent);
        }
        return target;
    });
}

// Spans clipped to every width from 1 to 19 pixels, so that runs of whole steps of
// eight and of four and the last few pixels after them all occur, at flat, steep,
// diagonal and mirrored angles, on both edges, plain and tinted.
TEST(PixelKernels, QuadBlitOfEverySpanWidthIsTheSameOnEveryBuild) {
    const int sw = 41, sh = 33;
    const auto texels = picture(sw, sh, 17);
    const auto background = picture(120, 90, 23);
    struct Turn {
        float angle, scale;
    } turns[] = {{0.02f, 0.4f}, {0.785f, 0.45f}, {1.569f, 0.5f}, {2.6f, 0.7f}, {-0.3f, 1.3f}};
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.angle);
        const float c = std::cos(turn.angle) * turn.scale, s = std::sin(turn.angle) * turn.scale;
        // Box pixel (45, 45) on the source's centre.
        const eng::Affine m{c, s, -s, c, sw / 2.0f - 45 * (c - s), sh / 2.0f - 45 * (s + c)};
        for (eng::QuadEdge edge : {eng::QuadEdge::Clamp, eng::QuadEdge::Transparent}) {
            for (eng::QuadColor color : {eng::QuadColor{}, eng::QuadColor{250, 130, 40, 190}}) {
                expectSameAsScalar([&] {
                    std::vector<uint32_t> target = background;
                    for (int w = 1; w <= 19; ++w) {
                        const int x0 = 10 + (w * 7) % 60;
                        eng::blitQuad(eng::QuadTarget{target.data(), 120, 90},
                                      eng::QuadSource{texels.data(), sw, sh, sw}, m, 0, 0, x0,
                                      w * 4, x0 + w, w * 4 + 20, color, edge);
                    }
                    return target;
                });
            }
        }
    }
}

// Sources at the size where coordinates no longer fit the vector lanes (the builds
// then draw pixel by pixel) and just under it.
TEST(PixelKernels, QuadBlitOfSourcesAtTheLaneLimitIsTheSameOnEveryBuild) {
    for (int side : {16383, 16384}) {
        SCOPED_TRACE(side);
        for (bool wide : {true, false}) {
            const int sw = wide ? side : 3, sh = wide ? 3 : side;
            const auto texels = picture(sw, sh, static_cast<uint32_t>(side));
            const auto background = picture(64, 64, 5);
            for (float angle : {0.01f, 1.56f}) {
                const float c = std::cos(angle), s = std::sin(angle);
                // Box pixel (32, 32) on the source's far corner.
                const eng::Affine m{c,
                                    s,
                                    -s,
                                    c,
                                    static_cast<float>(sw) - 1 - 32 * (c - s),
                                    static_cast<float>(sh) - 1 - 32 * (s + c)};
                for (eng::QuadEdge edge : {eng::QuadEdge::Clamp, eng::QuadEdge::Transparent}) {
                    expectSameAsScalar([&] {
                        std::vector<uint32_t> target = background;
                        eng::blitQuad(eng::QuadTarget{target.data(), 64, 64},
                                      eng::QuadSource{texels.data(), sw, sh, sw}, m, 0, 0, 0, 0, 64,
                                      64, eng::QuadColor{200, 256, 120, 230}, edge);
                        return target;
                    });
                }
            }
        }
    }
}

// Turned quads drawn only where the source's non-clear texels may be give the pixels
// of drawing every sample: discs in clear margins, lone pixels at the corners (one of
// them clear in alpha but not in colour, which still adds light), a clear picture, and
// parts of a picture whose bounds are the whole picture's, shifted.
TEST(PixelKernels, QuadBlitInsideTheTexelBoundsGivesThePixelsOfTheWholeSource) {
    const int sw = 40, sh = 30;
    struct Source {
        const char* name;
        std::vector<uint32_t> texels;
    };
    std::vector<Source> sources;
    std::vector<uint32_t> disc = picture(sw, sh, 9);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            const int dx = 2 * x - 23, dy = 2 * y - 31;
            if (dx * dx + dy * dy > 20 * 20) disc[static_cast<size_t>(y * sw + x)] = 0;
        }
    }
    sources.push_back({"disc", disc});
    std::vector<uint32_t> corners(static_cast<size_t>(sw * sh), 0);
    corners[0] = 0xff102030u;
    corners[static_cast<size_t>(sw * sh - 1)] = 0x00406080u;
    corners[static_cast<size_t>(sw * 7 + 31)] = 0x80402010u;
    sources.push_back({"corners", corners});
    sources.push_back({"clear", std::vector<uint32_t>(static_cast<size_t>(sw * sh), 0)});
    const auto background = picture(160, 120, 29);
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const eng::TexelBounds whole = eng::texelBoundsOf(source.texels.data(), sw, sh, sw);
        struct Part {
            int x, y, w, h;
        } parts[] = {{0, 0, sw, sh}, {5, 3, 24, 21}, {17, 0, 23, 30}};
        for (const Part& part : parts) {
            const uint32_t* first = source.texels.data() + part.y * sw + part.x;
            for (int i = 0; i < 24; ++i) {
                const float angle = 0.29f * static_cast<float>(i);
                const float scale = 0.35f + 0.13f * static_cast<float>(i % 9);
                const eng::Affine m{
                    std::cos(angle) * scale,          std::sin(angle) * scale,
                    -std::sin(angle) * scale,         std::cos(angle) * scale,
                    static_cast<float>(i % 5) - 9.0f, static_cast<float>(i % 4) - 6.0f};
                const eng::QuadColor color =
                    i % 2 ? eng::QuadColor{} : eng::QuadColor{240, 160, 90, 200};
                for (KernelPath path : eng::availableKernelPaths()) {
                    ASSERT_TRUE(eng::useKernelPath(path));
                    std::vector<uint32_t> all = background, inside = background;
                    eng::QuadSource s{first, part.w, part.h, sw};
                    eng::blitQuad(eng::QuadTarget{all.data(), 160, 120}, s, m, 10, 8, 0, 0, 160,
                                  120, color, eng::QuadEdge::Transparent);
                    s.bounds = whole.shiftedBy(part.x, part.y);
                    eng::blitQuad(eng::QuadTarget{inside.data(), 160, 120}, s, m, 10, 8, 0, 0, 160,
                                  120, color, eng::QuadEdge::Transparent);
                    ASSERT_EQ(inside, all) << eng::kernelPathName(path) << " part " << part.x << ","
                                           << part.y << " turn " << i;
                }
            }
        }
    }
    eng::useBestKernelPath();
}

TEST(PixelKernels, TexelBoundsHoldTheNonClearWordsOnEveryAxis) {
    std::vector<uint32_t> px(6 * 4, 0);
    EXPECT_TRUE(eng::texelBoundsOf(px.data(), 6, 4, 6).empty());
    px[1 * 6 + 4] = 0x01000000u;  // (4, 1)
    px[3 * 6 + 1] = 0x00000001u;  // (1, 3): clear alpha, but a colour
    const eng::TexelBounds b = eng::texelBoundsOf(px.data(), 6, 4, 6);
    EXPECT_FALSE(b.empty());
    EXPECT_EQ(std::vector<int>(
                  {b.minX, b.maxX, b.minY, b.maxY, b.minSum, b.maxSum, b.minDiff, b.maxDiff}),
              std::vector<int>({1, 4, 1, 3, 4, 5, -2, 3}));
    const eng::TexelBounds moved = b.shiftedBy(1, 1);
    EXPECT_EQ(std::vector<int>({moved.minX, moved.maxY, moved.minSum, moved.maxDiff}),
              std::vector<int>({0, 2, 2, 3}));
}

TEST(PixelKernels, PairsHoldEachTexelBesideTheOneBelowInAClearBorder) {
    // 5 wide, so that both the four-at-a-time step and the last one make a row.
    const int w = 5, h = 2;
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    for (int i = 0; i < w * h; ++i) px[static_cast<size_t>(i)] = 0x01020304u * (i + 1);
    std::vector<uint64_t> pairs(eng::pairedWords(w, h), ~uint64_t{0});
    ASSERT_EQ(pairs.size(), static_cast<size_t>((w + 2) * (h + 1)));
    eng::pairTexels(px.data(), w, h, w, pairs.data());
    auto texel = [&](int x, int y) -> uint64_t {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : px[static_cast<size_t>(y * w + x)];
    };
    for (int r = 0; r <= h; ++r) {
        for (int c = 0; c < w + 2; ++c) {
            // Bytes in memory: top blue, bottom blue, top green, ... bottom alpha.
            const uint64_t top = texel(c - 1, r - 1), bottom = texel(c - 1, r);
            uint64_t expected = 0;
            for (int i = 0; i < 4; ++i) {
                expected |= (top >> (8 * i) & 0xff) << (16 * i);
                expected |= (bottom >> (8 * i) & 0xff) << (16 * i + 8);
            }
            EXPECT_EQ(pairs[static_cast<size_t>(r * (w + 2) + c)], expected) << r << "," << c;
        }
    }
}

// Turned quads read from the pairs where a build takes them give the pixels of reading
// the texels on the scalar build: sources from one texel a side up, parts of a larger
// picture, flat, steep, mirrored and enlarged turns, spans of every width from 1 to 19,
// plain and tinted, with and without texel bounds.
TEST(PixelKernels, QuadBlitFromPairsIsTheBlitFromTexels) {
    const int pw = 50, ph = 40;
    const auto big = picture(pw, ph, 31);
    struct Part {
        int x, y, w, h;
    } parts[] = {{0, 0, 1, 1},  {3, 2, 1, 3},   {7, 1, 3, 1},  {9, 9, 2, 2},
                 {20, 5, 3, 3}, {0, 0, pw, ph}, {4, 6, 41, 33}};
    struct Turn {
        float angle, scale;
    } turns[] = {{0.0f, 0.6f}, {0.02f, 0.3f}, {0.785f, 0.45f}, {1.571f, 1.0f},
                 {2.6f, 0.7f}, {-0.3f, 2.5f}, {3.1f, 0.05f}};
    const auto background = picture(120, 90, 37);
    for (const Part& part : parts) {
        SCOPED_TRACE(std::to_string(part.w) + "x" + std::to_string(part.h));
        const uint32_t* first = big.data() + part.y * pw + part.x;
        std::vector<uint64_t> pairs(eng::pairedWords(part.w, part.h));
        eng::pairTexels(first, part.w, part.h, pw, pairs.data());
        const eng::TexelBounds bounds = eng::texelBoundsOf(first, part.w, part.h, pw);
        for (const Turn& turn : turns) {
            SCOPED_TRACE(turn.angle);
            const float c = std::cos(turn.angle) / turn.scale,
                        s = std::sin(turn.angle) / turn.scale;
            // Box pixel (45, 45) on the source's centre; mirrored at the last turn.
            const float mirror = turn.angle > 3 ? -1.0f : 1.0f;
            const eng::Affine m{c * mirror,
                                s,
                                -s * mirror,
                                c,
                                part.w / 2.0f - 45 * (c - s) * mirror,
                                part.h / 2.0f - 45 * (s + c)};
            for (eng::QuadColor color : {eng::QuadColor{}, eng::QuadColor{250, 130, 40, 190}}) {
                for (bool bounded : {false, true}) {
                    auto draw = [&](bool withPairs) {
                        std::vector<uint32_t> target = background;
                        eng::QuadSource src{first, part.w, part.h, pw};
                        if (bounded) src.bounds = bounds;
                        if (withPairs) src.pairs = pairs.data();
                        // The whole box, then spans of every width across it.
                        eng::blitQuad(eng::QuadTarget{target.data(), 120, 90}, src, m, 0, 0, 0, 0,
                                      90, 90, color, eng::QuadEdge::Transparent);
                        for (int w = 1; w <= 19; ++w) {
                            const int x0 = 10 + (w * 7) % 60;
                            eng::blitQuad(eng::QuadTarget{target.data(), 120, 90}, src, m, 0, 0, x0,
                                          w * 4, x0 + w, w * 4 + 12, color,
                                          eng::QuadEdge::Transparent);
                        }
                        return target;
                    };
                    ASSERT_TRUE(eng::useKernelPath(KernelPath::Scalar));
                    const auto expected = draw(false);
                    for (KernelPath path : eng::availableKernelPaths()) {
                        ASSERT_TRUE(eng::useKernelPath(path));
                        EXPECT_TRUE(draw(true) == expected)
                            << eng::kernelPathName(path) << (bounded ? " bounded" : "");
                    }
                }
            }
        }
    }
    eng::useBestKernelPath();
}

// Upright quads (each row reads the same two source rows), enlarged, shrunk and mirrored,
// over sources down to one texel a side, on both edges, clipped at odd places.
TEST(PixelKernels, UprightQuadBlitIsTheSameOnEveryBuild) {
    struct Case {
        int sw, sh;
        float sx, sy;  // box pixels to texels
        float tx, ty;
        int bx, by, x0, y0, x1, y1;
    } cases[] = {
        {37, 29, 0.37f, 0.29f, 0, 0, 10, 10, 10, 10, 110, 110},
        {37, 29, 0.25f, 0.5f, -0.3f, 0.2f, -7, 3, 0, 0, 160, 120},
        {37, 29, 2.5f, 1.7f, 0.1f, -0.4f, 30, 20, 31, 22, 47, 33},
        {64, 64, 1.0f, 1.0f, 0, 0, 5, 5, 5, 5, 69, 69},
        {1, 9, 0.1f, 0.3f, 0, 0, 3, 4, 3, 4, 23, 34},
        {9, 1, 0.3f, 0.1f, 0, 0, 50, 60, 50, 60, 83, 71},
        {2, 2, 0.05f, 0.05f, 0, 0, 100, 70, 100, 70, 140, 110},
        {37, 29, -0.4f, 0.3f, 36.9f, 0, 60, 40, 58, 40, 155, 120},  // mirrored
    };
    const auto background = picture(160, 120, 11);
    for (const Case& c : cases) {
        const auto texels = picture(c.sw, c.sh, static_cast<uint32_t>(c.sw * 100 + c.sh));
        for (eng::QuadEdge edge : {eng::QuadEdge::Clamp, eng::QuadEdge::Transparent}) {
            expectSameAsScalar([&] {
                std::vector<uint32_t> target = background;
                eng::blitQuad(eng::QuadTarget{target.data(), 160, 120},
                              eng::QuadSource{texels.data(), c.sw, c.sh, c.sw},
                              eng::Affine{c.sx, 0, 0, c.sy, c.tx, c.ty}, c.bx, c.by, c.x0, c.y0,
                              c.x1, c.y1, eng::QuadColor{256, 180, 90, 256}, edge);
                return target;
            });
        }
    }
}

// Whole frames: the render benchmark's busy scene, canvas and window stretch.
class PixelKernelsFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        test::useAssetPack();
        eng::director().reset();
    }
    // TearDown also runs after a failed ASSERT has left the comparison early, so the best path
    // returns in that case too.
    void TearDown() override {
        eng::useBestKernelPath();
        eng::director().reset();
    }

    void expectFramesAlike(const std::string& what) {
        SCOPED_TRACE(what);
        auto renderer = eng::Renderer::createHeadless(720, 1280);
        expectSameAsScalar([&] {
            // Without this, pictures kept from the previous path's frame could be drawn again and
            // hide a difference.
            renderer->clearCaches();
            renderer->renderScene();
            const uint32_t* canvas = renderer->canvasPixels();
            std::vector<uint32_t> px(canvas, canvas + 640 * 960);
            const auto& window = renderer->stretchToWindow();
            // Canvas and stretched window share one vector, so a single comparison covers drawing
            // and stretching.
            px.insert(px.end(), window.begin(), window.end());
            return px;
        });
    }
};

TEST_F(PixelKernelsFrames, TheBenchmarkSceneIsTheSameOnEveryBuild) {
    // The scene is built once before the comparison, so every path draws the same state of it.
    bench::runBusyScene();
    expectFramesAlike("benchmark scene");
}

}  // namespace
