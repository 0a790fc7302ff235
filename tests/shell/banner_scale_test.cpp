// Banner arithmetic: the height text, the device screen height, and the scale that never
// flips or crushes the scene (a banner over a quarter of the screen is no banner).
#include "shell/banner_scale.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "tests/support/engine_fixture.h"

namespace {

class BannerScaleTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::setLogToStderr(false);
    }
    void TearDown() override {
        eng::setLogToStderr(true);
        EngineTest::TearDown();
    }
};

TEST(BannerHeightFromText, LeadingDigitsSaturating) {
    struct Case {
        const char* text;
        long long height;
    } cases[] = {{"90", 90},
                 {"90px", 90},
                 {"", 0},
                 {"abc", 0},
                 {"-5", 0},
                 {" 90", 0},
                 {"2147483647", kMaxBannerHeightPx},
                 {"2147483648", kMaxBannerHeightPx},
                 {"123456789012345678901234567890", kMaxBannerHeightPx}};
    eng::setLogToStderr(false);
    for (const auto& c : cases) EXPECT_EQ(bannerHeightFromText(c.text), c.height) << c.text;
    eng::setLogToStderr(true);
}

TEST_F(BannerScaleTest, ScaleLeavesTheBannerBandOrNothing) {
    struct Case {
        long long banner;
        int screen;
        double scale;
    } cases[] = {
        {100, 1920, 1.0 - 100.0 / 1920.0},  // about 0.948
        {0, 1920, 1.0},
        {480, 1920, 0.75},  // a quarter: the most a banner may take
        {481, 1920, 1.0},   // just over a quarter: no banner
        {1279, 1280, 1.0},  // one pixel row short of the screen: would crush the scene
        {1919, 1920, 1.0},
        {1920, 1920, 1.0},  // the whole screen: would crush the scene to nothing
        {5000, 1920, 1.0},  // more than the screen: would flip it
        {-5, 1920, 1.0},
        {100, 0, 1.0},  // no screen height known: no division by zero
        {kMaxBannerHeightPx, 1920, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(bannerScale(c.banner, c.screen), c.scale)
            << c.banner << " on " << c.screen;
    }
    EXPECT_NEAR(bannerScale(100, 1920), 0.948, 0.001);
    EXPECT_EQ(usableBannerHeight(100, 1920), 100);
    EXPECT_EQ(usableBannerHeight(1920, 1920), 0);
}

TEST_F(BannerScaleTest, DeviceSceneHeightIsTheWindowHeightInPixels) {
    for (int h : {960, 1920, 1794, 2340, 1337}) {
        eng::director().setWindowSize(1080, h);
        EXPECT_EQ(deviceSceneHeight(), h);
    }
}

}  // namespace
