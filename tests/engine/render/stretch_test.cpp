// The window stretch against pixman's bilinear scale with pad repeat, which it
// replaces: every channel within one step, up, down and at odd sizes.
#include "engine/render/stretch.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

// Premultiplied ARGB with sharp edges, gradients and noise, so every weight and
// the borders matter.
std::vector<uint32_t> testPicture(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t a = ((x / 7 + y / 5) % 3 == 0) ? 255 : (seed >> 24);
            uint32_t r = (x * 255 / w) * a / 255;
            uint32_t g = ((seed >> 8) & 0xff) * a / 255;
            uint32_t b = ((x ^ y) & 1 ? 255 : 0) * a / 255;
            px[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return px;
}

std::vector<uint32_t> pixmanStretch(std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, out.data(), dw * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<float>(sw) / dw),
                                pixman_double_to_fixed(static_cast<float>(sh) / dh));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
    pixman_image_unref(d);
    pixman_image_unref(s);
    return out;
}

struct Case {
    int srcW, srcH, dstW, dstH;
    friend std::ostream& operator<<(std::ostream& os, const Case& c) {
        return os << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH;
    }
};

class StretchTest : public ::testing::TestWithParam<Case> {};

TEST_P(StretchTest, MatchesPixmanWithinOneStep) {
    const Case c = GetParam();
    std::vector<uint32_t> src = testPicture(c.srcW, c.srcH);
    std::vector<uint32_t> expected = pixmanStretch(src, c.srcW, c.srcH, c.dstW, c.dstH);
    std::vector<uint32_t> got(expected.size(), 0xdeadbeefu);
    ASSERT_TRUE(eng::stretchBilinear(src.data(), c.srcW, c.srcH, got.data(), c.dstW, c.dstH));
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            int diff = std::abs(static_cast<int>((got[i] >> shift) & 0xff) -
                                static_cast<int>((expected[i] >> shift) & 0xff));
            if (diff > worst) {
                worst = diff;
                worstAt = i;
            }
        }
    }
    EXPECT_LE(worst, 1) << "at x " << worstAt % c.dstW << " y " << worstAt / c.dstW << ": got "
                        << std::hex << got[worstAt] << ", pixman " << expected[worstAt];
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchTest,
                         ::testing::Values(Case{640, 960, 720, 1280}, Case{640, 960, 1000, 960},
                                           Case{640, 960, 320, 480}, Case{640, 960, 1001, 1283},
                                           Case{2, 2, 7, 5}, Case{37, 23, 5, 3}));

// A range of rows, written where the caller points, is those rows of the whole
// stretch exactly, and nothing beside them is touched.
TEST_P(StretchTest, ARangeOfRowsIsThoseRowsOfTheWhole) {
    const Case c = GetParam();
    std::vector<uint32_t> src = testPicture(c.srcW, c.srcH);
    std::vector<uint32_t> whole(static_cast<size_t>(c.dstW) * c.dstH);
    ASSERT_TRUE(eng::stretchBilinear(src.data(), c.srcW, c.srcH, whole.data(), c.dstW, c.dstH));
    const int ranges[][2] = {{0, 1}, {0, c.dstH}, {c.dstH / 3, c.dstH / 2}, {c.dstH - 1, c.dstH}};
    constexpr uint32_t kUntouched = 0x5a5a5a5au;
    for (const auto& r : ranges) {
        const size_t rows = static_cast<size_t>(r[1] - r[0]);
        // One guard row each side.
        std::vector<uint32_t> got((rows + 2) * c.dstW, kUntouched);
        ASSERT_TRUE(eng::stretchBilinearRows(src.data(), c.srcW, c.srcH, got.data() + c.dstW,
                                             c.dstW, c.dstH, r[0], r[1]));
        for (int x = 0; x < c.dstW; ++x) {
            ASSERT_EQ(got[x], kUntouched);
            ASSERT_EQ(got[(rows + 1) * c.dstW + x], kUntouched);
        }
        EXPECT_TRUE(std::equal(got.begin() + c.dstW, got.end() - c.dstW,
                               whole.begin() + static_cast<ptrdiff_t>(r[0]) * c.dstW))
            << "rows " << r[0] << " to " << r[1];
    }
    uint32_t out = 0;
    EXPECT_FALSE(eng::stretchBilinearRows(src.data(), c.srcW, c.srcH, &out, c.dstW, c.dstH, 1, 0));
    EXPECT_FALSE(
        eng::stretchBilinearRows(src.data(), c.srcW, c.srcH, &out, c.dstW, c.dstH, 0, c.dstH + 1));
}

TEST(Stretch, LeavesTooSmallSourcesToPixman) {
    uint32_t one = 0xff102030u;
    uint32_t out[4] = {};
    EXPECT_FALSE(eng::stretchBilinear(&one, 1, 1, out, 2, 2));
    EXPECT_EQ(out[0], 0u);
}

}  // namespace
