// A gallery photo holds the game's own frame: the built program takes a photo in the girl's
// dress-up while the desktop's stand-in banner is up, and the photo has no banner band over
// its top, while a screenshot of the window at that moment has one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/render_test_util.h"

namespace {

using platform_test::ScratchDir;
using platform_test::writeFile;

constexpr int kBannerRows = 100;  // window pixels, the default --banner-height
// The band's colour over any picture (24, 24, 24 at 240 of 255) is darker than this in
// every channel, and its label covers a small part of it.
constexpr int kBandDarkest = 40;
constexpr double kBandShare = 0.8;

// The share of the top rows that look like the banner band.
double bandShare(const test::Png& png) {
    int dark = 0;
    for (int y = 0; y < kBannerRows; ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const test::Rgb c = png.at(x, y);
            dark += c.r < kBandDarkest && c.g < kBandDarkest && c.b < kBandDarkest;
        }
    }
    return static_cast<double>(dark) / (kBannerRows * png.width());
}

TEST(GalleryPhoto, HasNoBannerBandOverItsTop) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "data");
    // Allowed at once, the banner comes up after the interstitial.
    writeFile(dir / "data/settings.json", "{\"bannerAllowed\": true}\n");
    writeFile(dir / "photo.script",
              "{\"tap\": \"grid_left/btn0\", \"at\": 6.0}\n"
              "{\"tap\": \"grid_right/0\", \"after\": 0.5}\n"
              "{\"shot\": \"" +
                  dir / "shown.png" +
                  "\", \"after\": 0.5}\n"
                  "{\"tap\": \"frameCamera\", \"after\": 0.5}\n"
                  "{\"quit\": true, \"after\": 1.5}\n");
    auto r = e2e::runVoyage("--headless --start GamePlaySceneDressupGirl --data " + dir.path() +
                            "/data --script " + dir.path() + "/photo.script --trace " + dir.path() +
                            "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    e2e::Trace trace(dir / "t.jsonl");
    const int taken = trace.find("capture", [](const e2e::Line& l) {
        return l.str("path").find("GalleryImageName.png") != std::string::npos;
    });
    const int saved = trace.find("photo_saved", [](const e2e::Line& l) { return l.flag("ok"); });
    ASSERT_GE(taken, 0) << "no photo was taken";
    ASSERT_GT(saved, taken) << "the photo was not saved";
    bool bannerUp = false;  // as the last banner line before the photo left it
    for (int i = 0; i < taken; ++i) {
        if (trace.lines()[i].ev() == "banner") bannerUp = trace.lines()[i].flag("visible");
    }
    ASSERT_TRUE(bannerUp) << "the banner was not up when the photo was taken";

    test::Png shown(dir / "shown.png");
    ASSERT_TRUE(shown.ok());
    EXPECT_GT(bandShare(shown), kBandShare) << "the window shows the band";
    test::Png photo(trace.lines()[saved].str("path"));
    ASSERT_TRUE(photo.ok()) << trace.lines()[saved].str("path");
    EXPECT_LT(bandShare(photo), 0.05) << "the photo holds the banner band";
}

}  // namespace
