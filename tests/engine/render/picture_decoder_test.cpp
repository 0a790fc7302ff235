// The picture decoder: PNG only, by signature, with the size from the header checked
// before any pixel exists. Fixture files stand for what a hostile server could send.
#include "engine/render/picture_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"
#include "engine/render/texture.h"
#include "tests/support/render_test_util.h"

namespace {

const std::string kDir = VOYAGE_FIXTURE_DIR "/pictures/";

struct RefusedCase {
    const char* name;
    const char* file;
    const char* whyHas;
};

class RefusedPictureTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPictureTest, IsRefusedWithTheReason) {
    const RefusedCase& c = GetParam();
    std::string why;
    EXPECT_FALSE(eng::decodePngFile(kDir + c.file, &why));
    EXPECT_NE(why.find(c.whyHas), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RefusedPictureTest,
    ::testing::Values(
        // 30000 x 30000 rectangle: must never reach an SVG decoder.
        RefusedCase{"svg_named_png", "svg_named_png.png", "not a PNG picture"},
        // A 57-byte header claiming 1,000,000 x 1,000,000: refused before allocation.
        RefusedCase{"million_a_side", "claims_a_million_a_side.png", "over the limit"},
        RefusedCase{"twelve_thousand", "twelve_thousand_a_side.png", "12000 x 12000"},
        RefusedCase{"pixel_count", "over_the_pixel_count.png", "over the limit"},
        RefusedCase{"cut_short", "cut_short.png", "damaged PNG picture"},
        // 1175 bytes whose data chunk claims 268 MB: the PNG loader would read on past the
        // end for minutes (found by the fuzzer).
        RefusedCase{"chunk_past_the_end", "chunk_past_the_end.png", "runs past the end"},
        RefusedCase{"missing", "nowhere.png", "cannot open"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PictureDecoderTest, AGoodPictureDecodesToStraightRgba) {
    std::string why;
    auto picture = eng::decodePngFile(kDir + "three_by_two.png", &why);
    ASSERT_TRUE(picture) << why;
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    ASSERT_EQ(picture->rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(picture->rgba[0], 255);
    EXPECT_EQ(picture->rgba[1], 0);
    EXPECT_EQ(picture->rgba[3], 255);
}

TEST(PictureDecoderTest, HeaderCheckNeedsSignatureAndHeaderChunk) {
    std::string why;
    EXPECT_FALSE(eng::checkPngHeader("", &why));
    EXPECT_FALSE(eng::checkPngHeader("\x89PNG\r\n\x1a\n", &why));
    EXPECT_NE(why.find("no header chunk"), std::string::npos) << why;
}

TEST(PictureDecoderTest, TheTextureCacheRefusesWhatTheDecoderRefusesWithALogLine) {
    test::useAssetPack();
    eng::assetPaths().setRoot(kDir);
    std::vector<std::string> logs;
    eng::setTraceSink([&](std::string_view kind, std::span<const eng::TraceField> fields) {
        if (kind != "log") return;
        for (const auto& f : fields) {
            if (auto* s = std::get_if<std::string>(&f.value)) logs.push_back(*s);
        }
    });
    EXPECT_FALSE(eng::textureCache().load("svg_named_png.png"));
    EXPECT_FALSE(eng::textureCache().load("claims_a_million_a_side.png"));
    auto good = eng::textureCache().load("three_by_two.png");
    eng::setTraceSink({});
    ASSERT_TRUE(good);
    EXPECT_EQ(good->width(), 3);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("svg_named_png.png: not a PNG picture"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("over the limit"), std::string::npos) << logs[1];
    eng::textureCache().removeAll();
    test::useAssetPack();
}

}  // namespace
