// The sheet loader refuses what it cannot read.
#include "engine/render/sprite_frame.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_frame.h"
#include "tests/engine/render/render_test_util.h"

namespace {

class SheetTest : public ::testing::Test {
  protected:
    void SetUp() override { test::useAssetPack(); }
};

TEST_F(SheetTest, BadSheetsAreRefused) {
    EXPECT_FALSE(eng::spriteFrameCache().addSheet("render/missing.plist"));
    EXPECT_FALSE(eng::spriteFrameCache().addSheet("render/red.png")) << "not JSON";
    EXPECT_EQ(eng::spriteFrameCache().size(), 0u);
}

}  // namespace
