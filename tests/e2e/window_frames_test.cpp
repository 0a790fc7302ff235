// What a window shows is what a headless run draws: the built program plays the same
// script in a window (SDL's dummy video driver, a real SDL window and renderer) and
// headless, through Packing's completion (its bursts fly on off the screen after all
// else stands still), the switch to the next activity and the exit dialog, with the
// banner up. A shot in a window is read back from the window itself, so each pair of
// shots must be the same, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/render_test_util.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ScratchDir;
using platform_test::writeFile;

const std::vector<std::string> kShots = {"playing",   "completing", "completed",
                                         "switching", "next-scene", "exit-dialog"};

// Its shots go into `folder`.
std::string script(const std::string& folder) {
    std::string s;
    auto drag = [&](int item, double after) {
        s += "{\"drag\": \"btn" + std::to_string(item) +
             "\", \"to\": \"fixed5\", \"steps\": 4, \"after\": " + std::to_string(after) + "}\n";
    };
    auto shot = [&](const std::string& name, double after) {
        s += "{\"shot\": \"" + folder + "/" + name + ".png\", \"after\": " + std::to_string(after) +
             "}\n";
    };
    // The interstitial (1 s here) is over 3.1 s in.
    s += "{\"at\": 3.5, \"drag\": \"btn0\", \"to\": \"fixed5\", \"steps\": 4}\n";
    for (int i = 1; i < 6; ++i) drag(i, 1.0);
    shot("playing", 0.5);
    drag(6, 3.5);  // the sixth item keeps touch off for 3.8 s
    for (int i = 7; i < 13; ++i) drag(i, 1.0);
    shot("completing", 3);
    shot("completed", 5);  // the coins paid, the last bursts off the screen
    s += "{\"tap\": \"frameNext\", \"after\": 0.5}\n";
    shot("switching", 0.4);
    shot("next-scene", 4);
    s += "{\"key\": \"back\", \"after\": 0.5}\n";
    shot("exit-dialog", 1);
    s += "{\"quit\": true, \"after\": 0.2}\n";
    return s;
}

// Plays the script headless or in a window; its shots, data and trace go into `folder`.
e2e::Result play(const ScratchDir& dir, const std::string& folder, bool headless) {
    const std::string at = dir / folder;
    fs::create_directories(at + "/data");
    // Allowed at once, the banner comes up after the interstitial.
    writeFile(at + "/data/settings.json", "{\"bannerAllowed\": true}\n");
    writeFile(at + "/frames.script", script(at));
    return e2e::runVoyage(std::string(headless ? "--headless " : "") +
                          "--interstitial-seconds 1 --start GamePlayScenePacking --data " + at +
                          "/data --script " + at + "/frames.script --trace " + at + "/t.jsonl");
}

TEST(WindowFrames, AreWhatAHeadlessRunDrawsThroughACompletionASwitchAndTheExitDialog) {
    ScratchDir dir;
    e2e::Result headless = play(dir, "headless", true);
    ASSERT_EQ(headless.status, 0) << headless.output;

    const char* oldVideo = std::getenv("SDL_VIDEODRIVER");
    const std::string savedVideo = oldVideo ? oldVideo : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    e2e::Result window = play(dir, "window", false);
    if (oldVideo) {
        setenv("SDL_VIDEODRIVER", savedVideo.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    ASSERT_EQ(window.status, 0) << window.output;

    e2e::Trace trace(dir / "window/t.jsonl");
    EXPECT_GE(trace.find("banner", [](const e2e::Line& l) { return l.flag("visible"); }), 0)
        << "the banner never came up";
    EXPECT_GE(
        trace.find("scene",
                   [](const e2e::Line& l) { return l.str("name") == "GamePlaySceneAirport"; }),
        0)
        << "Next did not switch the scene";

    for (const std::string& name : kShots) {
        test::Png expected(dir / ("headless/" + name + ".png"));
        test::Png shown(dir / ("window/" + name + ".png"));
        ASSERT_TRUE(expected.ok()) << name;
        ASSERT_TRUE(shown.ok()) << name;
        ASSERT_EQ(shown.width(), expected.width()) << name;
        ASSERT_EQ(shown.height(), expected.height()) << name;
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const test::Rgb a = expected.at(x, y), b = shown.at(x, y);
                if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        EXPECT_EQ(differing, 0) << name << ": " << differing << " pixels differ, the first at ("
                                << firstX << ", " << firstY << "): window "
                                << shown.at(firstX, firstY) << ", headless "
                                << expected.at(firstX, firstY);
    }
}

}  // namespace
