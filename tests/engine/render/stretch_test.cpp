// The stretch against pixman's bilinear scale with pad repeat, which it replaces:
// every channel within one step, up, down, 1:1 and at odd sizes, for the window and
// for pictures (a part of a texture fitted to a box); any piece of it is that piece
// of the whole.
#include "engine/render/stretch.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

// Premultiplied ARGB with sharp edges, gradients and noise, so every weight and
// the borders matter.
std::vector<uint32_t> testPicture(int w, int h) {
    // The width is widened before the multiplication, so the product is not computed in int.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The fixed start value and unsigned wraparound give the same noise on every run, so a
            // failure can be repeated.
            seed = seed * 1664525u + 1013904223u;
            // Blocks of 7 x 5 pixels: at (0, 0) the sum is 0 and the block is opaque, at (7, 0) it
            // is 1 and each pixel takes its alpha from the noise.
            uint32_t a = ((x / 7 + y / 5) % 3 == 0) ? 255 : (seed >> 24);
            // Each colour is scaled by alpha, so none exceeds it, as premultiplied pixels require.
            // At x 320 of 640 with alpha 128: 320 * 255 / 640 = 127, then 127 * 128 / 255 = 63.
            uint32_t r = (x * 255 / w) * a / 255;
            uint32_t g = ((seed >> 8) & 0xff) * a / 255;
            uint32_t b = ((x ^ y) & 1 ? 255 : 0) * a / 255;
            px[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return px;
}

// Gives the reference result. The source is taken by non-const reference because pixman wants a
// writable pointer to the pixels, and strides are passed in bytes, hence the times 4.
std::vector<uint32_t> pixmanStretch(std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, out.data(), dw * 4);
    pixman_transform_t t;
    // A pixman transform maps output positions back to source positions, so the factor is source
    // over output: 640 to 320 gives 2.0. The ratio is taken in float before it becomes 16.16 fixed
    // point; the picture test further down divides in double.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<float>(sw) / dw),
                                pixman_double_to_fixed(static_cast<float>(sh) / dh));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples past the border repeat the edge pixel. Without this they would read as transparent
    // and darken the outermost outputs.
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
    // Dropping the references frees only pixman's image objects; the pixels stay with the two
    // vectors.
    pixman_image_unref(d);
    pixman_image_unref(s);
    return out;
}

struct Case {
    int srcW, srcH, dstW, dstH;
    // GoogleTest prints the parameter through this operator, so a failing case shows its sizes
    // instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Case& c) {
        return os << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH;
    }
};

class StretchTest : public ::testing::TestWithParam<Case> {};

TEST_P(StretchTest, MatchesPixmanWithinOneStep) {
    const Case c = GetParam();
    std::vector<uint32_t> src = testPicture(c.srcW, c.srcH);
    std::vector<uint32_t> expected = pixmanStretch(src, c.srcW, c.srcH, c.dstW, c.dstH);
    // Filled with a marker value so that an output the stretch never writes shows up as a
    // difference.
    std::vector<uint32_t> got(expected.size(), 0xdeadbeefu);
    ASSERT_TRUE(eng::stretchBilinear(src.data(), c.srcW, c.srcH, got.data(), c.dstW, c.dstH));
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        // Channels are compared one byte at a time, because a single step in red would be a
        // difference of 0x10000 in the whole word.
        for (int shift = 0; shift < 32; shift += 8) {
            int diff = std::abs(static_cast<int>((got[i] >> shift) & 0xff) -
                                static_cast<int>((expected[i] >> shift) & 0xff));
            // Only the largest difference is kept, so a bad stretch gives one message rather than
            // thousands. Its index turns back into a position: 1450 at width 720 is x 10, y 2.
            if (diff > worst) {
                worst = diff;
                worstAt = i;
            }
        }
    }
    EXPECT_LE(worst, 1) << "at x " << worstAt % c.dstW << " y " << worstAt / c.dstW << ": got "
                        << std::hex << got[worstAt] << ", pixman " << expected[worstAt];
}

// Each size runs through both StretchTest bodies. The list mixes directions: 9 x 9 to 40 x 3 grows
// across and shrinks down, while 37 x 23 to 101 x 23 leaves the height alone.
INSTANTIATE_TEST_SUITE_P(Sizes, StretchTest,
                         ::testing::Values(Case{640, 960, 720, 1280}, Case{640, 960, 1000, 960},
                                           Case{640, 960, 320, 480}, Case{640, 960, 1001, 1283},
                                           Case{640, 960, 640, 960}, Case{640, 960, 203, 301},
                                           Case{37, 23, 101, 23}, Case{9, 9, 40, 3},
                                           Case{2, 2, 7, 5}, Case{37, 23, 5, 3}));

// Any rectangle of the stretch, written where the caller points with its own row
// stride, is that rectangle of the whole exactly, and nothing beside it is touched;
// the outputs said to read a run of source pixels are all that change when it does.
TEST_P(StretchTest, AnyPieceIsThatPieceOfTheWhole) {
    const Case c = GetParam();
    std::vector<uint32_t> src = testPicture(c.srcW, c.srcH);
    std::vector<uint32_t> whole(static_cast<size_t>(c.dstW) * c.dstH);
    ASSERT_TRUE(eng::stretchBilinear(src.data(), c.srcW, c.srcH, whole.data(), c.dstW, c.dstH));
    const int w = c.dstW, h = c.dstH;
    // Whole, single pixels at the corners, odd pieces at each edge and inside.
    const int pieces[][4] = {{0, 0, w, h},
                             {0, 0, 1, 1},
                             {w - 1, h - 1, w, h},
                             {0, h / 3, w, h / 2},
                             {w / 3, 0, w / 2 + 1, h},
                             {0, 0, (w + 1) / 2, 1},
                             {w - (w + 2) / 3, h - 1, w, h},
                             {w / 5, h / 4, std::min(w, w / 5 + 9), std::min(h, h / 4 + 3)},
                             {0, h - (h + 1) / 2, std::min(w, 3), h}};
    constexpr uint32_t kUntouched = 0x5a5a5a5au;
    // The walks are made from the full source and output sizes, not from the piece, so every piece
    // samples at the positions the whole stretch uses.
    const eng::StretchWalk walkX = eng::windowWalk(c.srcW, c.dstW);
    const eng::StretchWalk walkY = eng::windowWalk(c.srcH, c.dstH);
    for (const auto& p : pieces) {
        // For 640 x 960 to 203 x 301 the inner piece is x 40..49, y 75..78: 9 x 3 pixels with a
        // stride of 12, in a buffer of 5 * 12 = 60.
        const int pw = p[2] - p[0], ph = p[3] - p[1], stride = pw + 3;
        // A guard row each side and three guard pixels after each row.
        std::vector<uint32_t> got(static_cast<size_t>(ph + 2) * stride, kUntouched);
        // The source width appears twice because the rows are packed, making the stride equal to
        // the width. The piece's ends are exclusive, and the destination is the piece's own top
        // left pixel, one row in to skip the upper guard row.
        const eng::StretchJob job{src.data(),
                                  c.srcW,
                                  c.srcW,
                                  c.srcH,
                                  c.dstW,
                                  c.dstH,
                                  walkX,
                                  walkY,
                                  p[0],
                                  p[1],
                                  p[2],
                                  p[3],
                                  got.data() + stride,
                                  stride};
        ASSERT_TRUE(eng::stretchPiece(job));
        // Rows -1 and ph are the guard rows, so the buffer index is shifted by one row.
        for (int y = -1; y <= ph; ++y) {
            for (int x = 0; x < stride; ++x) {
                const uint32_t at = got[static_cast<size_t>(y + 1) * stride + x];
                if (y < 0 || y == ph || x >= pw) {
                    ASSERT_EQ(at, kUntouched) << "beside the piece at " << x << ", " << y;
                } else {
                    ASSERT_EQ(at, whole[static_cast<size_t>(p[1] + y) * c.dstW + p[0] + x])
                        << "piece " << p[0] << "," << p[1] << " to " << p[2] << "," << p[3]
                        << " at " << x << ", " << y;
                }
            }
        }
    }
    // Pieces outside the output are refused.
    uint32_t out = 0;
    // In turn: an end before its start, a bottom one row past the output, and a negative start.
    // The single output pixel is enough because a refused job has to write nothing.
    for (const auto& p : {std::array<int, 4>{1, 0, 0, 1}, std::array<int, 4>{0, 0, w, h + 1},
                          std::array<int, 4>{-1, 0, 1, 1}}) {
        const eng::StretchJob job{src.data(), c.srcW, c.srcW, c.srcH, c.dstW, c.dstH, walkX,
                                  walkY,      p[0],   p[1],   p[2],   p[3],   &out,   1};
        EXPECT_FALSE(eng::stretchPiece(job));
    }
    // A changed source column and row reach only the outputs said to read them.
    for (const int at : {0, c.srcW / 2, c.srcW - 1}) {
        // The first, middle and last columns are tried, so both borders, where edge pixels are
        // repeated, are covered.
        std::vector<uint32_t> changed = src;
        // The XOR turns each red and blue value v into 255 - v, which always differs from v
        // because 255 is odd. Alpha and green stay as they were.
        for (int y = 0; y < c.srcH; ++y)
            changed[static_cast<size_t>(y) * c.srcW + at] ^= 0x00ff00ffu;
        std::vector<uint32_t> after(whole.size());
        ASSERT_TRUE(eng::stretchBilinear(changed.data(), c.srcW, c.srcH, after.data(), w, h));
        int from = 0, to = 0;
        // Asks which output columns read source column at, passed as the half-open run [at, at +
        // 1); the answer is half-open too.
        eng::outputsReading(walkX, c.srcW, c.dstW, at, at + 1, &from, &to);
        for (int x = 0; x < w; ++x) {
            // Columns inside the range are not checked, so a range wider than needed passes, but
            // one that misses a changed column fails.
            if (x >= from && x < to) continue;
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(after[static_cast<size_t>(y) * w + x],
                          whole[static_cast<size_t>(y) * w + x])
                    << "column " << x << " outside [" << from << ", " << to << ") changed";
            }
        }
    }
}

// A picture's texels [x, x + w) x [y, y + h) of a larger texture (its rows a stride
// apart) fitted to a box, as pixman's scale transform of that sub-image draws it.
struct Picture {
    // The rectangle must lie inside the texture, since the test points straight into the texture's
    // pixels without clamping.
    int texW, texH, x, y, w, h, drawnW, drawnH;
    friend std::ostream& operator<<(std::ostream& os, const Picture& p) {
        return os << p.w << "x" << p.h << " at " << p.x << "," << p.y << " of " << p.texW << "x"
                  << p.texH << " to " << p.drawnW << "x" << p.drawnH;
    }
};

class PictureScaleTest : public ::testing::TestWithParam<Picture> {};

TEST_P(PictureScaleTest, MatchesPixmansScaleOfTheSubImageWithinOneStep) {
    const Picture p = GetParam();
    std::vector<uint32_t> tex = testPicture(p.texW, p.texH);
    // For the 61 x 40 picture at 17, 9 of a texture 300 wide, this is pixel 9 * 300 + 17 = 2717.
    uint32_t* sub = tex.data() + static_cast<size_t>(p.y) * p.texW + p.x;
    std::vector<uint32_t> expected(static_cast<size_t>(p.drawnW) * p.drawnH);
    // The size is the sub-image's but the row step is the full texture's, so pad repeat works from
    // the rectangle's edge. A stretch that blended in neighbouring texels would differ from this
    // at the borders.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, p.w, p.h, sub, p.texW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, p.drawnW, p.drawnH,
                                                 expected.data(), p.drawnW * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(p.w) / p.drawnW),
                                pixman_double_to_fixed(static_cast<double>(p.h) / p.drawnH));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, p.drawnW, p.drawnH);
    pixman_image_unref(d);
    pixman_image_unref(s);

    std::vector<uint32_t> got(expected.size(), 0xdeadbeefu);
    // pictureJob is given no destination, so dst has to be set before the job runs. The result is
    // read back as packed rows of drawnW pixels.
    eng::StretchJob job = eng::pictureJob(sub, p.texW, p.w, p.h, p.drawnW, p.drawnH);
    job.dst = got.data();
    ASSERT_TRUE(eng::stretchPiece(job));
    for (size_t i = 0; i < got.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int diff = std::abs(static_cast<int>((got[i] >> shift) & 0xff) -
                                      static_cast<int>((expected[i] >> shift) & 0xff));
            ASSERT_LE(diff, 1) << "at x " << i % p.drawnW << " y " << i / p.drawnW << ": got "
                               << std::hex << got[i] << ", pixman " << expected[i];
        }
    }
}

// Two rectangles touch the texture's limits: the one at 298 is just 2 texels wide, and the one at
// 290, 88 ends exactly at 300, 90, the bottom right corner.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureScaleTest,
                         ::testing::Values(Picture{128, 128, 0, 0, 128, 128, 200, 200},
                                           Picture{128, 128, 0, 0, 128, 128, 64, 64},
                                           Picture{128, 128, 0, 0, 128, 128, 47, 131},
                                           Picture{128, 128, 0, 0, 128, 128, 128, 128},
                                           Picture{300, 90, 17, 9, 61, 40, 183, 17},
                                           Picture{300, 90, 298, 0, 2, 90, 5, 30},
                                           Picture{300, 90, 290, 88, 10, 2, 3, 77}));

// A 1 x 1 source returns false and leaves the first output pixel as it was, so a caller must check
// the result and draw some other way. The 2 x 2 source in the sizes above has to succeed.
TEST(Stretch, LeavesTooSmallSourcesToPixman) {
    uint32_t one = 0xff102030u;
    uint32_t out[4] = {};
    EXPECT_FALSE(eng::stretchBilinear(&one, 1, 1, out, 2, 2));
    EXPECT_EQ(out[0], 0u);
}

}  // namespace
