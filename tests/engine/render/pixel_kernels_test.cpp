// Every build of the pixel kernels this processor runs (SSE2 and AVX2 on x86-64,
// NEON on arm64, under the emulator too) against the scalar build: the same
// pixels exactly, kernel by kernel and for whole frames of the render benchmark's
// scene.
#include "engine/render/pixel_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include "bench/render_scene.h"
#include "engine/director/director.h"
#include "engine/render/stretch.h"
#include "tests/support/render_test_util.h"

namespace {

using eng::KernelPath;

// Premultiplied pixels with sharp edges, gradients, clear and opaque runs.
std::vector<uint32_t> picture(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        uint32_t a = (i / 5) % 4 == 0 ? 255 : (i / 7) % 5 == 0 ? 0 : seed >> 24;
        uint32_t r = ((seed >> 16) & 0xff) * a / 255, g = ((seed >> 8) & 0xff) * a / 255;
        uint32_t b = static_cast<uint32_t>(i % 256) * a / 255;
        px[i] = a << 24 | r << 16 | g << 8 | b;
    }
    return px;
}

// The paths other than scalar, each run through fn and compared with scalar's result.
template <typename Fn>
void expectSameAsScalar(Fn fn) {
    ASSERT_TRUE(eng::useKernelPath(KernelPath::Scalar));
    const auto expected = fn();
    for (KernelPath path : eng::availableKernelPaths()) {
        ASSERT_TRUE(eng::useKernelPath(path));
        EXPECT_TRUE(fn() == expected) << eng::kernelPathName(path);
    }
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
#endif
}

TEST(PixelKernels, PremultiplyRoundsEveryChannelAndAlphaToNearest) {
    std::vector<uint32_t> straight;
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
        eng::premultiplyRgbaPixels(out.data(), out.data(), out.size());  // in place
        for (size_t i = 0; i < rgba.size(); ++i) {
            const uint32_t p = rgba[i], a = p >> 24;
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            const uint32_t r = p & 0xff, g = p >> 8 & 0xff, b = p >> 16 & 0xff;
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
            std::vector<uint32_t> px(n + 1, 7u);
            eng::fillPixels(px.data(), n, 0xff102030u);
            for (size_t i = 0; i < n; ++i) EXPECT_EQ(px[i], 0xff102030u);
            EXPECT_EQ(px[n], 7u);
            all.insert(all.end(), px.begin(), px.end());
        }
        return all;
    });
}

struct Sizes {
    int srcW, srcH, dstW, dstH;
};

class PixelKernelsStretch : public ::testing::TestWithParam<Sizes> {};

TEST_P(PixelKernelsStretch, IsTheSameOnEveryBuild) {
    const Sizes c = GetParam();
    const auto src = picture(c.srcW, c.srcH, 99);
    expectSameAsScalar([&] {
        std::vector<uint32_t> out(static_cast<size_t>(c.dstW) * static_cast<size_t>(c.dstH));
        EXPECT_TRUE(eng::stretchBilinear(src.data(), c.srcW, c.srcH, out.data(), c.dstW, c.dstH));
        return out;
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, PixelKernelsStretch,
                         ::testing::Values(Sizes{640, 960, 720, 1280}, Sizes{640, 960, 333, 501},
                                           Sizes{5, 3, 17, 9}, Sizes{64, 64, 63, 65},
                                           Sizes{2, 2, 1, 1}, Sizes{100, 40, 7, 300}));

// Quads turned, scaled, tinted and clipped, on both edges, over a busy target.
TEST(PixelKernels, QuadBlitIsTheSameOnEveryBuild) {
    const int sw = 37, sh = 29;
    const auto texels = picture(sw, sh, 5);
    const auto background = picture(160, 120, 11);
    expectSameAsScalar([&] {
        std::vector<uint32_t> target = background;
        eng::QuadTarget t{target.data(), 160, 120};
        eng::QuadSource s{texels.data(), sw, sh, sw};
        for (int i = 0; i < 40; ++i) {
            const float angle = 0.37f * static_cast<float>(i);
            const float scale = 0.3f + 0.11f * static_cast<float>(i % 13);
            eng::Affine m{std::cos(angle) * scale,          std::sin(angle) * scale,
                          -std::sin(angle) * scale,         std::cos(angle) * scale,
                          static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f};
            eng::QuadColor color{static_cast<uint16_t>(256 - i * 3), static_cast<uint16_t>(200 + i),
                                 static_cast<uint16_t>(i * 6), static_cast<uint16_t>(256 - i * 2)};
            const int bx = (i * 37) % 150 - 20, by = (i * 53) % 110 - 20;
            eng::blitQuad(t, s, m, bx, by, bx + i % 3, by, bx + 90, by + 80 - i, color,
                          i % 2 ? eng::QuadEdge::Clamp : eng::QuadEdge::Transparent);
        }
        return target;
    });
}

// Whole frames: the render benchmark's busy scene, canvas and window stretch.
class PixelKernelsFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        test::useAssetPack();
        eng::director().reset();
    }
    void TearDown() override {
        eng::useBestKernelPath();
        eng::director().reset();
    }

    void expectFramesAlike(const std::string& what) {
        SCOPED_TRACE(what);
        auto renderer = eng::Renderer::createHeadless(720, 1280);
        expectSameAsScalar([&] {
            renderer->clearCaches();
            renderer->renderScene();
            const uint32_t* canvas = renderer->canvasPixels();
            std::vector<uint32_t> px(canvas, canvas + 640 * 960);
            const auto& window = renderer->stretchToWindow();
            px.insert(px.end(), window.begin(), window.end());
            return px;
        });
    }
};

TEST_F(PixelKernelsFrames, TheBenchmarkSceneIsTheSameOnEveryBuild) {
    bench::runBusyScene();
    expectFramesAlike("benchmark scene");
}

}  // namespace
