// The story: Home and Next at any time, the burst and the Next button's wiggle once
// "main" has played, the sparkle trail.
#include "menus/game_play_scene_story.h"

#include <gtest/gtest.h>

#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/scenefile/timeline.h"
#include "tests/support/menu_fixture.h"

namespace {

using StoryTest = test::MenuTest;

TEST_F(StoryTest, HomeAndNextSwitchAtOnceEvenDuringTheStory) {
    struct Case {
        bool home;
        const char* target;
    };
    for (Case c : {Case{true, "MainMenu"}, Case{false, "GamePlaySceneSelection"}}) {
        eng::director().reset();
        eng::audio().clearLog();
        scenes.clear();
        auto* story = start<GamePlaySceneStory>();
        ASSERT_NE(story, nullptr);
        frames(30);  // the story is playing, no wiggle yet
        ASSERT_TRUE(story->rootTimeline()->isPlaying());
        eng::MenuItem* button = c.home ? story->homeButton() : story->nextButton();
        tap(centreOf(button));
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(effectCount("selection.mp3"), 1);
        frames(1);
        EXPECT_TRUE(runningIs(c.target)) << c.target;
        // The burst that was due when the story ended died with the story.
        frames(4 * 30);
        EXPECT_EQ(effectCount("completion.mp3"), 0) << c.target;
    }
}

TEST_F(StoryTest, BurstAndWiggleWhenTheStoryHasPlayed) {
    auto* story = start<GamePlaySceneStory>();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(effectCount("story/start.mp3"), 1);
    EXPECT_EQ(story->rootTimeline()->currentAnimation(), "main");
    // frames("main") div 30 seconds: a 120-frame story waits 4 s.
    const int wait = story->rootTimeline()->animationFrames("main") / 30 * 30;
    ASSERT_GT(wait, 0);
    const eng::Vec2 next = story->nextButton()->position();

    frames(wait - 1);
    EXPECT_EQ(effectCount("completion.mp3"), 0);
    EXPECT_EQ(story->nextButton()->position(), next);
    // startExplosion(0) is an action of its own: the burst comes on the next frame.
    frames(2);
    EXPECT_EQ(effectCount("completion.mp3"), 1);
    frames(11);  // 10 points right in 0.4 s, then back in 0.4 s, forever
    EXPECT_NEAR(story->nextButton()->positionX(), next.x + 10, 1e-3);
    EXPECT_FLOAT_EQ(story->nextButton()->positionY(), next.y);
    frames(12);
    EXPECT_NEAR(story->nextButton()->positionX(), next.x, 1e-3);
}

TEST_F(StoryTest, BackgroundTouchesDrawTheSparkleTrail) {
    auto* story = start<GamePlaySceneStory>();
    ASSERT_NE(story, nullptr);
    eng::ParticleSystem* sparkle = nullptr;
    for (const auto& child : story->children()) {
        auto* p = dynamic_cast<eng::ParticleSystem*>(child.get());
        if (p && p->config().startSize == 20) sparkle = p;  // the touch sparkle's settings
    }
    ASSERT_NE(sparkle, nullptr);
    touch(eng::TouchPhase::Began, {320, 500});
    EXPECT_TRUE(sparkle->isActive());
    touch(eng::TouchPhase::Moved, {300, 600});
    EXPECT_EQ(sparkle->position(), eng::Vec2(300, 600));
    touch(eng::TouchPhase::Ended, {300, 600});
    EXPECT_FALSE(sparkle->isActive());
}

}  // namespace
