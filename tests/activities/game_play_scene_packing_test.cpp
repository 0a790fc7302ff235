// The packing activity on the placeholder pack: the rows of its touch table, the
// flight and landing of a dropped item, the halfway and final pauses, the reminder
// hop, and the whole activity from the first drag to the paid coins.
#include "activities/game_play_scene_packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "components/coins.h"
#include "components/completion_sequence.h"
#include "components/indication.h"
#include "engine/core/label.h"
#include "engine/core/sprite.h"
#include "engine/platform/trace.h"
#include "engine/scenefile/scene_file.h"
#include "promotion/exit_menu.h"
#include "tests/support/game_fixture.h"

namespace {

using Phase = eng::TouchPhase;

// Drives the real scene with dispatched touches and counted frames, 30 to the second, so 15 frames
// are 0.5 s. The members are public because the lambdas in the touch table below run outside the
// fixture and call drop, wait, itemPoint and layer themselves.
class Packing : public test::GameTest {
  public:
    // The settings are written before the scene is created, since the scene takes its level from
    // them: a stored 0 shows up as level 1 in the first test, and the 20 coins become 30 in the
    // last one.
    void SetUp() override {
        GameTest::SetUp();
        eng::settings().setInt("totalCoins", 20);
        eng::settings().setInt("currentLevel", 0);
        eng::director().reset();
        eng::director().setWindowSize(640, 960);
        eng::director().runWithScene(GamePlayScenePacking::createScene());
        // The layer is taken as the first child of the running scene. A child of another type
        // gives null from the cast and stops the test here rather than at its first use.
        auto& kids = eng::director().runningScene()->children();
        ASSERT_FALSE(kids.empty());
        layer = dynamic_cast<GamePlayScenePacking*>(kids.front().get());
        ASSERT_NE(layer, nullptr);
    }

    void wait(int n) { frames(n); }
    static eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }
    eng::Vec2 itemPoint(int i) const { return centre(layer->item(i)->boundingBox()); }
    // The drop zone is the node named fixed5. Its centre, like that of an item, is used directly
    // as a touch location.
    eng::Vec2 dropPoint() const {
        return centre(layer->packingRoot()->getChildByName("fixed5")->boundingBox());
    }
    // The named area is a child of the item, so its rectangle goes through the layer's
    // getChildRect instead of its own boundingBox. It therefore moves with the item, also after a
    // landing.
    eng::Vec2 extraPoint(int item, const char* name) const {
        eng::Node* it = layer->item(item);
        return centre(layer->getChildRect(it, it->getChildByName(name)));
    }
    void touch(Phase phase, eng::Vec2 p) { eng::eventDispatcher().dispatchTouch(phase, 1, p); }
    // Picks item i and moves it onto the drop zone, then lets go.
    void drop(int i) {
        touch(Phase::Began, itemPoint(i));
        // This move already places the item and turns touch off; the release that follows comes
        // after the flight has begun.
        touch(Phase::Moved, dropPoint());
        touch(Phase::Ended, dropPoint());
    }
    // Counts exact matches in the effects log, so after a clearLog it covers just what was played
    // since.
    int count(const std::string& effect) const {
        auto e = effectsPlayed();
        return static_cast<int>(std::count(e.begin(), e.end(), effect));
    }

    // Borrowed from the running scene, which owns it; once a test has switched scenes it must not
    // be dereferenced.
    GamePlayScenePacking* layer = nullptr;
};

TEST_F(Packing, StartsWithTouchOnItemsInPlaceAndTheIntro) {
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(count("packing/s-start.mp3"), 1);
    EXPECT_EQ(layer->coins()->getCurrentLevel(), 1);
    EXPECT_EQ(eng::settings().getInt("currentLevel", -1), 1);
    EXPECT_EQ(layer->coins()->basket()->position(), eng::Vec2(434, 900));
    EXPECT_EQ(layer->packingRoot()->getChildByName("fixed5")->localZOrder(), 4);
    // The frame's interstitial overlay is up and the exit dialog owns the back key.
    EXPECT_TRUE(eng::settings().getBool("isOnLoading", false));
    EXPECT_TRUE(std::any_of(layer->children().begin(), layer->children().end(), [](auto& c) {
        return dynamic_cast<exitMenu*>(c.get()) && c->localZOrder() == 100;
    }));
    for (int i = 0; i < GamePlayScenePacking::kItems; ++i) {
        EXPECT_EQ(layer->item(i)->name(), "btn" + std::to_string(i));
        EXPECT_EQ(layer->startPosition(i), layer->item(i)->position());
        EXPECT_FALSE(layer->isPlaced(i));
    }
}

// Rows of the touch table for a touch that begins: where, what is picked (-1: none)
// and whether the touch is claimed.
struct BeganCase {
    const char* row;
    // Evaluated after the before step, so the point follows whatever that step moved, such as an
    // item that has flown to its place.
    std::function<eng::Vec2(Packing&)> where;
    // Optional preparation; null means the freshly started scene is used as it is.
    std::function<void(Packing&)> before;
    int picked;
    // Separate from picked: empty ground picks nothing yet claims the touch, while btn13 picks
    // nothing and lets it through.
    bool claimed;
};

class PackingBegan : public Packing, public ::testing::WithParamInterface<BeganCase> {};

// Calls onTouchBegan directly, because the dispatcher helper does not hand back whether the touch
// was claimed.
TEST_P(PackingBegan, PicksByTheTable) {
    const BeganCase& c = GetParam();
    if (c.before) c.before(*this);
    // Clears what the preparation played. The row that first drops item 12 has already sounded
    // selection.mp3 once, which would spoil the expected count of 0.
    eng::audio().clearLog();
    eng::Touch t;
    t.location = c.where(*this);
    const bool claimed = layer->onTouchBegan(t);
    EXPECT_EQ(claimed, c.claimed);
    // With picked at -1 no index matches, so the same loop then demands that no item is held.
    for (int i = 0; i < GamePlayScenePacking::kItems; ++i) {
        EXPECT_EQ(layer->isHeld(i), i == c.picked) << "item " << i;
    }
    EXPECT_EQ(layer->isDragging(), c.picked >= 0);
    if (c.picked >= 0) {
        EXPECT_EQ(layer->currentItem(), c.picked);
        // A held item is raised to 5, above the drop zone at 4, and goes back to 2 when it is
        // released.
        EXPECT_EQ(layer->item(c.picked)->localZOrder(), 5);
        EXPECT_EQ(count("selection.mp3"), 1);
        frames(10);
        EXPECT_EQ(layer->buttons().menu->parent(), layer);  // still the same scene
    } else {
        EXPECT_EQ(count("selection.mp3"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PackingBegan,
    ::testing::Values(
        BeganCase{"on an item", [](Packing& p) { return p.itemPoint(7); }, nullptr, 7, true},
        BeganCase{"overlap picks the lower index", [](Packing& p) { return p.itemPoint(3); },
                  [](Packing& p) { p.layer->item(5)->setPosition(p.layer->item(3)->position()); },
                  3, true},
        BeganCase{"fixed1 of btn12", [](Packing& p) { return p.extraPoint(12, "fixed1"); }, nullptr,
                  12, true},
        BeganCase{"fixed2 of btn12", [](Packing& p) { return p.extraPoint(12, "fixed2"); }, nullptr,
                  12, true},
        BeganCase{"fixed3 of btn12", [](Packing& p) { return p.extraPoint(12, "fixed3"); }, nullptr,
                  12, true},
        BeganCase{"fixed0 of btn9", [](Packing& p) { return p.extraPoint(9, "fixed0"); }, nullptr,
                  9, true},
        BeganCase{"empty ground", [](Packing&) { return eng::Vec2(600, 250); }, nullptr, -1, true},
        BeganCase{"btn13 is let through",
                  [](Packing& p) {
                      // Items run from 0 to 12, so btn13 is not one of them and has to be looked
                      // up by name under the packing root.
                      return Packing::centre(
                          p.layer->packingRoot()->getChildByName("btn13")->boundingBox());
                  },
                  nullptr, -1, false},
        BeganCase{"gate closed", [](Packing& p) { return p.itemPoint(0); },
                  [](Packing& p) { p.layer->disableTouch(); }, -1, true},
        BeganCase{"a placed item's extra area",
                  [](Packing& p) { return p.extraPoint(12, "fixed1"); },
                  [](Packing& p) {
                      // The 30 frames outlast the 24 of the flight, so touch is on again by then.
                      // The touch finds no item because item 12 is placed, not because the gate is
                      // closed.
                      p.drop(12);
                      p.wait(30);
                  },
                  -1, true}));

// Covers a release outside the drop zone: the hold ends at once, while the glide home is given 16
// frames, a little over 0.5 s, to finish.
TEST_F(Packing, ReleasedAwayItGlidesHomeAndIsFree) {
    const eng::Vec2 home = layer->startPosition(4);
    touch(Phase::Began, itemPoint(4));
    touch(Phase::Moved, {300, 420});
    EXPECT_EQ(layer->item(4)->position(), eng::Vec2(300, 420));  // follows the finger
    frames(12);
    EXPECT_GT(layer->hintIndicator()->hand()->opacity(), 0);
    touch(Phase::Ended, {300, 420});
    EXPECT_FALSE(layer->isHeld(4));
    EXPECT_FALSE(layer->isDragging());
    EXPECT_EQ(layer->item(4)->localZOrder(), 2);
    frames(16);
    EXPECT_NEAR(layer->item(4)->positionX(), home.x, 1e-3);
    EXPECT_NEAR(layer->item(4)->positionY(), home.y, 1e-3);
    EXPECT_EQ(layer->hintIndicator()->hand()->opacity(), 0);
    EXPECT_FALSE(layer->isPlaced(4));

    // A later touch on empty ground moves nothing.
    touch(Phase::Began, {600, 250});
    // Item 4 was the last one picked, so a move that still acted on that index would carry it to
    // (300, 420).
    touch(Phase::Moved, {300, 420});
    touch(Phase::Ended, {300, 420});
    EXPECT_NEAR(layer->item(4)->positionX(), home.x, 1e-3);
}

// Follows one flight by its frames: 15 to the point 100 above the place, then 9 down to it. Touch
// is still off at frame 23 and back at frame 24, which is 0.8 s.
TEST_F(Packing, DroppedItemFliesToItsPlaceAndGivesTouchBackOnLanding) {
    touch(Phase::Began, itemPoint(0));
    touch(Phase::Moved, dropPoint());
    EXPECT_TRUE(layer->isPlaced(0));
    EXPECT_FALSE(layer->isHeld(0));
    EXPECT_FALSE(layer->isTouchEnabled());
    // Held and dragging part ways here: the finger has lost the item, but the dragging flag stays
    // set until the landing.
    EXPECT_TRUE(layer->isDragging());
    touch(Phase::Ended, dropPoint());
    frames(15);  // 0.5 s: above its place, the line plays, it goes behind the drop zone
    const eng::Vec2 target = GamePlayScenePacking::targetPosition(0);
    EXPECT_NEAR(layer->item(0)->positionY(), target.y + 100, 1e-3);
    EXPECT_EQ(layer->item(0)->localZOrder(), 2);
    // Any one of the three lines may be played, so the sum is checked and not a particular file.
    EXPECT_EQ(count("packing/s1.mp3") + count("packing/s2.mp3") + count("packing/s3.mp3"), 1);
    frames(8);
    EXPECT_FALSE(layer->isTouchEnabled());
    frames(1);  // 0.8 s: landed, turned
    EXPECT_NEAR(layer->item(0)->positionX(), target.x, 1e-3);
    EXPECT_NEAR(layer->item(0)->positionY(), target.y, 1e-3);
    EXPECT_FLOAT_EQ(layer->item(0)->rotation(), 90);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isDragging());
}

TEST_F(Packing, SixthItemKeepsTouchOffUntilThreeSecondsAfterLanding) {
    // Quick play: each item 1 s after the one before.
    for (int i = 0; i < 5; ++i) {
        // A drop needs touch to be on. Each flight takes 24 frames, so the 30 between drops leave
        // 6 to spare.
        drop(i);
        frames(30);
    }
    eng::Node* girl = layer->packingRoot()->getChildByTag(23);
    drop(5);
    // Counted from the first drop, items 3 and 4 landed at frames 114 and 144, and this one at
    // 174. Delayed calls left over from the earlier items must not turn touch on before frame 264,
    // 90 frames after this landing.
    frames(24);  // landed, while the calls C of items 2 to 4 are still due
    EXPECT_EQ(girl->localZOrder(), 6);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(count("packing/girl-speak.mp3"), 0);
    frames(16);
    EXPECT_EQ(count("packing/girl-speak.mp3"), 1);  // 0.5 s after landing
    // 16 + 73 makes 89 frames since the landing, one short of the 90 that are 3 s; the next frame
    // has to open the gate.
    frames(73);                                     // 2.97 s after landing
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->isDragging());
    frames(1);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isDragging());
}

TEST_F(Packing, ReminderHopsTheFirstItemStillOutButNotWhileDragging) {
    frames(75 + 36);  // "bag" (2 s) + 0.5 s, then the first hop of 1.2 s
    ASSERT_TRUE(layer->isScheduled("packingReminder"));
    drop(0);
    frames(30);
    // Item 1 is now the first outside; it hops at the next reminder.
    const float y1 = layer->item(1)->positionY();
    float highest = y1;
    // The hop goes up and comes back, so the peak is tracked frame by frame; a look at the end
    // would find the item at rest again.
    for (int f = 0; f < 110; ++f) {
        frames(1);
        highest = std::max(highest, layer->item(1)->positionY());
    }
    EXPECT_NEAR(highest, y1 + 10, 1e-3);
    EXPECT_NEAR(layer->item(2)->positionY(), layer->startPosition(2).y, 1e-3);

    // Held: no item hops.
    touch(Phase::Began, itemPoint(2));
    const float y3 = layer->item(3)->positionY();
    // The same 110 frames in which a hop was seen above. Both neighbours are checked on each
    // frame, since a hop that had already ended would otherwise go unnoticed.
    for (int f = 0; f < 110; ++f) {
        frames(1);
        EXPECT_NEAR(layer->item(1)->positionY(), y1, 1e-3);
        EXPECT_NEAR(layer->item(3)->positionY(), y3, 1e-3);
    }
}

TEST_F(Packing, ThirteenthItemStartsTheCompletionTwoSecondsAfterLandingAndStopsTheReminder) {
    frames(75 + 36);
    for (int i = 0; i < 12; ++i) {
        drop(i);
        // The sixth item keeps touch off for 24 frames of flight and 90 more, 114 in all. Waiting
        // 120 lets the next drop be accepted; after 30 it would be ignored and the count of placed
        // items would fall behind.
        frames(i == 5 ? 120 : 30);
    }
    ASSERT_TRUE(layer->isScheduled("packingReminder"));
    drop(12);
    frames(24);  // landed
    // The reminder ends with the landing itself, 60 frames before the completion starts.
    EXPECT_FALSE(layer->isScheduled("packingReminder"));
    EXPECT_EQ(layer->packingRoot()->getChildByTag(62)->localZOrder(), 6);
    frames(59);
    EXPECT_EQ(count("apply-on-completion-popup.mp3"), 0);
    EXPECT_EQ(layer->getChildByName(kCompletionPanelName), nullptr);
    frames(1);  // 2 s after landing
    EXPECT_EQ(count("apply-on-completion-popup.mp3"), 1);
    EXPECT_NE(layer->getChildByName(kCompletionPanelName), nullptr);
    EXPECT_EQ(count("packing/boy-speak.mp3"), 1);
    frames(40);  // 3 s after landing: touch back, nothing left to pick
    EXPECT_TRUE(layer->isTouchEnabled());
    // The touch lands on a placed item with the gate open, so the refusal comes from the item's
    // state.
    touch(Phase::Began, itemPoint(3));
    EXPECT_FALSE(layer->isDragging());
}

TEST_F(Packing, HomeLeadsToTheSelectionOnceTheLoadingOverlayHasGone) {
    // 6.2 s are 186 frames, so 190 leave 4 to spare before the button is tapped.
    frames(190);  // the interstitial overlay keeps the menu off for 6.2 s
    eng::MenuItem* home = layer->buttons().home;
    touch(Phase::Began, home->position());
    touch(Phase::Ended, home->position());
    frames(1);
    auto& kids = eng::director().runningScene()->children();
    ASSERT_FALSE(kids.empty());
    // Applied to a reference to a polymorphic node, typeid gives the dynamic type. Its name may be
    // decorated by the compiler, hence the search for a substring instead of a comparison.
    const eng::Node& layerNode = *kids.front();
    EXPECT_NE(std::string(typeid(layerNode).name()).find("GamePlaySceneSelection"),
              std::string::npos);
}

TEST_F(Packing, AllThirteenItemsPackedPayTheCoinsAndShakeNext) {
    std::vector<std::string> logs;
    // The sink keeps a reference to the local logs, so it has to be removed before this function
    // returns. An assertion that leaves early in between would skip the reset at the end.
    eng::setTraceSink([&logs](std::string_view kind, std::span<const eng::TraceField> fields) {
        if (kind != "log") return;
        for (const auto& f : fields) {
            if (f.key == "text") logs.push_back(std::get<std::string>(f.value));
        }
    });
    for (int i = 0; i < GamePlayScenePacking::kItems; ++i) {
        drop(i);
        frames(i == 5 ? 120 : 30);
    }
    eng::MenuItem* next = layer->buttons().next;
    // Landing (0.8 s) + 2 s + the completion's 3.8 s.
    frames(60 + 114 - 6);
    EXPECT_FLOAT_EQ(next->positionX(), 560);
    frames(2);
    EXPECT_GT(next->positionX(), 560);
    EXPECT_EQ(eng::settings().getInt("totalCoins", -1), 30);
    EXPECT_EQ(layer->coins()->totalLabel()->string(), "30");
    EXPECT_EQ(count("packing/girl-speak.mp3"), 1);
    EXPECT_EQ(count("packing/boy-speak.mp3"), 1);
    EXPECT_EQ(count("apply-on-completion-popup.mp3"), 1);
    EXPECT_EQ(count("coins/sounds/coins.mp3"), 1);
    for (int i = 0; i < GamePlayScenePacking::kItems; ++i) EXPECT_TRUE(layer->isPlaced(i));

    // Next leads to the airport, or says that this build has none.
    touch(Phase::Began, next->position());
    touch(Phase::Ended, next->position());
    frames(1);
    // The emptiness test comes first because front() needs a child. The layer may be gone after a
    // switch, so its address is compared and nothing is read through it.
    const bool switched = eng::director().runningScene()->children().empty() ||
                          eng::director().runningScene()->children().front().get() != layer;
    const bool logged = std::any_of(logs.begin(), logs.end(), [](const std::string& s) {
        return s.find("GamePlaySceneAirport") != std::string::npos;
    });
    EXPECT_TRUE(switched || logged);
    // Detaches the sink while logs still exists, so later traces do not write into a destroyed
    // vector.
    eng::setTraceSink(nullptr);
}

}  // namespace
