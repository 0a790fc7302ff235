// The whole trip through the built program: tests/e2e/whole_trip.script plays from
// launch through the ten activities, each left by its own Next, to the photo result,
// saves the picture there and goes home to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/activity_table.h"
#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {

using e2e::Line;
using e2e::Trace;

constexpr const char* kPhotoResult = "GamePlaySceneSnapShot";
constexpr const char* kCompletionSound = "apply-on-completion-popup.mp3";

int coinsSetTo(const Trace& trace, int coins) {
    return trace.find("setting", [&](const Line& l) {
        return l.str("key") == "totalCoins" &&
               json_integer_value(json_object_get(l.obj, "value")) == coins;
    });
}

TEST(WholeTrip, TenActivitiesByTheirOwnNextToThePhotoResultAndHome) {
    platform_test::ScratchDir dir;
    auto r = e2e::runVoyage("--headless --data " + dir.path() + "/data --script " +
                            VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script --trace " + dir.path() +
                            "/t.jsonl");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> trip = activityTrip();
    Trace trace(dir / "t.jsonl");
    for (const Line& l : trace.lines()) {
        EXPECT_NE(l.ev(), "script_error") << "at " << l.num("t") << ": " << l.str("error");
        EXPECT_FALSE(l.ev() == "log" &&
                     l.str("text").find("not in this build") != std::string::npos)
            << l.str("text");
    }

    // The scenes from the first activity on, one after the other, with nothing between:
    // every activity was left by its Next, the last by its camera.
    std::vector<std::string> scenes;
    for (const Line& l : trace.lines()) {
        if (l.ev() == "scene") scenes.push_back(l.str("name"));
    }
    std::vector<std::string> expected = trip;
    expected.push_back(kPhotoResult);
    expected.push_back("MainMenu");
    auto first = std::find(scenes.begin(), scenes.end(), trip.front());
    ASSERT_NE(first, scenes.end()) << "the trip never reached Packing";
    EXPECT_EQ(std::vector<std::string>(first, scenes.end()), expected);

    // One completion sequence in each activity, each paying 10 coins before the switch:
    // 20 at launch, 120 at the end.
    int completions = 0;
    for (const Line& l : trace.lines()) {
        completions += l.ev() == "effect" && l.str("path") == kCompletionSound;
    }
    EXPECT_EQ(completions, 10);
    for (size_t k = 0; k < trip.size(); ++k) {
        const int paid = coinsSetTo(trace, 30 + 10 * static_cast<int>(k));
        const std::string& next = k + 1 < trip.size() ? trip[k + 1] : kPhotoResult;
        const int left = trace.find("scene", [&](const Line& l) { return l.str("name") == next; });
        ASSERT_GE(paid, 0) << trip[k] << " did not pay its coins";
        EXPECT_LT(paid, left) << trip[k] << " was left before its coins came";
    }
    EXPECT_GE(coinsSetTo(trace, 120), 0);

    // The photo result saved the picture, then Home led to the main menu.
    const int shown =
        trace.find("scene", [](const Line& l) { return l.str("name") == kPhotoResult; });
    const int saved = trace.find(
        "send", [](const Line& l) { return l.str("json").find("savePhoto") != std::string::npos; },
        shown);
    EXPECT_GT(saved, shown);
    EXPECT_GE(trace.find("photo_saved", saved), 0);
}

}  // namespace
