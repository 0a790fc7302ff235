// The main menu: the Play button out of reach until it has slid in, the squash and
// the switch to the story, the eyes that follow the finger, the more-fun button
// ending the idle and balloon cycles, and what its set-up writes.
#include "menus/main_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/menu.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "tests/support/menu_fixture.h"

namespace {

constexpr eng::Vec2 kPlayFinalSpot{519, 470};  // inside the Play button once it has arrived
constexpr eng::Vec2 kBackground{320, 300};     // on the couple, away from every button

class MainMenuTest : public test::MenuTest {
  protected:
    // B: the title's entry "bg" in whole seconds, in frames of the game.
    int entryFrames(MainMenu* menu) const {
        return menu->titleTimeline()->animationFrames("bg") / 30 * 30;
    }
    void expectEyesAtRest(MainMenu* menu) const {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(menu->eye(i)->position(), menu->eyeRest(i)) << i;
    }
};

TEST_F(MainMenuTest, SetUpAllowsTheBannerHidesItAndStartsTheMusic) {
    struct Case {
        bool soundOn;
        bool music;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        eng::audio().clearLog();
        sent.clear();
        eng::settings().setBool("KSound", c.soundOn);
        eng::settings().setBool("isOnMain", false);
        eng::settings().setBool("isAdShowing", true);
        eng::director().reset();
        auto* menu = start<MainMenu>();
        ASSERT_NE(menu, nullptr);
        bool music = false;
        for (const auto& e : eng::audio().log()) music |= e.kind == "music" && e.path == "bg.mp3";
        EXPECT_EQ(music, c.music);
        EXPECT_TRUE(eng::settings().getBool("bannerAllowed", false));
        EXPECT_TRUE(eng::settings().getBool("isOnMain", false));
        EXPECT_FALSE(eng::settings().getBool("isAdShowing", true));
        EXPECT_TRUE(wasSent("hideAd"));
        EXPECT_FLOAT_EQ(menu->scaleY(), 1.0f);
        EXPECT_EQ(effectCount("welcome.mp3"), 1);
    }
}

TEST_F(MainMenuTest, PlayIsOutOfReachUntilItHasSlidIn) {
    auto* menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    const int b = entryFrames(menu);
    ASSERT_GT(b, 0) << "the placeholder title needs a \"bg\" of at least 30 frames";

    frames(b - 1);
    EXPECT_GT(menu->playButton()->positionX(), 640);
    tap(kPlayFinalSpot);
    frames(20);
    EXPECT_EQ(effectCount("selection.mp3"), 0);
    EXPECT_TRUE(eng::settings().getBool("isOnMain", false));
    EXPECT_NE(running<MainMenu>(), nullptr);

    frames(15);  // the 0.5 s slide has ended
    EXPECT_NEAR(menu->playButton()->positionX(), 519, 1e-3);
    EXPECT_NEAR(menu->playButton()->positionY(), 435, 1e-3);
    tap(kPlayFinalSpot);
    EXPECT_EQ(effectCount("selection.mp3"), 1);
    EXPECT_FALSE(menu->playButton()->isEnabled());
    EXPECT_EQ(eng::eventDispatcher().listenerCount(), 0u);

    // The squash lasts 0.45 s; the banner request, "isOnMain", "showAd" and the
    // switch come together at its end.
    frames(13);
    EXPECT_NE(running<MainMenu>(), nullptr);
    EXPECT_TRUE(eng::settings().getBool("isOnMain", false));
    EXPECT_FALSE(wasSent("showAd"));
    frames(1);
    EXPECT_TRUE(runningIs("GamePlaySceneStory"));
    EXPECT_FALSE(eng::settings().getBool("isOnMain", true));
    EXPECT_TRUE(wasSent("showAd"));
    EXPECT_TRUE(wasSent("loadAdMobBanner"));
}

TEST_F(MainMenuTest, EyesFollowATouchOnTheBackgroundAndRestOnRelease) {
    auto* menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(menu->eye(i), nullptr) << "eye chain " << i << " missing in main/girl.csb";
        // iMover divides by the distances to the right and top edges.
        eng::Vec2 e = menu->eye(i)->convertToWorldSpace(menu->eye(i)->position());
        EXPECT_TRUE(e.x > 0 && e.x < 600 && e.y > 0 && e.y < 900) << i;
    }
    frames(3);

    touch(eng::TouchPhase::Began, kBackground);
    for (int i = 0; i < 3; ++i) EXPECT_NE(menu->eye(i)->position(), menu->eyeRest(i)) << i;
    touch(eng::TouchPhase::Moved, {600, 900});
    std::array<eng::Vec2, 3> moved{};
    for (int i = 0; i < 3; ++i) {
        moved[i] = menu->eye(i)->position();
        // Up and to the right of every eye: the pupils go up and right, a few points.
        EXPECT_GT(moved[i].x, menu->eyeRest(i).x) << i;
        EXPECT_GT(moved[i].y, menu->eyeRest(i).y) << i;
        EXPECT_LT(moved[i].x - menu->eyeRest(i).x, 5.01f) << i;
    }
    touch(eng::TouchPhase::Ended, {600, 900});
    expectEyesAtRest(menu);
}

TEST_F(MainMenuTest, TouchesOnButtonsLeaveTheEyesAlone) {
    auto* menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    frames(3);
    for (eng::MenuItem* button : {menu->moreFunButton(), menu->getSoundButtonItem()}) {
        ASSERT_NE(button, nullptr);
        touch(eng::TouchPhase::Began, centreOf(button));
        touch(eng::TouchPhase::Moved, kBackground);
        expectEyesAtRest(menu);
        touch(eng::TouchPhase::Ended, kBackground);  // released off the button: no press
        expectEyesAtRest(menu);
    }
    EXPECT_TRUE(urls.empty());
}

TEST_F(MainMenuTest, MoreFunOpensTheStoreAndEndsTheIdleAndBalloonCycles) {
    auto* menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    const int b = entryFrames(menu);
    frames(b + 20);  // the balloons float, the Play button has arrived
    ASSERT_EQ(menu->titleTimeline()->currentAnimation(), "baloon");

    tap(centreOf(menu->moreFunButton()));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "market://search?q=pub:BrindleFox");
    EXPECT_EQ(menu->numberOfRunningActions(), 0u);
    const std::string couple = menu->coupleTimeline()->currentAnimation();

    // Two idle cycles and a balloon cycle later nothing of theirs has played.
    frames(20 * 30);
    EXPECT_EQ(menu->titleTimeline()->currentAnimation(), "baloon");
    EXPECT_EQ(menu->coupleTimeline()->currentAnimation(), couple);
    // The title's motion and the Play button's rocking are theirs, and go on.
    EXPECT_GT(menu->playButton()->numberOfRunningActions(), 0u);
    EXPECT_NE(running<MainMenu>(), nullptr);
}

// The balloon cycle is one endless action made when B ends: the flight's random 0
// to 2 s is drawn once, and every pass lasts exactly its three waits.
TEST_F(MainMenuTest, BalloonCycleDrawsOnceAndKeepsItsRhythm) {
    constexpr long kSeed = 11;
    srand48(kSeed);
    const int r = static_cast<int>(lrand48() % 3);
    const long secondDraw = lrand48();
    srand48(kSeed);

    auto* menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    eng::Timeline* title = menu->titleTimeline();
    // A wait in frames of the game: frames(name) div 30 whole seconds.
    auto wait = [title](const char* name) { return title->animationFrames(name) / 30 * 30; };
    const int b = wait("bg");
    const int floating = 3 * wait("baloon");
    const int flight = wait("baloonFly") + 30 * r;
    const int pass = floating + flight + wait("baloonReset");
    ASSERT_GT(floating, 0);

    // The entry's actions have their first step at frame 1, so B ends at frame B; the
    // cycle made then has its first step one frame later, and each later pass
    // starts where the one before ends.
    using Change = std::pair<int, std::string>;
    const std::vector<Change> expected = {
        {1, "bg"},
        {b + 1, "baloon"},
        {b + floating, "baloonFly"},
        {b + floating + flight, "baloonReset"},
        {b + pass, "baloon"},
        {b + pass + floating, "baloonFly"},
        {b + pass + floating + flight, "baloonReset"},
        {b + 2 * pass, "baloon"},
    };
    std::vector<Change> seen;
    for (int frame = 1; frame <= b + 2 * pass + 5; ++frame) {
        frames(1);
        const std::string& now = title->currentAnimation();
        if (seen.empty() || seen.back().second != now) seen.emplace_back(frame, now);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(lrand48(), secondDraw) << "the balloon cycle drew more than one random number";
}

TEST_F(MainMenuTest, IdleCycleWavesEveryTenSeconds) {
    auto* menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    // Frames from the entry (an action run at the entry has had its first step by
    // frame 1): the wave at 3.0 s, breathing again 0.3 s after the sparkles stop at
    // 7.0 s, the next wave 10 s after the first.
    struct Mark {
        int frame;
        const char* couple;
    };
    const Mark marks[] = {{15, "breathing"},     {89, "breathing"},  {90, "handmovement"},
                          {218, "handmovement"}, {219, "breathing"}, {389, "breathing"},
                          {390, "handmovement"}};
    int at = 0;
    for (const Mark& m : marks) {
        frames(m.frame - at);
        at = m.frame;
        EXPECT_EQ(menu->coupleTimeline()->currentAnimation(), m.couple) << "frame " << m.frame;
    }
}

}  // namespace

namespace {

// Damaged copies of the menu's scene files, found before the placeholder pack's own.
struct DamagedCase {
    const char* name;
    const char* folder;  // under tests/fixtures/damaged
    const char* logHas;  // the log line that names the file and the fault
};

class DamagedMainMenuTest : public test::MenuTest,
                            public ::testing::WithParamInterface<DamagedCase> {
  protected:
    void SetUp() override {
        test::MenuTest::SetUp();
        useDamagedCopies(GetParam().folder);
    }
    void TearDown() override {
        eng::clearSceneFileCache();
        test::MenuTest::TearDown();
    }
};

// In every build type: a log line naming the file, and a menu that runs and answers.
TEST_P(DamagedMainMenuTest, LogsTheFaultAndTheMenuStillRuns) {
    auto* menu = start<MainMenu>();
    ASSERT_NE(menu, nullptr);
    frames(90);
    tap(kBackground);
    frames(30);
    int found = 0;
    for (const auto& line : logs) found += line.find(GetParam().logHas) != std::string::npos;
    EXPECT_GE(found, 1) << GetParam().logHas;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DamagedMainMenuTest,
    ::testing::Values(
        DamagedCase{"girl_not_json", "broken_girl", "scene file \"main/girl.csb\": not valid JSON"},
        DamagedCase{"girl_without_eyes", "eyeless_girl", "main/girl.csb lacks eye chain 0"},
        DamagedCase{"main_not_json", "broken_main", "scene file \"main.csb\": not valid JSON"},
        DamagedCase{"keyframe_far_out", "far_frame", "keys[1].frame: frame out of range"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
