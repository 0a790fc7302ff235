// Timelines: keyed values on the right frames, loops, go-to-frame and pause, the
// frame on which a play starts whatever the call order, nested files with their own
// timelines, unknown names, and the action's life on its node.
#include "engine/scenefile/timeline.h"

#include <gtest/gtest.h>

#include "engine/action/action.h"
#include "engine/core/sprite.h"
#include "engine/scenefile/nested_scene_node.h"
#include "tests/engine/scenefile/scenefile_test_support.h"

namespace {

class TimelineTest : public test::SceneFileTest {
  protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        root = eng::loadSceneFile("keyed.csb");
        ASSERT_TRUE(root);
        scene->addChild(root);
        box = root->getChildByName("box");
        eye = dynamic_cast<eng::Sprite*>(
            root->getChildByTag(10)->getChildByTag(20)->getChildByTag(30));
        ASSERT_TRUE(box && eye);
        timeline = eng::loadTimeline("keyed.csb");
        ASSERT_TRUE(timeline);
    }

    std::shared_ptr<eng::Node> root;
    eng::Node* box = nullptr;
    eng::Sprite* eye = nullptr;
    std::shared_ptr<eng::Timeline> timeline;
};

TEST_F(TimelineTest, KeyedValuesInterpolateOnTheirFrames) {
    int finished = 0;
    timeline->setFinishedCallback([&](const std::string& name) {
        EXPECT_EQ(name, "move");
        ++finished;
    });
    root->runAction(timeline->action());
    ASSERT_TRUE(timeline->play("move", false));
    // Not started yet: the file's own values stand until the next update.
    EXPECT_EQ(box->position(), eng::Vec2(100, 200));

    // Two timeline frames per engine frame; "move" runs from frame 0 to 60:
    // x = 2f, y = f, scale 1 -> (2, 3), rotation 0 -> 90, opacity 255 -> 55.
    struct Row {
        int updates;  // engine frames since play()
        float frame, x, y, sx, sy, rotation;
        int opacity;
        bool playing;
    };
    const Row rows[] = {
        {1, 2, 4, 2, 1 + 1.0f / 30, 1 + 2.0f / 30, 3, 248, true},
        {15, 30, 60, 30, 1.5f, 2, 45, 155, true},
        {29, 58, 116, 58, 2 - 1.0f / 30, 3 - 2.0f / 30, 87, 62, true},
        {30, 60, 120, 60, 2, 3, 90, 55, false},
        {40, 60, 120, 60, 2, 3, 90, 55, false},
    };
    int done = 0;
    for (const Row& r : rows) {
        frames(r.updates - done);
        done = r.updates;
        SCOPED_TRACE(r.updates);
        EXPECT_EQ(timeline->currentFrame(), static_cast<int>(r.frame));
        EXPECT_NEAR(box->positionX(), r.x, 1e-3);
        EXPECT_NEAR(box->positionY(), r.y, 1e-3);
        EXPECT_NEAR(box->scaleX(), r.sx, 1e-4);
        EXPECT_NEAR(box->scaleY(), r.sy, 1e-4);
        EXPECT_NEAR(box->rotation(), r.rotation, 1e-3);
        EXPECT_EQ(box->opacity(), r.opacity);
        EXPECT_EQ(timeline->isPlaying(), r.playing);
        EXPECT_EQ(finished, r.playing ? 0 : 1);
    }
    // "blink" (70..130) owns the eye's tracks: "move" left the eye alone.
    EXPECT_EQ(eye->contentSize(), (eng::Size{0, 0}));
    EXPECT_TRUE(eye->isVisible());
}

TEST_F(TimelineTest, VisibilityAndImageStepAtTheirKeys) {
    root->runAction(timeline->action());
    frames(1);  // the action has started: plays now apply at once
    ASSERT_TRUE(timeline->play("blink", false));
    EXPECT_TRUE(eye->isVisible());
    EXPECT_EQ(eye->contentSize(), (eng::Size{74, 74}));  // btn-home.png
    auto homeTexture = eye->texture();
    ASSERT_TRUE(homeTexture);

    frames(9);  // frame 88: still the first keys
    EXPECT_TRUE(eye->isVisible());
    EXPECT_EQ(eye->texture(), homeTexture);
    frames(1);  // frame 90
    EXPECT_FALSE(eye->isVisible());
    EXPECT_EQ(eye->contentSize(), (eng::Size{70, 100}));  // black.png
    EXPECT_NE(eye->texture(), homeTexture);
    frames(10);  // frame 110
    EXPECT_TRUE(eye->isVisible());
    EXPECT_EQ(eye->contentSize(), (eng::Size{70, 100}));
}

TEST_F(TimelineTest, LoopWrapsToTheStartAfterShowingTheEnd) {
    root->runAction(timeline->action());
    timeline->play("move", true);
    const std::pair<int, int> rows[] = {{29, 58}, {30, 60}, {31, 2}, {45, 30}, {60, 60}, {61, 2}};
    int done = 0;
    for (auto [updates, frame] : rows) {
        frames(updates - done);
        done = updates;
        EXPECT_EQ(timeline->currentFrame(), frame) << updates;
        EXPECT_NEAR(box->positionX(), 2.0f * frame, 1e-3) << updates;
        EXPECT_TRUE(timeline->isPlaying());
    }
}

TEST_F(TimelineTest, GoToFrameAndPauseHoldsUntilResumed) {
    // Before the action starts: applied when it does.
    timeline->gotoFrameAndPause(30);
    root->runAction(timeline->action());
    frames(1);
    EXPECT_EQ(box->position(), eng::Vec2(60, 30));
    frames(10);
    EXPECT_EQ(timeline->currentFrame(), 30);
    EXPECT_FALSE(timeline->isPlaying());

    // Once running: applied at once.
    timeline->gotoFrameAndPause(15);
    EXPECT_EQ(box->position(), eng::Vec2(30, 15));

    timeline->resume();
    frames(1);
    EXPECT_EQ(timeline->currentFrame(), 17);

    timeline->play("move", false);
    frames(5);
    timeline->pause();
    frames(5);
    EXPECT_EQ(timeline->currentFrame(), 10);
    timeline->resume();
    frames(1);
    EXPECT_EQ(timeline->currentFrame(), 12);
}

// The frame after k updates is start + 2k, whether play() comes before runAction(),
// after it, once the action runs, or from inside an update of the same frame made
// before or after the timeline's node.
TEST_F(TimelineTest, FirstFrameDoesNotDependOnCallOrder) {
    enum class Order {
        PlayThenRun,
        RunThenPlay,
        PlayWhenBound,
        CallerUpdatedFirst,
        CallerUpdatedLast
    };
    for (Order order : {Order::PlayThenRun, Order::RunThenPlay, Order::PlayWhenBound,
                        Order::CallerUpdatedFirst, Order::CallerUpdatedLast}) {
        SCOPED_TRACE(static_cast<int>(order));
        // Nodes update in the order they got their first action.
        auto first = addNode();
        first->runAction(eng::forever(eng::delay(1)));
        auto node = eng::loadSceneFile("keyed.csb");
        scene->addChild(node);
        auto last = addNode();
        auto tl = eng::loadTimeline("keyed.csb");
        auto* target = node->getChildByName("box");
        auto playFrom = [&](eng::Node& caller) {
            node->runAction(tl->action());
            last->runAction(eng::forever(eng::delay(1)));
            frames(1);
            caller.runAction(eng::call([tl] { tl->play("move", false); }));
            frames(1);  // the call runs in this update
            EXPECT_EQ(tl->currentFrame(), 0);
            EXPECT_EQ(target->position(), eng::Vec2(0, 0));
        };
        switch (order) {
            case Order::PlayThenRun:
                tl->play("move", false);
                node->runAction(tl->action());
                break;
            case Order::RunThenPlay:
                node->runAction(tl->action());
                tl->play("move", false);
                break;
            case Order::PlayWhenBound:
                node->runAction(tl->action());
                frames(1);
                tl->play("move", false);
                EXPECT_EQ(target->position(), eng::Vec2(0, 0));
                break;
            case Order::CallerUpdatedFirst:
                playFrom(*first);
                break;
            case Order::CallerUpdatedLast:
                playFrom(*last);
                break;
        }
        frames(1);
        EXPECT_EQ(tl->currentFrame(), 2);
        EXPECT_EQ(target->position(), eng::Vec2(4, 2));
        // 60 frames: the last key lands on the 30th update, 1 s after the play.
        frames(28);
        EXPECT_TRUE(tl->isPlaying());
        frames(1);
        EXPECT_FALSE(tl->isPlaying());
        EXPECT_EQ(target->position(), eng::Vec2(120, 60));
        for (auto* n : {first.get(), node.get(), last.get()}) n->removeFromParent();
    }
}

TEST_F(TimelineTest, UnknownAnimationLogsOnceAndChangesNothing) {
    root->runAction(timeline->action());
    timeline->play("move", false);
    frames(5);
    EXPECT_FALSE(timeline->play("doesNotExist", true));
    EXPECT_EQ(logsAbout("doesNotExist"), 1);
    EXPECT_EQ(timeline->currentAnimation(), "move");
    frames(1);
    EXPECT_EQ(timeline->currentFrame(), 12);
    EXPECT_FALSE(timeline->isLooping());
    EXPECT_FALSE(timeline->hasAnimation("doesNotExist"));
    EXPECT_FALSE(timeline->animationInfo("doesNotExist"));

    auto blink = timeline->animationInfo("blink");
    ASSERT_TRUE(blink);
    EXPECT_EQ(blink->start, 70);
    EXPECT_EQ(blink->end, 130);
    EXPECT_EQ(timeline->animationFrames("blink"), 60);
    EXPECT_EQ(timeline->animationFrames("doesNotExist"), 0);
    EXPECT_EQ(timeline->frameCount(), 130);
}

TEST_F(TimelineTest, StopsWithTheNodesActionsAndDiesWithTheNode) {
    root->runAction(timeline->action());
    timeline->play("move", true);
    frames(3);
    root->stopAllActions();
    frames(3);
    EXPECT_EQ(timeline->currentFrame(), 6);
    EXPECT_EQ(box->position(), eng::Vec2(12, 6));

    // Gone with its node: the timeline outlives it harmlessly.
    std::weak_ptr<eng::Node> weakBox = root->sharedChildByTag(5);
    root->runAction(timeline->action());
    root->removeFromParent();
    root.reset();
    EXPECT_TRUE(weakBox.expired());
    timeline->play("blink", false);
    frames(2);
}

TEST_F(TimelineTest, NestedFileRunsItsOwnTimelineOnTheEmbeddingNode) {
    auto outer = eng::loadSceneFile("outer.csb");
    ASSERT_TRUE(outer);
    scene->addChild(outer);
    auto* couple = outer->getChildByTag(417);
    ASSERT_TRUE(dynamic_cast<eng::NestedSceneNode*>(couple));
    // The nested root's children sit right under the embedding node, before the
    // embedding file's own children; the embedding node keeps its own place.
    eng::Node* pupil = couple->getChildByTag(339)->getChildByTag(53);
    ASSERT_TRUE(pupil);
    EXPECT_EQ(pupil->name(), "pupil");
    EXPECT_TRUE(couple->getChildByName("extra"));
    EXPECT_EQ(couple->contentSize(), (eng::Size{50, 60}));
    EXPECT_EQ(couple->position(), eng::Vec2(300, 400));
    eng::Node* hat = couple->getChildByName("hat");
    eng::Node* sign = outer->getChildByName("sign");

    auto outerTl = eng::loadTimeline("outer.csb");
    auto innerTl = eng::loadTimeline("inner.csb");
    outer->runAction(outerTl->action());
    outerTl->play("intro", false);
    couple->runAction(innerTl->action());
    innerTl->play("breathing", true);
    frames(5);  // outer frame 10 of 20, inner frame 10 of 30

    // Each file's timeline animates its own nodes, though the action tags collide.
    EXPECT_EQ(couple->position(), eng::Vec2(310, 410));
    EXPECT_EQ(couple->rotation(), 0);
    EXPECT_EQ(hat->rotation(), 20);
    EXPECT_EQ(pupil->position(), eng::Vec2(10, -10));
    EXPECT_EQ(pupil->opacity(), 255);
    EXPECT_EQ(sign->opacity(), 128);
    EXPECT_EQ(sign->position(), eng::Vec2(0, 0));

    frames(15);  // inner frame 40 -> 10 of the next cycle
    EXPECT_EQ(innerTl->currentFrame(), 10);
    EXPECT_EQ(pupil->position(), eng::Vec2(10, -10));
    EXPECT_FALSE(outerTl->isPlaying());
}

}  // namespace
