// The Hair spa on the placeholder pack: its set-up, the whole wash driven by touches
// step by step (counter, touch gate, sounds, the coins once), the sponge's threshold,
// the shower's partial state on release, the dryer's timing, the comb let go away
// from the head, the order of the strands, and the comb gliding in.
#include "activities/game_play_scene_hairspa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/particle_system.h"
#include "tests/support/activity_fixture.h"

namespace {

using Step = GamePlaySceneHairspa::Step;
// The foam gains one per move and jumps to 255 once it is past 235, so 235 moves are one too few.
constexpr int kFoamMoves = 236;    // "hair7" from 0 to 236
// The rinse takes one per move; the final value of 19 is never seen, because the layer is cleared
// to 0 on that same move.
constexpr int kRinseMoves = 236;   // "hair7" from 255 to 19
constexpr double kIntro = 2.5;     // seconds: the tools are in, the first lines said
constexpr double kPour = 7.4;      // seconds from the tap until the sponge answers
// The step already changes on the sponge's last move. This wait is for the tools: 0.8 s until they
// start, then the glide.
constexpr double kShowerIn = 1.4;  // seconds after the sponge until the shower is in
constexpr double kDryer = 7.5;     // seconds from the tap until D3
// Comes on top of kDryer. The step and the gate are ready at D3, but the comb refuses touches
// until it has arrived.
constexpr double kCombIn = 0.6;    // seconds after D3 until the comb has arrived

struct Row;

class HairSpa : public test::ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        spa = startScene<GamePlaySceneHairspa>("GamePlaySceneHairspa");
        ASSERT_NE(spa, nullptr);
        waitSeconds(kIntro);
    }

    static eng::Vec2 mid(const eng::Rect& r) { return {r.midX(), r.midY()}; }
    eng::Vec2 at(int tool) const { return mid(spa->tool(tool)->boundingBox()); }
    // Two fixed points 20 either side of x = 299, both inside the painting zone. Switching between
    // them makes each move count.
    static eng::Vec2 headLeft() { return {299 - 20, 650}; }
    static eng::Vec2 headRight() { return {299 + 20, 650}; }
    int opacity(int layer) const { return spa->hairLayer(layer)->opacity(); }

    void paint(int tool, int moves, bool lift = true) {
        rub(at(tool), headLeft(), headRight(), moves);
        if (lift) up(headLeft());
    }
    // Works as a drag only for tools that act on reaching the head. The sequence starts on the
    // move, and the lift then falls into the closed gate.
    void bringToHead(int tool) {
        down(at(tool));
        move(mid(GamePlaySceneHairspa::paintingZone()));
        frames(1);
        up(mid(GamePlaySceneHairspa::paintingZone()));
    }
    // Plays the four steps before the comb, each with the wait its successor needs. There is none
    // between shower and dryer, because the dryer came in together with the shower.
    void toCombStep() {
        tap(at(0));
        waitSeconds(kPour);
        paint(1, kFoamMoves);
        waitSeconds(kShowerIn);
        paint(2, kRinseMoves);
        tap(at(3));
        waitSeconds(kDryer + kCombIn);
        ASSERT_EQ(spa->step(), Step::CombDrag);
    }
    std::vector<std::string> stepSounds() const {
        std::vector<std::string> out;
        for (const auto& e : effectsPlayed()) {
            // True only when the name begins with this folder, so the shared popup sound stays out
            // of the list.
            if (e.rfind("hairsCutting/", 0) == 0) out.push_back(e);
        }
        return out;
    }

    GamePlaySceneHairspa* spa = nullptr;

    // The row's gesture with the row's tool.
    void perform(const Row& r);
};

TEST_F(HairSpa, SetsUpTheToolsTheHairAndTheParticles) {
    EXPECT_EQ(eng::settings().getInt("currentLevel", -1), 5);
    for (int i = 0; i < GamePlaySceneHairspa::kTools; ++i) {
        EXPECT_EQ(spa->tool(i)->name(), "btn" + std::to_string(i));
        EXPECT_EQ(spa->tool(i)->localZOrder(), 5);
    }
    for (int i : {0, 1}) EXPECT_EQ(spa->tool(i)->position(), spa->tools().home(i)) << i;
    // Tools 2, 4 and 6 wait beyond the left edge, 3 and 5 beyond the right one. Later tests expect
    // them to come from these sides.
    for (int i : {2, 4, 6}) EXPECT_LT(spa->tool(i)->boundingBox().maxX(), 0) << i;
    for (int i : {3, 5}) EXPECT_GT(spa->tool(i)->boundingBox().minX(), 640) << i;
    EXPECT_LT(spa->scissors()->boundingBox().maxX(), 0);
    EXPECT_TRUE(spa->isTouchEnabled());
    for (int k = 0; k < GamePlaySceneHairspa::kHairLayers; ++k) {
        EXPECT_EQ(spa->hairLayer(k)->name(), "hair" + std::to_string(k));
        // Every layer is visible from the start, the foam included; what hides the foam is its
        // opacity of 0. Painting therefore changes opacity and not visibility.
        EXPECT_TRUE(spa->hairLayer(k)->isVisible()) << k;
    }
    EXPECT_EQ(opacity(7), 0);
    ASSERT_TRUE(spa->dropParticles() && spa->showerParticles() && spa->dryerParticles());
    EXPECT_EQ(spa->dropParticles()->position(), eng::Vec2(250, 731));
    EXPECT_EQ(spa->dryerParticles()->localZOrder(), -1);
    EXPECT_FALSE(spa->dryerParticles()->isActive());
    ASSERT_EQ(spa->stage().eyes.size(), 1);
    // The zone lies over the hair: the foam's centre is inside it.
    EXPECT_TRUE(GamePlaySceneHairspa::paintingZone().contains(
        centreOf(spa->hairLayer(GamePlaySceneHairspa::kFoamLayer))));
}

struct Row {
    const char* what;
    int step, tool;
    enum Gesture { Tap, Rub, Drag } gesture;
    // Read for Rub rows only; the others carry 0.
    int moves;
    bool gateClosedMeanwhile;
    // Covers whatever still has to happen before the next touch can work: the sequence itself, the
    // glide of the next tool, or both. For the dryer that is 7.5 + 0.6 = 8.1 s.
    double settle;  // seconds until the next step answers
    int nextStep;
};
// Each nextStep has to equal the step of the row below. Every step occurs once, so no pass counter
// is needed here.
const Row kWash[] = {
    {"shampoo", Step::ShampooTap, 0, Row::Tap, 0, true, kPour, Step::SpongeRub},
    {"sponge", Step::SpongeRub, 1, Row::Rub, kFoamMoves, false, kShowerIn, Step::ShowerRub},
    {"shower", Step::ShowerRub, 2, Row::Rub, kRinseMoves, false, 0, Step::DryerTap},
    {"dryer", Step::DryerTap, 3, Row::Tap, 0, true, kDryer + kCombIn, Step::CombDrag},
    {"comb", Step::CombDrag, 4, Row::Drag, 0, true, 4.2, Step::SteamerDrag},
    {"steamer", Step::SteamerDrag, 5, Row::Drag, 0, true, 5.2, Step::Finished},
};

void HairSpa::perform(const Row& r) {
    switch (r.gesture) {
        case Row::Tap:
            tap(at(r.tool));
            break;
        case Row::Rub:
            paint(r.tool, r.moves);
            break;
        case Row::Drag:
            bringToHead(r.tool);
            break;
    }
}

TEST_F(HairSpa, TheWholeWashStepByStepPaysOnce) {
    for (const Row& r : kWash) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(spa->step(), r.step);
        ASSERT_TRUE(spa->isTouchEnabled());
        perform(r);
        EXPECT_EQ(spa->isTouchEnabled(), !r.gateClosedMeanwhile);
        waitSeconds(r.settle);
        EXPECT_EQ(spa->step(), r.nextStep);
    }
    // The last tools have left; S4 comes 0.5 s after the step is done.
    waitSeconds(0.5);
    for (int i : {4, GamePlaySceneHairspa::kScissors})
        EXPECT_LT(spa->tool(i)->boundingBox().maxX(), 0) << i;
    EXPECT_GT(spa->tool(5)->boundingBox().minX(), 640);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 20);
    waitSeconds(3.9);  // 90 / 60 = 1 s + 0.5 + 0.3 + 2.0 after the call
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    waitSeconds(5);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);

    const std::vector<std::string> expected = {
        "hairsCutting/s-start.mp3",    "hairsCutting/s-shampoo.mp3",
        "hairsCutting/drop-sound.mp3", "hairsCutting/sponge.mp3",
        "hairsCutting/s-shower.mp3",   "hairsCutting/shower.mp3",
        "hairsCutting/s-dryer.mp3",    "hairsCutting/hair-dryer.mp3",
        "hairsCutting/s-cutting.mp3",  "hairsCutting/scissor-loop.mp3",
        "hairsCutting/s-steamer.mp3",  "hairsCutting/steamer.mp3"};
    EXPECT_EQ(stepSounds(), expected);
}

TEST_F(HairSpa, TheSpongeNeeds236MovesOverTheHead) {
    tap(at(0));
    waitSeconds(kPour);
    rub(at(1), {560, 150}, {580, 170}, 20);  // away from the head
    EXPECT_EQ(opacity(7), 0);
    for (int i = 0; i < kFoamMoves - 1; ++i) {
        // Ends on the right at i = 234, so that the deciding move to the left is a real one.
        move(i % 2 ? headLeft() : headRight());
        frames(1);
    }
    EXPECT_EQ(opacity(7), 235);
    EXPECT_EQ(spa->step(), Step::SpongeRub);
    // The change of step happens inside this move, before any frame and before the finger lifts.
    move(headLeft());
    EXPECT_EQ(opacity(7), 255);
    EXPECT_EQ(spa->step(), Step::ShowerRub);
    EXPECT_TRUE(spa->isTouchEnabled());
    up(headLeft());
    // 0.8 s later the shower and the dryer come in, the bottle and sponge leave.
    waitSeconds(0.7);
    // At 0.7 s the shower has not started yet, although its step is already due; at 1.4 s both new
    // tools are home.
    EXPECT_LT(spa->tool(2)->boundingBox().maxX(), 0);
    waitSeconds(0.7);
    EXPECT_EQ(spa->tool(2)->positionX(), spa->tools().home(2).x);
    EXPECT_EQ(spa->tool(3)->positionX(), spa->tools().home(3).x);
    EXPECT_LT(spa->tool(0)->boundingBox().maxX(), 0);
    EXPECT_GT(spa->tool(1)->boundingBox().minX(), 640);
}

TEST_F(HairSpa, LiftingTheShowerKeepsThePartialRinseAndStopsTheWater) {
    tap(at(0));
    waitSeconds(kPour);
    paint(1, kFoamMoves);
    waitSeconds(kShowerIn);
    // rub keeps the finger down, so the water can be seen running before the lift stops it.
    rub(at(2), headLeft(), headRight(), 60);
    EXPECT_TRUE(spa->showerParticles()->isActive());
    EXPECT_EQ(opacity(7), 255 - 60);
    EXPECT_EQ(opacity(6), 60);
    up(headLeft());
    EXPECT_FALSE(spa->showerParticles()->isActive());
    EXPECT_EQ(opacity(7), 255 - 60);
    EXPECT_EQ(opacity(6), 60);
    // 60 + 176 = 236 moves in two grips. The foam would reach 19 and is cleared to 0; the wet
    // layer would reach 236 and is filled to 255.
    paint(2, kRinseMoves - 60);
    EXPECT_EQ(spa->step(), Step::DryerTap);
    EXPECT_EQ(opacity(7), 0);
    EXPECT_EQ(opacity(6), 255);
}

TEST_F(HairSpa, TheDryerFadesTheWetHairInSixSecondsOfItsMotion) {
    tap(at(0));
    waitSeconds(kPour);
    paint(1, kFoamMoves);
    waitSeconds(kShowerIn);
    paint(2, kRinseMoves);
    tap(at(3));
    waitSeconds(0.8);
    EXPECT_TRUE(spa->dryerParticles()->isActive());
    EXPECT_LT(opacity(6), 255);
    waitSeconds(6.0);  // 6.8 s: faded, blown out, on its way home
    EXPECT_EQ(opacity(6), 0);
    EXPECT_FALSE(spa->dryerParticles()->isActive());
    // Unlike the mask sources of the Face spa, the dryer keeps its step until its whole motion is
    // over, so the faded hair alone does not mean the comb is due.
    EXPECT_EQ(spa->step(), Step::DryerTap);
    EXPECT_FALSE(spa->isTouchEnabled());
    waitSeconds(0.8);  // 7.6 s: D3
    EXPECT_EQ(spa->step(), Step::CombDrag);
    EXPECT_TRUE(spa->isTouchEnabled());
    EXPECT_EQ(countEffect("hairsCutting/s-cutting.mp3"), 1);
}

TEST_F(HairSpa, TheCombLetGoAwayFromTheHeadComesBackWithTheScissorsBobbing) {
    toCombStep();
    const int scissors = GamePlaySceneHairspa::kScissors;
    down(at(4));
    move({560, 150});
    EXPECT_EQ(spa->tool(4)->position(), eng::Vec2(560, 150));
    // Only the comb was pressed, yet the scissors take the same position: the two move as a pair
    // and come back as a pair.
    EXPECT_EQ(spa->scissors()->position(), eng::Vec2(560, 150));
    up({560, 150});
    EXPECT_FALSE(spa->tools().isHeld(4));
    waitSeconds(0.6);
    for (int i : {4, scissors}) {
        eng::Node* n = spa->tool(i);
        EXPECT_NEAR(n->positionX(), spa->tools().home(i).x, 0.01) << i;
        // Bobbing is vertical, so x has to match home closely while y must differ between two
        // moments and stay within 10.5 of home.
        const float y0 = n->positionY();
        waitSeconds(0.2);
        EXPECT_NE(n->positionY(), y0) << i;  // bobbing
        EXPECT_NEAR(n->positionY(), spa->tools().home(i).y, 10.5) << i;
    }
    EXPECT_EQ(spa->step(), Step::CombDrag);
    for (int k = 0; k < GamePlaySceneHairspa::kStrands; ++k) {
        // No strand has turned, so the cutting starts over the head and not when the comb is
        // picked up.
        EXPECT_EQ(spa->hairLayer(k)->rotation(), 0) << k;
    }
}

TEST_F(HairSpa, TheStrandsLeaveInTheirOrderTwoOnEachLeg) {
    toCombStep();
    std::vector<float> startY;
    // Taken before the comb moves, because leaving its starting height is how a strand's departure
    // is noticed.
    for (int k = 0; k < GamePlaySceneHairspa::kStrands; ++k)
        startY.push_back(spa->hairLayer(k)->positionY());
    bringToHead(4);
    // A frame of -1 means the strand has not moved yet, so each strand is recorded once, at its
    // first change of height.
    std::vector<int> order, frameOf(GamePlaySceneHairspa::kStrands, -1);
    // Five seconds at 30 frames a second. The loop goes frame by frame because the gaps below are
    // exact frame counts.
    for (int f = 0; f < 5 * 30; ++f) {
        frames(1);
        for (int k = 0; k < GamePlaySceneHairspa::kStrands; ++k) {
            if (frameOf[k] < 0 && spa->hairLayer(k)->positionY() != startY[k]) {
                frameOf[k] = f;
                order.push_back(k);
            }
        }
    }
    EXPECT_EQ(order, (std::vector<int>{1, 0, 5, 4, 3, 2}));
    // Fatal, since a strand that never left would still hold -1 and make the differences below
    // meaningless.
    ASSERT_EQ(order.size(), 6u);
    // 0.4 s apart within a pair; each pair one leg (1.0 s) after the one before.
    EXPECT_EQ(frameOf[0] - frameOf[1], 12);
    // With strand 1 leaving at frame n, the others follow at n + 12 (0), n + 30 (5), n + 42 (4), n
    // + 60 (3) and n + 72 (2), so the last leaves 2.4 s after the first.
    EXPECT_EQ(frameOf[4] - frameOf[5], 12);
    EXPECT_EQ(frameOf[2] - frameOf[3], 12);
    EXPECT_EQ(frameOf[5] - frameOf[1], 30);
    EXPECT_EQ(frameOf[3] - frameOf[5], 30);
    for (int k = 0; k < GamePlaySceneHairspa::kStrands; ++k) {
        EXPECT_NEAR(spa->hairLayer(k)->positionY(), startY[k] + 900, 0.01) << k;
        EXPECT_NEAR(spa->hairLayer(k)->rotation(), 120, 0.01) << k;
    }
    EXPECT_EQ(spa->step(), Step::SteamerDrag);
}

// A tool is taken by its box and the step, also while it glides in.
TEST_F(HairSpa, TheCombStillGlidingInIsTakenByTheTouch) {
    tap(at(0));
    waitSeconds(kPour);
    paint(1, kFoamMoves);
    waitSeconds(kShowerIn);
    paint(2, kRinseMoves);
    tap(at(3));
    waitSeconds(kDryer + 0.3);
    ASSERT_EQ(spa->step(), Step::CombDrag);
    ASSERT_TRUE(spa->isTouchEnabled());
    ASSERT_GT(spa->tool(4)->boundingBox().maxX(), 0);              // partly on screen
    ASSERT_NE(spa->tool(4)->positionX(), spa->tools().home(4).x);  // still on its way
    down(at(4));
    EXPECT_TRUE(spa->tools().isHeld(4));
    up(at(4));
    waitSeconds(0.6);
    EXPECT_NEAR(spa->tool(4)->positionX(), spa->tools().home(4).x, 0.01) << "it glides home";
}

// Every step's tool touched at any moment of its glide onto the screen (the step
// before cut short by up to 18 frames): the wash still goes on to its coins.
TEST_F(HairSpa, ToolsTouchedWhileTheyGlideInStillLeadToTheCoins) {
    playWithEachWaitCutShort<GamePlaySceneHairspa>("GamePlaySceneHairspa", spa, kWash, kIntro,
                                                   [&](const Row& r) { perform(r); });
}
}  // namespace
