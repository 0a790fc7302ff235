// When actions fire and where they leave their node, frame by frame at 30 fps.
#include <cmath>

#include "engine/action/action.h"
#include "engine/action/easing.h"
#include "engine/core/sprite.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"

namespace {

using eng::Vec2;

// Converts action durations into frame counts at 1/30 s a frame, so 0.1 s is 3 frames and 0.5 s is
// 15, and compares the node with hand-worked values at those frames. A test starts actions on a
// node, steps the director, then reads the node's properties or what the call steps recorded.
// Expected values depend on the exact number of frames stepped so far, so changing one step count
// shifts the checks after it in the same test. The easing curves are also checked as plain
// functions, with no node or director involved.
class ActionTiming : public test::EngineTest {};

// Frame (counted from the frame after the one that started it) on which a call
// after a delay runs.
struct DelayCase {
    double seconds;
    int expectedFrame;
};

TEST_F(ActionTiming, DelayThenCallFiresOnTheFrameItsTimeIsReached) {
    // A delay that ends between two frames fires on the later one: 0.05 s is 1.5 frames, so frame
    // 2. A zero delay still needs one update, so it shares frame 1 with a delay of 1/30 s.
    const DelayCase cases[] = {{0.0, 1},  {1.0 / 30, 1}, {0.1, 3},  {0.4, 12},
                               {0.5, 15}, {1.0, 30},     {2.0, 60}, {0.05, 2}};
    for (const auto& c : cases) {
        auto n = addNode();
        int firedAt = -1, frame = 0;
        n->runAction(eng::sequence({eng::delay(c.seconds), eng::call([&] { firedAt = frame; })}));
        // The call reads `frame` by reference while step() runs, so it records the number of the
        // current step. The bound of 70 leaves room for the longest case, 60 frames, and ends the
        // loop with firedAt at -1 if the call never comes.
        for (frame = 1; frame <= 70 && firedAt < 0; ++frame) eng::director().step();
        EXPECT_EQ(firedAt, c.expectedFrame) << "delay " << c.seconds;
    }
}

TEST_F(ActionTiming, ActionStartedInsideAFrameBeginsAtTheNextUpdate) {
    auto n = addNode();
    int outerFrame = -1, innerFrame = -1;
    n->runAction(eng::call([&] {
        outerFrame = static_cast<int>(eng::director().frame());
        // Started while the node's actions are being updated, the inner call must not run in that
        // same pass. It runs in frame 2, so an action that starts another cannot finish a whole
        // chain within one frame.
        n->runAction(eng::call([&] { innerFrame = static_cast<int>(eng::director().frame()); }));
    }));
    frames(3);
    EXPECT_EQ(outerFrame, 1);
    EXPECT_EQ(innerFrame, 2);
}

TEST_F(ActionTiming, SequenceCarriesSurplusAndInstantStepsRunWhenReached) {
    auto n = addNode({0, 0});
    std::vector<int> calls;
    // 0.05 s ends mid-frame 2; the surplus moves the second move on in frame 2.
    n->runAction(
        eng::sequence({eng::moveBy(0.05, {30, 0}), eng::call([&] { calls.push_back(1); }),
                       eng::moveBy(0.05, {0, 30}), eng::call([&] { calls.push_back(2); })}));
    frames(1);
    // One frame is 0.0333 s of 0.05 s, two thirds of the way: 30 * 2/3 = 20.
    EXPECT_NEAR(n->positionX(), 20, 1e-3);
    frames(1);  // t = 0.0667: first move done, second 0.0167 s in
    EXPECT_NEAR(n->positionX(), 30, 1e-4);
    EXPECT_NEAR(n->positionY(), 10, 1e-3);
    EXPECT_EQ(calls, std::vector<int>{1});
    frames(1);  // t = 0.1: all done in this frame
    EXPECT_NEAR(n->positionY(), 30, 1e-4);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

// The fade is the longest member at 0.5 s, so the call after the spawn comes on frame 15. After 6
// frames (0.2 s) the move and the scale have reached their ends and must hold them while the fade
// goes on.
TEST_F(ActionTiming, SpawnLastsAsLongAsItsLongestMember) {
    auto n = addNode();
    int doneAt = -1;
    n->runAction(eng::sequence(
        {eng::spawn({eng::moveBy(0.2, {10, 0}), eng::fadeOut(0.5), eng::scaleTo(0.1, 2.0f)}),
         eng::call([&] { doneAt = static_cast<int>(eng::director().frame()); })}));
    frames(6);
    EXPECT_FLOAT_EQ(n->positionX(), 10);
    EXPECT_FLOAT_EQ(n->scaleX(), 2);
    EXPECT_GT(n->opacity(), 0);
    frames(10);
    EXPECT_EQ(n->opacity(), 0);
    EXPECT_EQ(doneAt, 15);
}

TEST_F(ActionTiming, ForeverShakeReturnsExactlyToItsStartAfterWholeCycles) {
    auto n = addNode({123.456f, 789.012f});
    // The toolkit's shake: by (0, 10) in 0.4 s and back, forever.
    n->runAction(eng::forever(
        eng::sequence({eng::moveBy(0.4, {0.3f, 10}), eng::moveBy(0.4, {-0.3f, -10})})));
    // Exact equality is intended: 50 cycles are 1200 frames, and adding up small float steps would
    // drift away from the start. A tolerance here would hide that drift.
    for (int cycle = 1; cycle <= 50; ++cycle) {
        frames(24);  // 0.8 s
        ASSERT_EQ(n->position(), Vec2(123.456f, 789.012f)) << "after cycle " << cycle;
    }
    frames(12);
    EXPECT_NEAR(n->positionY(), 799.012f, 1e-3);
}

// Both actions move the same node, so each has to contribute its own change instead of writing an
// absolute position. If the shake wrote positions based on its start at y = 300, it would pull the
// node away from the glide's target of 100.
TEST_F(ActionTiming, GlideHomeAndShakeRunTogether) {
    auto n = addNode({300, 300});
    n->runAction(eng::easeCubicInOut(eng::moveTo(0.5, {100, 100})));
    n->runAction(
        eng::forever(eng::sequence({eng::moveBy(0.4, {0, 10}), eng::moveBy(0.4, {0, -10})})));
    frames(24);  // 0.8 s: the glide ended, one shake cycle ended
    EXPECT_NEAR(n->positionX(), 100, 1e-3);
    EXPECT_NEAR(n->positionY(), 100, 1e-3);
    frames(12);
    EXPECT_NEAR(n->positionY(), 110, 1e-3);
}

TEST_F(ActionTiming, ForeverPassStartsWithItsInstantStepInTheUpdateThePreviousEnded) {
    auto n = addNode();
    std::vector<int> calls;
    n->runAction(eng::forever(eng::sequence(
        {eng::call([&] { calls.push_back(static_cast<int>(eng::director().frame())); }),
         eng::delay(0.1)})));
    frames(10);
    // Pass k's call belongs to time 0.1 k: the first runs in the first update, the
    // others in the update where the pass before them reached its end.
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 6, 9}));
}

TEST_F(ActionTiming, RepeatRunsItsInnerActionNTimes) {
    auto n = addNode();
    int calls = 0;
    n->runAction(eng::repeat(eng::sequence({eng::delay(0.1), eng::call([&] { ++calls; })}), 3));
    // Passes end on frames 3, 6 and 9. The 10 further frames at the end would expose a fourth
    // pass.
    frames(3);
    EXPECT_EQ(calls, 1);
    frames(6);
    EXPECT_EQ(calls, 3);
    frames(10);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTiming, TaggedActionsStopOneByOneOrAll) {
    auto n = addNode();
    n->runAction(eng::moveBy(1, {100, 0}), 7);
    n->runAction(eng::fadeOut(1), 8);
    frames(15);
    n->stopActionByTag(7);
    frames(15);
    // The move ran for 15 of its 30 frames before its tag was stopped, so it stays at half of 100.
    // The fade under the other tag goes on to its end at frame 30.
    EXPECT_NEAR(n->positionX(), 50, 0.01);
    EXPECT_EQ(n->opacity(), 0);

    n->runAction(eng::forever(eng::rotateBy(1, 90)), 1);
    n->runAction(eng::forever(eng::scaleBy(1, 1.1f)), 2);
    // Stopped before any frame has passed, so the rotation must still be exactly 0: starting an
    // action alone changes nothing on the node.
    n->stopAllActions();
    frames(5);
    EXPECT_EQ(n->rotation(), 0);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ActionsDieWithTheirNode) {
    bool fired = false;
    std::weak_ptr<eng::Node> weak;
    {
        auto n = addNode();
        weak = n;
        n->runAction(eng::sequence({eng::delay(0.1), eng::call([&] { fired = true; })}));
        // Drops the scene's hold on the node, and the end of the block drops the local one. The
        // weak pointer then shows whether the running action keeps its own node alive, which would
        // be an ownership cycle.
        n->removeFromParent();
    }
    // Well past the 3 frames the delay needs, so a surviving action would have fired by now.
    frames(10);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(fired);
}

TEST_F(ActionTiming, RemoveSelfAndInstantLookChanges) {
    auto parent = addNode();
    auto child = eng::Node::create();
    parent->addChild(child);
    child->runAction(eng::sequence(
        {eng::hide(), eng::place({5, 6}), eng::delay(0.1), eng::show(), eng::removeSelf()}));
    // Hide and place take no time, so both run in the first update, before the delay starts to
    // hold the sequence.
    frames(1);
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(child->position(), Vec2(5, 6));
    // The delay ends on frame 3, where show and removeSelf run together. The local `child` pointer
    // keeps the node readable after it has left its parent.
    frames(3);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->parent(), nullptr);
}

TEST_F(ActionTiming, ActionsWaitWhileTheirNodeIsOutsideTheScene) {
    auto n = eng::Node::create();
    n->runAction(eng::moveBy(0.1, {10, 0}));
    frames(5);
    EXPECT_EQ(n->positionX(), 0);
    scene->addChild(n);
    // The 5 frames outside the scene used up none of the duration: the move still needs its full 3
    // frames (0.1 s) once the node is added.
    frames(3);
    EXPECT_FLOAT_EQ(n->positionX(), 10);
}

TEST(Easing, StandardCurvesAtSamplePoints) {
    struct Case {
        const char* name;
        double (*f)(double);
        double t, expected;
    };
    const Case cases[] = {
        {"cubicIn", eng::easing::cubicIn, 0.5, 0.125},
        {"cubicOut", eng::easing::cubicOut, 0.5, 0.875},
        {"cubicInOut", eng::easing::cubicInOut, 0.25, 0.0625},
        {"cubicInOut", eng::easing::cubicInOut, 0.75, 0.9375},
        {"backOut", eng::easing::backOut, 0.5, 1.0876975},
        {"bounceInOut", eng::easing::bounceInOut, 0.25, 0.1171875},
        {"bounceInOut", eng::easing::bounceInOut, 0.5, 0.5},
        {"bounceOut", eng::easing::bounceOut, 0.5, 0.765625},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.f(c.t), c.expected, 1e-6) << c.name << " at " << c.t;
        // Every curve in the table must map 0 to 0 and 1 to 1, otherwise an eased action would
        // jump at its start or miss its target. Between the ends a curve may leave that range, as
        // backOut does with 1.0877.
        EXPECT_NEAR(c.f(0), 0, 1e-9) << c.name;
        EXPECT_NEAR(c.f(1), 1, 1e-9) << c.name;
    }
    // At t = 0.5, u is 0 and the sine is sin(-pi/2) = -1, so the first-half formula gives -0.5 * 1
    // * -1 = 0.5, where the two halves meet.
    EXPECT_NEAR(eng::easing::elasticInOut(0.5, 0.3), 0.5, 1e-9);
    // First half: -0.5 * 2^(10u) * sin((u - p/4) * 2pi / p) with u = 2t - 1.
    EXPECT_NEAR(eng::easing::elasticInOut(0.25, 0.3),
                -0.5 * std::pow(2, -5) * std::sin((-0.5 - 0.075) * 2 * M_PI / 0.3), 1e-9);
}

TEST_F(ActionTiming, EasedActionEndsExactlyAtItsTarget) {
    auto n = addNode({0, 0});
    n->runAction(eng::easeBackOut(eng::moveTo(0.5, {100, 50})));
    // Progress is 8/15 = 0.533, where the back-out curve is about 1.096, which puts x near 110.
    frames(8);
    EXPECT_GT(n->positionX(), 100);  // back-out overshoots before settling
    frames(7);
    EXPECT_EQ(n->position(), Vec2(100, 50));
}

TEST_F(ActionTiming, EasedSequenceScalesThroughItsSteps) {
    auto n = addNode();
    n->setScale(1);
    // The curve is applied to the whole 0.4 s sequence, not to each step, and it also runs
    // backwards. After frame 8 it is at 0.920 and after frame 9 at 0.883, so the inner time falls
    // from 0.368 s to 0.353 s and the last scale grows again from about 1.32 to 1.47. A sequence
    // that only moved forward would break here.
    n->runAction(eng::easeBounceInOut(eng::sequence(
        {eng::delay(0.1), eng::scaleTo(0.1, 2.0f), eng::delay(0.1), eng::scaleTo(0.1, 1.0f)})));
    // The curve gives 0.5 at half time, which is 0.2 s into the sequence: the first delay and the
    // first scale are exactly used up.
    frames(6);  // half way: after the first scale
    EXPECT_NEAR(n->scaleX(), 2, 1e-5);
    frames(6);
    EXPECT_FLOAT_EQ(n->scaleX(), 1);
}

TEST_F(ActionTiming, FrameAnimationShowsEachFrameForItsTime) {
    auto texture = eng::Texture::createSolid(40, 10, {255, 0, 0, 255});
    std::vector<std::shared_ptr<eng::SpriteFrame>> pictures;
    // Cuts the 40 x 10 texture into four 10 x 10 pictures side by side, each told apart by its
    // pointer in the checks below.
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(std::make_shared<eng::SpriteFrame>(
            texture, eng::Rect(i * 10.f, 0, 10, 10), "f" + std::to_string(i)));
    }
    auto sprite = eng::Sprite::createWithSpriteFrame(pictures[3]);
    scene->addChild(sprite);
    sprite->runAction(eng::animate(pictures, 0.1, true));
    frames(1);
    EXPECT_EQ(sprite->spriteFrame(), pictures[0]);
    frames(3);  // 0.133 s
    EXPECT_EQ(sprite->spriteFrame(), pictures[1]);
    // 9 frames in all. A time on the border belongs to the picture that starts there, so 0.3 s
    // shows index 3 and not index 2.
    frames(5);  // 0.3 s
    EXPECT_EQ(sprite->spriteFrame(), pictures[3]);
    frames(3);  // 0.4 s: over, the original frame is back
    EXPECT_EQ(sprite->spriteFrame(), pictures[3]);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
}

}  // namespace
