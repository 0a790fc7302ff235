// The Face spa on the placeholder pack: its set-up, the whole treatment driven by
// touches step by step (counter, touch gate, sounds, the coins once), the painting
// thresholds and the partial painting kept on release, the second pass on "face7",
// the lemons picked by their second slice, wrong tools, and a tool gliding in.
#include "activities/game_play_scene_facespa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/indication.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "tests/support/activity_fixture.h"

namespace {

using Step = GamePlaySceneFacespa::Step;
// Each move over the face changes a layer's opacity by one. After 235 moves the mask stands at 235
// and the step stays open; move 236 passes the limit and the layer jumps to 255. Rinsing takes the
// same count from the other end: 235 moves leave 255 - 235 = 20, still not enough, and one more
// ends it at 0.
constexpr int kMaskMoves = 236;  // 0 raised past 235
constexpr double kIntro = 3.5;   // seconds: the tools are in, the first lines said

struct Row;

class FaceSpa : public test::ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        spa = startScene<GamePlaySceneFacespa>("GamePlaySceneFacespa");
        ASSERT_NE(spa, nullptr);
        waitSeconds(kIntro);
    }

    static eng::Vec2 mid(const eng::Rect& r) { return {r.midX(), r.midY()}; }
    // The box is read at the moment of the call, so the point follows a tool that is bobbing,
    // gliding or waiting outside the screen. Ask again after each wait instead of keeping the
    // point.
    eng::Vec2 at(int tool) const { return mid(spa->tool(tool)->boundingBox()); }
    // This point and its twin lie 20 either side of the zone's centre. Going back and forth
    // between them makes each move a real change of place that stays over the face, so each one
    // counts.
    eng::Vec2 zoneLeft() const {
        eng::Rect z = spa->paintingZone();
        return {z.midX() - 20, z.midY()};
    }
    eng::Vec2 zoneRight() const {
        eng::Rect z = spa->paintingZone();
        return {z.midX() + 20, z.midY()};
    }
    int opacity(int layer) const { return spa->faceLayer(layer)->opacity(); }

    // Rubs `tool` over the face `moves` times; lifts the finger unless told not to.
    void paint(int tool, int moves, bool lift = true) {
        // The press lands on the tool, so it is picked up first; the press itself paints nothing
        // and only the moves count. rub leaves the finger down, which is why the lift is separate
        // and why tests that look at a held tool call rub directly.
        rub(at(tool), zoneLeft(), zoneRight(), moves);
        if (lift) up(zoneLeft());
    }
    // Picks `tool` (at `from`, by default its centre) and brings it onto the face.
    void bringToFace(int tool) { bringToFace(at(tool)); }
    // The touch point alone decides which tool is picked. Reaching the face is what starts the
    // treatment, so the gate is already closed when the finger lifts.
    void bringToFace(eng::Vec2 from) {
        down(from);
        move(mid(spa->paintingZone()));
        frames(1);
        up(mid(spa->paintingZone()));
    }
    // From the intro through one whole pass: dip, mask, shower, towel.
    void onePass(int source) {
        // Needs the step that waits for this source: 0 for the first pass, 4 for the second. The
        // three rubs follow each other without a wait because their tools are already home; only
        // the tools that come after the towel have to glide in.
        tap(at(source));
        waitSeconds(4.2);  // the dip
        paint(1, kMaskMoves);
        paint(2, kMaskMoves);
        paint(3, kMaskMoves);
        waitSeconds(0.6);  // the next tools glide in
    }
    // Ends with the steamer due and the pass counter back at 0.
    void throughBothPasses() {
        onePass(0);
        onePass(4);
    }
    std::vector<std::string> stepSounds() const {
        std::vector<std::string> out;
        for (const auto& e : effectsPlayed()) {
            // rfind with start 0 can match only at the very beginning, so this is a prefix test.
            // It drops the shared sounds, such as the completion popup, and keeps order and
            // repeats.
            if (e.rfind("girlSpa/", 0) == 0) out.push_back(e);
        }
        return out;
    }

    GamePlaySceneFacespa* spa = nullptr;

    // The row's gesture with the row's tool.
    void perform(const Row& r);
};

TEST_F(FaceSpa, SetsUpTheToolsTheFaceAndTheParticles) {
    ASSERT_TRUE(spa->frame().coins);
    EXPECT_EQ(eng::settings().getInt("currentLevel", -1), 4);
    for (int i = 0; i < GamePlaySceneFacespa::kTools; ++i) {
        EXPECT_EQ(spa->tool(i)->name(), "btn" + std::to_string(i));
        EXPECT_EQ(spa->tool(i)->localZOrder(), i == 4 ? 6 : 5);
    }
    // The intro's four tools are home; the others wait outside the screen.
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(spa->tool(i)->position(), spa->tools().home(i)) << i;
    // A box wholly left of 0 or right of 640 is out of view. The side matters too, since it is the
    // one the tool glides in from.
    for (int i : {4, 5, 8}) EXPECT_LT(spa->tool(i)->boundingBox().maxX(), 0) << i;
    for (int i : {6, 7}) EXPECT_GT(spa->tool(i)->boundingBox().minX(), 640) << i;
    EXPECT_GT(spa->plate()->boundingBox().minX(), 640);
    // The first tool bobs and the gate is open.
    EXPECT_TRUE(spa->isTouchEnabled());
    // Bobbing runs as an action on the tool, so a count above zero shows it is being offered.
    EXPECT_GT(spa->tool(0)->numberOfRunningActions(), 0u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(opacity(k), 255) << k;
    EXPECT_EQ(opacity(6), 0);
    EXPECT_EQ(opacity(7), 0);
    EXPECT_EQ(spa->faceLayer(10)->name(), "face10");
    ASSERT_TRUE(spa->showerParticles() && spa->steamParticles());
    EXPECT_EQ(spa->showerParticles()->localZOrder(), 11);
    EXPECT_FALSE(spa->showerParticles()->isActive());
    EXPECT_EQ(spa->steamParticles()->position(), eng::Vec2(321, 311));
    EXPECT_EQ(spa->spaRoot()->getChildByName("complete")->localZOrder(), 12);
    ASSERT_EQ(spa->stage().eyes.size(), 1);
    // The zone lies over the face and both eyes.
    const eng::Rect zone = spa->paintingZone();
    eng::Node* eye = spa->stage().eyes.eye(0);
    // One node carries both eyes, so they are reached as two points 55 to either side in its own
    // space, converted to the world space of the zone.
    for (float dx : {-55.f, 55.f}) EXPECT_TRUE(zone.contains(eye->convertToWorldSpace({dx, 0})));
    EXPECT_EQ(stepSounds(),
              (std::vector<std::string>{"girlSpa/s-start.mp3", "girlSpa/s-1st-mask.mp3"}));
}

// Following the finger does not depend on the touch gate. The eye is moved inside the touch
// handlers themselves: no frame runs between the press, the lift and the two checks.
TEST_F(FaceSpa, TheEyeFollowsTheFingerWithTheGateClosed) {
    tap(at(0));  // the dip closes the gate
    ASSERT_FALSE(spa->isTouchEnabled());
    eng::Node* eye = spa->stage().eyes.eye(0);
    const eng::Vec2 rest = spa->stage().eyes.restOf(0);
    down({600, 100});
    EXPECT_NE(eye->position(), rest);
    up({600, 100});
    EXPECT_EQ(eye->position(), rest);
}

// Each row: the step it starts from, the gesture, and what follows.
struct Row {
    const char* what;
    int step, tool;
    enum Gesture { Tap, Rub, Drag } gesture;
    // Read straight after the gesture, before any time passes: true where the gesture starts a
    // timed sequence, false for rubbing, which leaves the gate open throughout.
    bool gateClosedMeanwhile;
    double settle;  // seconds until the next step answers
    // The pass goes to 1 at the second mask source and returns to 0 with the second towel. It
    // tells the two rounds of mask, shower and towel apart, since they share the same step values.
    int nextStep, passAfter;
};
// The rows form a chain: each nextStep is the step of the row below, so a new row has to fit both
// neighbours. TowelRub shows what the pass is for: in pass 0 it leads to SecondMaskTap, in pass 1
// to SteamerTap. A settle of 0 means the next tool is already in place.
const Row kTreatment[] = {
    {"first mask source", Step::FirstMaskTap, 0, Row::Tap, true, 4.2, Step::MaskRub, 0},
    {"first mask", Step::MaskRub, 1, Row::Rub, false, 0, Step::ShowerRub, 0},
    {"shower", Step::ShowerRub, 2, Row::Rub, false, 0, Step::TowelRub, 0},
    {"towel", Step::TowelRub, 3, Row::Rub, false, 0.6, Step::SecondMaskTap, 0},
    {"second mask source", Step::SecondMaskTap, 4, Row::Tap, true, 4.2, Step::MaskRub, 1},
    {"second mask", Step::MaskRub, 1, Row::Rub, false, 0, Step::ShowerRub, 1},
    {"second shower", Step::ShowerRub, 2, Row::Rub, false, 0, Step::TowelRub, 1},
    {"second towel", Step::TowelRub, 3, Row::Rub, false, 0.6, Step::SteamerTap, 0},
    {"steamer", Step::SteamerTap, 5, Row::Tap, true, 4.7, Step::LemonDrag, 0},
    {"lemon slices", Step::LemonDrag, 6, Row::Drag, true, 5.4, Step::PimpleDrag, 0},
    {"pimple remover", Step::PimpleDrag, 7, Row::Drag, true, 5.5, Step::Finished, 0},
};

void FaceSpa::perform(const Row& r) {
    switch (r.gesture) {
        case Row::Tap:
            tap(at(r.tool));
            break;
        case Row::Rub:
            paint(r.tool, kMaskMoves);
            break;
        case Row::Drag:
            bringToFace(r.tool);
            break;
    }
}

TEST_F(FaceSpa, TheWholeTreatmentStepByStepPaysOnce) {
    for (const Row& r : kTreatment) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(spa->step(), r.step);
        ASSERT_TRUE(spa->isTouchEnabled());
        perform(r);
        EXPECT_EQ(spa->isTouchEnabled(), !r.gateClosedMeanwhile);
        waitSeconds(r.settle);
        EXPECT_EQ(spa->step(), r.nextStep);
        EXPECT_EQ(spa->pass(), r.passAfter);
        EXPECT_TRUE(spa->isTouchEnabled());
    }
    // The pimples are gone; the last tools and the plate leave; the sequence pays.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(spa->faceLayer(k)->scaleX(), 0) << k;
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 20);
    waitSeconds(5.7);  // 3 s of panel + 0.5 + 0.3 + 2.0 after the call
    EXPECT_GT(spa->plate()->boundingBox().minX(), 640);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    waitSeconds(5);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);

    const std::vector<std::string> expected = {
        "girlSpa/s-start.mp3",        "girlSpa/s-1st-mask.mp3",
        "girlSpa/towel.mp3",          "girlSpa/mask-rub.mp3",
        "girlSpa/s-shower.mp3",       "girlSpa/shower.mp3",
        "girlSpa/s-towel.mp3",        "girlSpa/towel.mp3",
        "girlSpa/s-2nd-mask.mp3",     "girlSpa/towel.mp3",
        "girlSpa/mask-rub.mp3",       "girlSpa/s-shower.mp3",
        "girlSpa/shower.mp3",         "girlSpa/s-towel.mp3",
        "girlSpa/towel.mp3",          "girlSpa/s-when-towel-done.mp3",
        "girlSpa/steamer.mp3",        "girlSpa/s-eyes-lemon.mp3",
        "girlSpa/s-pimples.mp3",      "girlSpa/pimple-remover.mp3",
        "girlSpa/pimple-remover.mp3", "girlSpa/pimple-remover.mp3"};
    EXPECT_EQ(stepSounds(), expected);
}

TEST_F(FaceSpa, TheFirstMaskNeeds236MovesOverTheFace) {
    tap(at(0));
    waitSeconds(4.2);
    // Movements away from the face paint nothing.
    rub(at(1), {100, 700}, {120, 720}, 20);
    EXPECT_EQ(opacity(6), 0);
    EXPECT_EQ(spa->step(), Step::MaskRub);
    // 235 over the face are not enough; the 236th is.
    for (int i = 0; i < kMaskMoves - 1; ++i) {
        // The last round has i = 234 and ends on the right, so the deciding move to the left below
        // is again a real movement.
        move(i % 2 ? zoneLeft() : zoneRight());
        frames(1);
    }
    EXPECT_EQ(opacity(6), 235);
    EXPECT_EQ(spa->step(), Step::MaskRub);
    // No frame runs after this move: the jump to 255, the new step and the release of the tool all
    // happen while the touch is handled, with the finger still down.
    move(zoneLeft());
    EXPECT_EQ(opacity(6), 255);
    EXPECT_EQ(spa->step(), Step::ShowerRub);
    EXPECT_TRUE(spa->isTouchEnabled());
    EXPECT_FALSE(spa->tools().isHeld(1));
    EXPECT_EQ(countEffect("girlSpa/s-shower.mp3"), 1);
    up(zoneLeft());
    waitSeconds(0.6);
    EXPECT_EQ(spa->tool(1)->position(), spa->tools().home(1));
}

TEST_F(FaceSpa, LiftingTheFingerKeepsThePartialMask) {
    tap(at(0));
    waitSeconds(4.2);
    paint(1, 100);
    EXPECT_EQ(opacity(6), 100);
    EXPECT_FALSE(spa->tools().isHeld(1));
    waitSeconds(0.6);  // back home, bobbing
    // Only x is compared, since bobbing changes y.
    EXPECT_NEAR(spa->tool(1)->positionX(), spa->tools().home(1).x, 0.01);
    EXPECT_EQ(opacity(6), 100);
    // 100 + 135 = 235, one short of the limit. The single move that follows completes the mask, so
    // progress adds up over three separate grips.
    paint(1, kMaskMoves - 100 - 1);
    EXPECT_EQ(spa->step(), Step::MaskRub);
    paint(1, 1);
    EXPECT_EQ(spa->step(), Step::ShowerRub);
}

TEST_F(FaceSpa, TheShowerRinsesAndWetsWhileHeldOnly) {
    tap(at(0));
    waitSeconds(4.2);
    paint(1, kMaskMoves);
    rub(at(2), zoneLeft(), zoneRight(), 40);
    EXPECT_TRUE(spa->showerParticles()->isActive());
    // The two layers run in opposite directions, one unit a move: after 40 moves the mask is at
    // 215 and the wet layer at 40.
    EXPECT_EQ(opacity(6), 255 - 40);
    EXPECT_EQ(opacity(10), 40);
    up(zoneLeft());
    EXPECT_FALSE(spa->showerParticles()->isActive());
    EXPECT_EQ(opacity(6), 255 - 40);
    EXPECT_EQ(opacity(10), 40);
}

TEST_F(FaceSpa, TheSecondPassPaintsFace7AndTheShowerEndsOnIt) {
    onePass(0);
    ASSERT_EQ(spa->step(), Step::SecondMaskTap);
    tap(at(4));
    waitSeconds(4.2);
    ASSERT_EQ(spa->pass(), 1);
    paint(1, 50);
    EXPECT_EQ(opacity(7), 50);
    EXPECT_EQ(opacity(6), 0);
    paint(1, kMaskMoves - 50);
    EXPECT_EQ(opacity(7), 255);
    ASSERT_EQ(spa->step(), Step::ShowerRub);
    // Leaves "face7" at 20, just inside the limit. The next move would make 19, and the layer is
    // cleared to 0 while the wet layer is filled to 255.
    paint(2, kMaskMoves - 1);
    EXPECT_EQ(spa->step(), Step::ShowerRub);
    EXPECT_EQ(opacity(7), 20);
    EXPECT_EQ(opacity(6), 0);
    paint(2, 1);
    EXPECT_EQ(spa->step(), Step::TowelRub);
    EXPECT_EQ(opacity(7), 0);
    EXPECT_EQ(opacity(10), 255);
}

TEST_F(FaceSpa, AfterTheSecondTowelTheLastToolsAreIn) {
    throughBothPasses();
    EXPECT_EQ(spa->step(), Step::SteamerTap);
    EXPECT_EQ(spa->pass(), 0);
    for (int i : {5, 6, 7}) EXPECT_EQ(spa->tool(i)->positionX(), spa->tools().home(i).x) << i;
    EXPECT_EQ(spa->plate()->position(), spa->spaRoot()->getChildByName("plate")->position());
    EXPECT_LT(spa->plate()->boundingBox().maxX(), 640);
    for (int i : {0, 1, 4}) EXPECT_LT(spa->tool(i)->boundingBox().maxX(), 0) << i;
    for (int i : {2, 3}) EXPECT_GT(spa->tool(i)->boundingBox().minX(), 640) << i;
}

TEST_F(FaceSpa, TheSecondLemonSlicePicksTheLemons) {
    throughBothPasses();
    tap(at(5));
    waitSeconds(4.7);
    ASSERT_EQ(spa->step(), Step::LemonDrag);
    eng::Node* lemons = spa->tool(6);
    const eng::Rect pair = spa->getChildRect(lemons, lemons->getChildByName("c1"));
    const eng::Vec2 onPair = mid(pair);
    // Guards the test itself: the point has to lie outside the lemons' own box, or the press would
    // not show that the second slice can be grabbed.
    ASSERT_FALSE(lemons->boundingBox().contains(onPair));
    down(onPair);
    EXPECT_TRUE(spa->tools().isHeld(6));
    move(mid(spa->paintingZone()));
    // The finger is still down here, so arriving over the face is enough to start the sequence.
    EXPECT_FALSE(spa->isTouchEnabled());
    waitSeconds(0.8);
    EXPECT_EQ(lemons->position(), eng::Vec2(320, 418));
    EXPECT_EQ(opacity(8), 255);
    EXPECT_EQ(opacity(9), 255);
    waitSeconds(4.6);
    EXPECT_EQ(opacity(8), 0);
    EXPECT_EQ(spa->step(), Step::PimpleDrag);
    EXPECT_EQ(lemons->position(), spa->tools().home(6));
}

TEST_F(FaceSpa, AWrongToolChangesNothing) {
    tap(at(0));
    waitSeconds(4.2);
    paint(1, kMaskMoves);
    ASSERT_EQ(spa->step(), Step::ShowerRub);
    waitSeconds(0.6);
    // The applicator and the towel do not answer while the shower is due.
    for (int wrong : {1, 3}) {
        const eng::Vec2 before = spa->tool(wrong)->position();
        paint(wrong, 30);
        EXPECT_FALSE(spa->tools().isHeld(wrong));
        EXPECT_NEAR(spa->tool(wrong)->positionX(), before.x, 0.01) << wrong;
    }
    // Thirty moves with either tool would have changed these values if it had been accepted.
    EXPECT_EQ(opacity(6), 255);
    EXPECT_EQ(opacity(10), 0);
    EXPECT_EQ(spa->step(), Step::ShowerRub);
    // Nor does a mask source where it waits, off screen.
    tap(at(4));
    EXPECT_TRUE(spa->isTouchEnabled());
    EXPECT_EQ(spa->pass(), 0);
}

// A tool is taken by its box and the step, also while it glides in (nothing strands
// it: it is used where it is).
TEST_F(FaceSpa, AMaskSourceStillGlidingInTakesTheTouch) {
    tap(at(0));
    waitSeconds(4.2);
    paint(1, kMaskMoves);
    paint(2, kMaskMoves);
    paint(3, kMaskMoves);
    ASSERT_EQ(spa->step(), Step::SecondMaskTap);
    waitSeconds(0.3);
    ASSERT_GT(spa->tool(4)->boundingBox().maxX(), 0);              // partly on screen
    ASSERT_NE(spa->tool(4)->positionX(), spa->tools().home(4).x);  // still on its way
    tap(at(4));
    EXPECT_EQ(spa->step(), Step::MaskRub);
    EXPECT_EQ(spa->pass(), 1);
}

TEST_F(FaceSpa, NextOpensTheHairSpa) {
    ASSERT_TRUE(spa->frame().buttons.next);
    // Activated directly and before any treatment, so leaving does not depend on finishing.
    spa->frame().buttons.next->activate();
    frames(1);
    EXPECT_TRUE(runningIs("GamePlaySceneHairspa"));
}

// Every step's tool touched at any moment of its glide onto the screen (the step
// before cut short by up to 18 frames): the treatment still goes on to its coins.
TEST_F(FaceSpa, ToolsTouchedWhileTheyGlideInStillLeadToTheCoins) {
    playWithEachWaitCutShort<GamePlaySceneFacespa>("GamePlaySceneFacespa", spa, kTreatment, kIntro,
                                                   [&](const Row& r) { perform(r); });
}
}  // namespace
