// The airport on the placeholder pack: the step chain played by touches, the rows of
// its touch table, the timings of the intro, the passport read, the stamp, the bags
// and the keys to the frame, the bags' landing points, a touch on an item still
// gliding in, the eyes, the paid coins and the Next chain.
#include "activities/game_play_scene_airport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "activities/game_play_scene_packing.h"
#include "components/coins.h"
#include "components/indication.h"
#include "engine/audio/audio.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/scenefile/timeline.h"
#include "tests/support/activity_fixture.h"

namespace {

using A = GamePlaySceneAirport;
constexpr const char* kAirport = "GamePlaySceneAirport";

class Airport : public test::ActivityTest {
  public:
    void SetUp() override {
        ActivityTest::SetUp();
        layer = startScene<A>(kAirport);
        ASSERT_NE(layer, nullptr);
    }

    static eng::Vec2 centre(const eng::Node* n) {
        eng::Rect b = n->boundingBox();
        return {b.midX(), b.midY()};
    }
    eng::Vec2 itemAt(int i) const { return centre(layer->item(i)); }
    eng::Node* tray() const { return layer->fixedPart(A::kTray); }
    eng::Node* checker() const { return layer->fixedPart(A::kChecker); }

    // Steps one frame at a time until `done` holds; the frames it took, -1 after `limit`.
    int framesUntil(const std::function<bool()>& done, int limit = 900) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            if (done()) return n;
        }
        return -1;
    }
    int framesUntilEffect(const std::string& path, int limit = 900) {
        const int before = countEffect(path);
        return framesUntil([&] { return countEffect(path) > before; }, limit);
    }
    bool onScreen(int i) const {
        eng::Rect b = layer->item(i)->boundingBox();
        return b.minX() >= 0 && b.maxX() <= 640;
    }
    // The current step waits for the player: the gate is open and its item has arrived.
    bool ready() const {
        const int s = layer->step();
        if (!layer->isTouchEnabled()) return false;
        return s == A::Finished || (onScreen(s) && !layer->isArriving(s));
    }
    void waitUntilReady() {
        ASSERT_GE(framesUntil([this] { return ready(); }), 0);
    }

    // The player's move for the current step, as one event each (down, move, up), so
    // the drop or the tap happens at a known moment.
    void dropOnto(int i, eng::Node* target) {
        down(itemAt(i));
        move(centre(target));
        up(centre(target));
    }
    void playStep() {
        const int s = layer->step();
        if (s == A::ReadDocument) {
            dropOnto(A::Document, tray());
        } else if (s == A::StampDocument || s == A::TakeKeys) {
            down(itemAt(s));
            up(itemAt(s));
        } else if (s >= A::CheckFirstBag && s <= A::CheckLastBag) {
            dropOnto(s, checker());
        }
    }
    // Plays on until step `target` (of the pass) waits for the player.
    void playTo(int target, int pass = 1) {
        waitUntilReady();
        for (int guard = 0; guard < 12; ++guard) {
            if (layer->step() == target && layer->pass() == pass) return;
            if (layer->step() == target && target > A::StampDocument) return;
            playStep();
            waitUntilReady();
        }
        FAIL() << "never reached step " << target;
    }

    A* layer = nullptr;
};

TEST_F(Airport, StartsWithItsFrameAndWithWhatComesLaterParkedOffScreen) {
    EXPECT_EQ(layer->frame().coins->getCurrentLevel(), 2);
    EXPECT_EQ(layer->step(), A::ReadDocument);
    EXPECT_EQ(layer->pass(), 0);
    frames(1);
    EXPECT_TRUE(layer->isTouchEnabled());  // from the entry on, before the passport is in
    EXPECT_EQ(countEffect("airport/s-start.mp3"), 1);
    EXPECT_EQ(layer->airportTimeline()->currentAnimation(), "enter");

    // Parked items lie just outside the screen at their start y.
    for (int i : {int(A::Document), int(A::Stamp), int(A::Keys)}) {
        EXPECT_FALSE(onScreen(i)) << "btn" << i;
        EXPECT_FLOAT_EQ(layer->item(i)->positionY(), layer->startPosition(i).y) << "btn" << i;
    }
    EXPECT_GT(layer->item(A::Stamp)->positionX(), 640);
    EXPECT_LT(layer->item(A::Document)->positionX(), 0);
    EXPECT_GT(layer->fixedPart(A::kChecker)->positionX(), 640);
    EXPECT_GT(layer->fixedPart(A::kXrayHood)->positionX(), 640);
    // The bags come back to places of their own, not where they were loaded.
    EXPECT_EQ(layer->startPosition(2), eng::Vec2(192, 554));
    EXPECT_EQ(layer->startPosition(3), eng::Vec2(136, 598));
    EXPECT_EQ(layer->startPosition(4), eng::Vec2(85, 605));
    EXPECT_EQ(layer->fixedPart(A::kBoyScreen)->opacity(), 0);
    EXPECT_EQ(layer->fixedPart(A::kGirlScreen)->opacity(), 0);
    EXPECT_EQ(layer->fixedPart(A::kNoFixedPart), nullptr);
    EXPECT_EQ(layer->fixedPart(A::kTray)->localZOrder(), 6);
    EXPECT_EQ(layer->item(A::Stamp)->localZOrder(), 11);
    auto* ink =
        dynamic_cast<eng::ParticleSystem*>(layer->airportRoot()->getChildByName("particleInk"));
    ASSERT_NE(ink, nullptr);
    EXPECT_FALSE(ink->isActive());
    EXPECT_EQ(layer->eyes().size(), 3);
}

TEST_F(Airport, IntroCallsComeAfterTheAnimationsWholeSecondsAndHalfASecond) {
    ASSERT_EQ(countEffect("airport/s-start.mp3"), 1);  // on entry, as the scene starts
    // "enter" is 60 timeline frames: 60 / 30 + 0.5 = 2.5 s; "toFront" 30: 1.5 s.
    EXPECT_EQ(framesUntilEffect("when-scene-load.mp3"), 75);
    EXPECT_EQ(layer->airportTimeline()->currentAnimation(), "toFront");
    EXPECT_EQ(layer->boy()->localZOrder(), 2);
    EXPECT_EQ(layer->fixedPart(A::kQueueLeft)->localZOrder(), 1);
    EXPECT_EQ(framesUntilEffect("airport/s-pasprt.mp3"), 45);
    EXPECT_TRUE(layer->isArriving(A::Document));
    frames(15);
    EXPECT_FALSE(layer->isArriving(A::Document));
    EXPECT_FLOAT_EQ(layer->item(A::Document)->positionX(), layer->startPosition(0).x);
    EXPECT_FALSE(onScreen(2));  // the bags beside the couple are taken away
}

TEST_F(Airport, IdleLinesComeEveryThreeOrFourSecondsWithOneDrawnWait) {
    playTo(A::ReadDocument, 0);
    auto lines = [this] {
        int n = 0;
        for (const auto& e : effectsPlayed()) n += e.rfind("expression/e", 0) == 0;
        return n;
    };
    const int before = lines();
    const int first = framesUntil([&] { return lines() > before; }, 200);
    const int second = framesUntil([&] { return lines() > before + 1; }, 200);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(second == 90 || second == 120) << second;
    EXPECT_EQ(framesUntil([&] { return lines() > before + 2; }, 200), second);
}

TEST_F(Airport, PassportReadScansShowsTheTravellerAndBringsTheStamp) {
    playTo(A::ReadDocument, 0);
    dropOnto(A::Document, tray());
    EXPECT_EQ(layer->step(), A::StampDocument);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(layer->hintIndicator()->hand()->opacity(), 0);

    // D1 after the 0.5 s move into the scanner.
    EXPECT_EQ(
        framesUntil([this] { return layer->airportTimeline()->currentAnimation() == "scanning"; }),
        15);
    EXPECT_EQ(layer->item(A::Document)->localZOrder(), 8);
    EXPECT_FLOAT_EQ(layer->item(A::Document)->scale(), 0.6f);
    // D2 2.7 s later: the boy's screen fades in.
    EXPECT_EQ(framesUntil([this] { return layer->fixedPart(A::kBoyScreen)->opacity() > 0; }), 82);
    EXPECT_EQ(layer->fixedPart(A::kGirlScreen)->opacity(), 0);
    // D3 0.3 s after D2: the gate opens as the stamp starts gliding in.
    EXPECT_EQ(framesUntil([this] { return layer->isTouchEnabled(); }), 8);
    EXPECT_EQ(layer->item(A::Document)->position(), eng::Vec2(483, 261));
    EXPECT_EQ(layer->fixedPart(A::kScanDone)->opacity(), 255);
    EXPECT_EQ(layer->fixedPart(A::kScanBeam)->opacity(), 0);
    frames(16);
    EXPECT_TRUE(onScreen(A::Stamp));
}

TEST_F(Airport, StampSequenceTimingsOfBothPasses) {
    playTo(A::StampDocument, 0);
    down(itemAt(A::Stamp));
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(framesUntilEffect("airport/stamp-apply.mp3"), 22);  // T2 at 0.73 s
    EXPECT_EQ(layer->airportTimeline()->currentAnimation(), "approve");
    // T8 at 0.73 + 0.3 + 1.0 + 0.4 + 0.7 + 0.5 + 0.5 = 4.13 s: the second pass.
    EXPECT_EQ(framesUntilEffect("airport/s-pasprt.mp3"), 124 - 22);
    up(itemAt(A::Stamp));
    EXPECT_EQ(layer->pass(), 1);
    EXPECT_EQ(layer->step(), A::ReadDocument);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FLOAT_EQ(layer->item(A::Document)->scale(), 0.84f);
    EXPECT_FALSE(layer->fixedPart(A::kApprovedMark)->isVisible());

    // The girl's passport shows the girl's screen.
    playTo(A::StampDocument, 1);
    EXPECT_GT(layer->fixedPart(A::kGirlScreen)->opacity(), 0);
    const eng::Vec2 boyWasAt = layer->boy()->position();
    down(itemAt(A::Stamp));
    up(itemAt(A::Stamp));
    // T7 at 3.63 s: the couple leaves, the counter slides away, step 2.
    EXPECT_EQ(framesUntil([this] { return layer->step() == A::CheckFirstBag; }), 109);
    frames(15);
    EXPECT_EQ(layer->boy()->position(), eng::Vec2(-1000, boyWasAt.y));
    EXPECT_GT(layer->fixedPart(A::kTray)->positionX(), 640);
    // T8 0.5 s after T7: the bags and the checker come in.
    EXPECT_EQ(countEffect("airport/s-bags-checking.mp3"), 1);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->fixedPart(A::kXrayHood)->opacity(), 0);
    frames(15);
    EXPECT_EQ(layer->fixedPart(A::kChecker)->position(), layer->fixedPosition(A::kChecker));
    EXPECT_FLOAT_EQ(layer->item(2)->positionX(), layer->startPosition(2).x);  // and bobs
    EXPECT_EQ(layer->item(3)->position(), layer->startPosition(3));
}

// The bag of each step comes down on its own point of the checker; the wait after the
// checker's animation is its whole seconds only.
class AirportBags : public Airport, public ::testing::WithParamInterface<int> {};

TEST_P(AirportBags, LandOnTheirPointAndLeaveAfterTheCheck) {
    const int bag = GetParam();
    playTo(bag);
    dropOnto(bag, checker());
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->fixedPart(A::kScanBeam)->isVisible());
    EXPECT_EQ(framesUntilEffect("airport/bag-checker.mp3"), 9);  // B2 after the 0.3 s landing
    EXPECT_EQ(layer->item(bag)->position(), A::bagLandingPoint(bag));
    EXPECT_EQ(layer->fixedPart(A::kBeltRail)->localZOrder(), 6);
    EXPECT_EQ(layer->fixedPart(A::kXrayHood)->opacity(), 0);
    frames(1);  // B1's wait of 0.3 s began a frame after the drop
    EXPECT_EQ(layer->fixedPart(A::kXrayHood)->opacity(), 255);
    // "luggageCheck" is 60 timeline frames: 2 s, no half second added.
    EXPECT_EQ(framesUntilEffect("airport/s-bags.mp3"), 59);
    EXPECT_EQ(framesUntil([this] { return layer->isTouchEnabled(); }), 9);  // B4
    EXPECT_EQ(layer->step(), bag + 1);
    EXPECT_FALSE(layer->fixedPart(A::kBagSignLeft)->isVisible());
    if (bag < A::LastBag) {
        frames(30);
        EXPECT_EQ(countEffect("airport/s-keys.mp3"), 0);
        return;
    }
    // After the third bag the couple comes back (B5, 0.5 s) and speaks 0.3 s later.
    EXPECT_EQ(framesUntilEffect("airport/s-keys.mp3"), 24);
    frames(6);
    EXPECT_EQ(layer->girlTimeline()->currentAnimation(), "breathing");
    EXPECT_TRUE(onScreen(A::Keys));
    EXPECT_GT(layer->fixedPart(A::kChecker)->positionX(), 640);
}

INSTANTIATE_TEST_SUITE_P(Steps, AirportBags, ::testing::Values(2, 3, 4));

TEST(AirportLanding, FirstBagLandsElsewhereThanTheOthers) {
    EXPECT_EQ(A::bagLandingPoint(2), eng::Vec2(464, 615));
    EXPECT_EQ(A::bagLandingPoint(3), eng::Vec2(496, 621));
    EXPECT_EQ(A::bagLandingPoint(4), eng::Vec2(496, 621));
}

TEST_F(Airport, KeysThenTheCompletionPaysTenCoinsOnce) {
    playTo(A::TakeKeys);
    down(itemAt(A::Keys));
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(countEffect("airport/while-picking-keys.mp3"), 1);
    EXPECT_EQ(framesUntil([this] { return layer->girlTimeline()->currentAnimation() == "keys"; }),
              12);                                                       // K1 after the 0.4 s fade
    EXPECT_EQ(framesUntilEffect("apply-on-completion-popup.mp3"), 105);  // K2 3.5 s later
    up(itemAt(A::Keys));
    EXPECT_EQ(layer->step(), A::Finished);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->girlTimeline()->currentAnimation(), "breathing");
    ASSERT_GE(framesUntil([] { return eng::settings().getInt("totalCoins", 0) == 30; }), 0);
    waitSeconds(8);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    EXPECT_EQ(countEffect("coins/sounds/coins.mp3"), 1);
    // The ticket bobs, and a touch on it only claims the touch.
    const float y = layer->item(A::Ticket)->positionY();
    frames(6);
    EXPECT_NE(layer->item(A::Ticket)->positionY(), y);
    eng::Touch t;
    t.location = itemAt(A::Ticket);
    eng::audio().clearLog();
    EXPECT_TRUE(layer->onTouchBegan(t));
    EXPECT_EQ(countEffect("selection.mp3"), 0);
}

// The whole chain by touches: the step and pass after each move, the gate closed
// until that move's sequence has ended.
TEST_F(Airport, StepChainFollowsTheTableByTouches) {
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {0, 1}, {1, 1}, {2, 1},
                                                       {3, 1}, {4, 1}, {5, 1}, {6, 1}};
    std::vector<std::pair<int, int>> seen;
    waitUntilReady();
    while (layer->step() != A::Finished && seen.size() < expected.size()) {
        const int before = layer->step();
        playStep();
        if (before == A::ReadDocument) {
            EXPECT_EQ(layer->step(), A::StampDocument);
        }
        EXPECT_FALSE(layer->isTouchEnabled()) << "after step " << before;
        waitUntilReady();
        seen.emplace_back(layer->step(), layer->pass());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(countEffect("airport/stamp-apply.mp3"), 2);
    EXPECT_EQ(countEffect("airport/bag-checker.mp3"), 3);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
}

// Rows of the touch table for a touch that begins at a step: where, whether it is
// claimed, what is held, and whether the gate stays open.
struct BeganCase {
    const char* row;
    int step;
    std::function<eng::Vec2(Airport&)> where;
    bool claimed;
    int held;  // -1: nothing
    bool gateOpen;
};

class AirportBegan : public Airport, public ::testing::WithParamInterface<BeganCase> {};

TEST_P(AirportBegan, AnswersByTheTable) {
    const BeganCase& c = GetParam();
    playTo(c.step, c.step <= A::StampDocument ? 0 : 1);
    const int step = layer->step();
    eng::audio().clearLog();
    eng::Touch t;
    t.location = c.where(*this);
    EXPECT_EQ(layer->onTouchBegan(t), c.claimed);
    for (int i = 0; i < A::kItems; ++i) EXPECT_EQ(layer->isHeld(i), i == c.held) << "btn" << i;
    EXPECT_EQ(layer->isTouchEnabled(), c.gateOpen);
    EXPECT_EQ(layer->step(), step);
    EXPECT_EQ(countEffect("selection.mp3"), c.held >= 0 || !c.gateOpen ? 1 : 0);
    if (c.held >= A::CheckFirstBag) {
        EXPECT_EQ(layer->fixedPart(A::kBeltRail)->localZOrder(), 11);
        EXPECT_EQ(layer->item(c.held)->localZOrder(), 8);
        EXPECT_EQ(layer->fixedPart(A::kXrayHood)->opacity(), 0);
        EXPECT_FLOAT_EQ(layer->hintIndicator()->hand()->rotation(), -90);
    } else if (c.held == A::Document) {
        EXPECT_EQ(layer->item(A::Document)->localZOrder(), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AirportBegan,
    ::testing::Values(
        BeganCase{"passport at step 0", 0, [](Airport& a) { return a.itemAt(0); }, true, 0, true},
        BeganCase{"ticket at step 0", 0, [](Airport& a) { return a.itemAt(6); }, true, -1, true},
        BeganCase{"empty ground", 0, [](Airport&) { return eng::Vec2(320, 620); }, true, -1, true},
        BeganCase{"stamp at step 1", 1, [](Airport& a) { return a.itemAt(1); }, false, -1, false},
        BeganCase{"passport in the scanner at step 1", 1, [](Airport& a) { return a.itemAt(0); },
                  true, -1, true},
        BeganCase{"bag of the step", 2, [](Airport& a) { return a.itemAt(2); }, true, 2, true},
        BeganCase{"a later bag", 2, [](Airport&) { return eng::Vec2(160, 620); }, true, -1, true},
        BeganCase{"keys at step 5", 5, [](Airport& a) { return a.itemAt(5); }, false, -1, false}));

TEST_F(Airport, ReleasedAwayTheItemGlidesHomeAndBobsWithEffectsStopped) {
    playTo(A::ReadDocument, 0);
    const eng::Vec2 home = layer->startPosition(A::Document);
    down(itemAt(A::Document));
    move({300, 600});
    eng::audio().clearLog();
    up({300, 600});
    EXPECT_FALSE(layer->isHeld(A::Document));
    bool stopped = false;
    for (const auto& e : eng::audio().log()) stopped |= e.kind == "stop_all_effects";
    EXPECT_TRUE(stopped);
    EXPECT_EQ(layer->hintIndicator()->hand()->opacity(), 0);
    frames(15);
    EXPECT_FLOAT_EQ(layer->item(A::Document)->positionX(), home.x);
    const float y = layer->item(A::Document)->positionY();
    frames(6);
    EXPECT_NE(layer->item(A::Document)->positionY(), y);  // bobbing again
    EXPECT_EQ(layer->step(), A::ReadDocument);
    // Picked again, it can still be read.
    dropOnto(A::Document, tray());
    EXPECT_EQ(layer->step(), A::StampDocument);
}

TEST_F(Airport, EyesFollowTheFingerWhileTheGateIsClosedAndRestWhenItLifts) {
    playTo(A::ReadDocument, 0);
    dropOnto(A::Document, tray());
    ASSERT_FALSE(layer->isTouchEnabled());
    const EyeFollowers& eyes = layer->eyes();
    ASSERT_EQ(eyes.size(), 3);
    down({600, 700});
    for (int i = 0; i < eyes.size(); ++i) {
        EXPECT_NE(eyes.eye(i)->position(), eyes.restOf(i)) << "eye " << i;
        EXPECT_GT(eyes.eye(i)->positionX(), eyes.restOf(i).x) << "eye " << i;
    }
    move({20, 20});
    for (int i = 0; i < eyes.size(); ++i) {
        EXPECT_LT(eyes.eye(i)->positionX(), eyes.restOf(i).x) << "eye " << i;
    }
    up({20, 20});
    for (int i = 0; i < eyes.size(); ++i) EXPECT_EQ(eyes.eye(i)->position(), eyes.restOf(i));
}

TEST_F(Airport, HomeAndNextFollowTheTable) {
    const SceneRow& row = activityRow(kAirport);
    EXPECT_STREQ(row.homeTarget, "GamePlaySceneSelection");
    EXPECT_STREQ(nextTargetOf(row), "GamePlaySceneCleaning");
    waitSeconds(6.5);  // the interstitial overlay keeps the menu off at first
    eng::MenuItem* next = layer->frame().buttons.next;
    ASSERT_NE(next, nullptr);
    tap(next->position());
    frames(1);
    if (isSceneInBuild("GamePlaySceneCleaning")) {
        EXPECT_TRUE(runningIs("GamePlaySceneCleaning"));
        return;
    }
    ASSERT_EQ(running<A>(), layer);  // a target not built yet keeps the scene as it is
    tap(layer->frame().buttons.home->position());
    frames(1);
    EXPECT_TRUE(runningIs("GamePlaySceneSelection"));
}

TEST_F(Airport, PackingsNextLeadsHere) {
    startScene<GamePlayScenePacking>("GamePlayScenePacking");
    waitSeconds(6.5);
    auto* packing = running<GamePlayScenePacking>();
    ASSERT_NE(packing, nullptr);
    tap(packing->buttons().next->position());
    frames(1);
    EXPECT_NE(running<A>(), nullptr);
}

// An item is taken by its box and the step, also while it glides onto the screen: at
// any moment of the glide its touch plays the click, and the check-in goes on to the
// coins (the passport, the stamp, the first bag, the keys).
class AirportGlide : public Airport, public ::testing::WithParamInterface<int> {};

TEST_P(AirportGlide, ATouchAtAnyMomentOfTheGlideTakesTheItemAndTheCoinsStillCome) {
    const int item = GetParam();
    for (int f = 0; f < 14; ++f) {  // the glide: 0.5 s
        SCOPED_TRACE("frame " + std::to_string(f) + " of the glide");
        if (f > 0) {
            layer = restartScene<A>(kAirport);
            ASSERT_NE(layer, nullptr);
        }
        if (item == A::Document) {
            ASSERT_GE(framesUntil([&] { return layer->isArriving(item); }), 0);
        } else if (item == A::Stamp) {
            playTo(A::ReadDocument, 0);
            dropOnto(A::Document, tray());
        } else if (item == A::Keys) {
            playTo(A::CheckLastBag);
            dropOnto(A::CheckLastBag, checker());
        } else {
            playTo(A::StampDocument, 1);
            down(itemAt(A::Stamp));
            up(itemAt(A::Stamp));
        }
        ASSERT_GE(framesUntil([&] { return layer->isArriving(item); }), 0);
        frames(f);
        ASSERT_TRUE(layer->isArriving(item));
        const int clicks = countEffect("selection.mp3");
        down(itemAt(item));
        EXPECT_EQ(countEffect("selection.mp3"), clicks + 1) << "the touch was not taken";
        if (item == A::Document) {
            move(centre(tray()));
            up(centre(tray()));
        } else if (item == A::CheckFirstBag) {
            move(centre(checker()));
            up(centre(checker()));
        } else {
            up(itemAt(item));
        }
        playTo(A::Finished);
        ASSERT_GE(framesUntil([] { return eng::settings().getInt("totalCoins", 0) == 30; }), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Items, AirportGlide,
                         ::testing::Values(A::Document, A::Stamp, A::CheckFirstBag, A::Keys));
}  // namespace
