// The sheet loader refuses what it cannot read.
#include "engine/render/sprite_frame.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"
#include "tests/support/render_test_util.h"

namespace {

// Checks how the sheet loader treats input it cannot use. A sheet that is missing or is not JSON
// is refused whole, while a sheet with some damaged frames still loads its good ones and logs a
// line for each bad one. Both tests go through the shared sprite frame cache, and their exact
// counts, 0 and 1, hold only if it starts without entries.
class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override { test::useAssetPack(); }
};

TEST_F(SheetTest, BadSheetsAreRefused) {
    EXPECT_FALSE(eng::spriteFrameCache().addSheet("render/missing.plist"));
    EXPECT_FALSE(eng::spriteFrameCache().addSheet("render/red.png")) << "not JSON";
    EXPECT_EQ(eng::spriteFrameCache().size(), 0u);
}

// A damaged frame is skipped with a line naming the sheet, the frame and the field; the
// sheet's good frames load.
TEST_F(SheetTest, DamagedFramesAreSkippedWithTheFieldNamed) {
    std::vector<std::string> logs;
    // The sink must be in place before addSheet, which logs while it loads.
    eng::setTraceSink([&](std::string_view kind, std::span<const eng::TraceField> fields) {
        if (kind != "log") return;
        for (const auto& f : fields) {
            if (auto* s = std::get_if<std::string>(&f.value)) logs.push_back(*s);
        }
    });
    const std::string sheet = VOYAGE_FIXTURE_DIR "/damaged/sheet_damaged.plist";
    EXPECT_TRUE(eng::spriteFrameCache().addSheet(sheet));
    // The sink holds a reference to logs, so it is removed before that vector goes away.
    eng::setTraceSink({});
    EXPECT_EQ(eng::spriteFrameCache().size(), 1u);
    EXPECT_TRUE(eng::spriteFrameCache().find("good.png"));
    const std::pair<const char*, const char*> expected[] = {
        {"no_width.png", "\"w\" is missing"},
        {"far_x.png", "reaches outside"},
        {"negative_h.png", "\"h\" must be above 0"},
        {"text_y.png", "\"y\" is missing or not a number"},
        {"not_object.png", "is not an object"}};
    for (auto [frame, needle] : expected) {
        int lines = 0;
        for (const auto& line : logs) {
            // Each line adds 1 only if it holds all three texts, so details split over several
            // lines do not count.
            lines += line.find(sheet) != std::string::npos &&
                     line.find(frame) != std::string::npos &&
                     line.find(needle) != std::string::npos;
        }
        EXPECT_EQ(lines, 1) << frame;
    }
}

}  // namespace
