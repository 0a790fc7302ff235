// The cleaning activity on the placeholder pack: one opacity step per move of a
// tool over its node (the hint hides after 106 moves, the step ends after 236), the
// stone holder and the stones, taps that fall through to the grid, the completion
// once both categories are chosen, and the camera.
#include "activities/game_play_scene_cleaning.h"

#include <gtest/gtest.h>

#include "components/indication.h"
#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/platform/settings_store.h"
#include "engine/render/capture.h"
#include "engine/render/texture.h"
#include "tests/support/activity_fixture.h"
#include "tests/support/platform_test_support.h"

namespace {

using Scene = GamePlaySceneCleaning;

class Cleaning : public test::ActivityTest {
  public:
    void SetUp() override {
        ActivityTest::SetUp();
        layer = startScene<Scene>("GamePlaySceneCleaning");
        ASSERT_NE(layer, nullptr);
        waitSeconds(1);  // the brush has glided in
    }

    eng::Vec2 centre(eng::Node* n) const { return centreOf(n); }
    // Any step other than Brush maps to the dirt, so the result is meaningful for the two cleaning
    // steps only.
    eng::Node* node(int step) const { return step == Scene::Brush ? layer->dust() : layer->dirt(); }
    uint8_t handOpacity() const { return hint()->hand()->opacity(); }
    Indication* hint() const { return layer->frame().hint; }
    // Calls the layer directly instead of going through the fixture's touch, so that a test can
    // read whether the touch was claimed. No matching end is sent.
    bool began(eng::Vec2 p) { return layer->onTouchBegan(eng::Touch{0, p, p, p}); }

    // Grabs the tool of the current cleaning step and makes `moves` moves over its
    // node, one frame apart; the finger stays down.
    void rubOver(int moves) {
        // The step is read once, before the rub, because the last move of a full rub advances it.
        const int s = layer->step();
        const eng::Vec2 at = centre(node(s));
        rub(layer->toolHome(s), at, {at.x + 10, at.y}, moves);
    }
    // The step ends inside the 236th move, so the release only lifts the finger. That is why the
    // dust's centre will do as the release point for the sponge too.
    void finishStep() {
        rubOver(236);
        up(centre(node(Scene::Brush)));
    }
    void reachSponge() {
        finishStep();
        waitSeconds(3.5);  // the girl's arrival, then the sponge glides in
    }
    // Both taps are followed by a wait, as the layer turns touches off while it animates. The
    // holder test finds them on again 0.8 s after its tap, so 1 s is enough before the stones are
    // tapped.
    void reachDecorating() {
        reachSponge();
        finishStep();
        tap(centre(layer->tool(Scene::HolderTool)));
        waitSeconds(1);
        tap(centre(layer->tool(Scene::SpreadTool)));
        waitSeconds(5);  // stones spread, the boy arrives, the category buttons glide in
    }
    // Opens category c with its button and picks item `slot` of the shown page.
    void pick(int c, int slot) {
        // The category number is also the tool index of its button. The button is tapped first so
        // that currentPage() belongs to the category that has just opened.
        tap(centre(layer->tool(c)));
        const ItemGrid& g = layer->grid();
        tap(centre(g.thumbnail(c, g.currentPage(), slot)));
    }

    Scene* layer = nullptr;
};

// The step value selects the tool, its home and the node it cleans, so one number describes a
// whole case.
struct CleaningCase {
    const char* name;
    int step;
};
class CleaningSteps : public Cleaning, public ::testing::WithParamInterface<CleaningCase> {};

TEST_P(CleaningSteps, EachMoveOverTheNodeTakesOneStep) {
    const int s = GetParam().step;
    // The sponge is reachable only by finishing the brush, while the brush case runs on the scene
    // as SetUp leaves it.
    if (s == Scene::Sponge) reachSponge();
    ASSERT_EQ(layer->step(), s);
    ASSERT_TRUE(layer->isTouchEnabled());
    eng::Node* cleaned = node(s);
    ASSERT_EQ(cleaned->opacity(), 255);

    // Each move takes 1 from the opacity: 255 - 105 = 150, the last value at which the hint is
    // still expected.
    rubOver(105);
    EXPECT_TRUE(layer->isDragging(s));
    EXPECT_EQ(cleaned->opacity(), 150);
    EXPECT_GT(handOpacity(), 0) << "the hint still shows at opacity 150";
    const eng::Vec2 at = centre(cleaned);
    move(at);
    frames(1);
    EXPECT_EQ(cleaned->opacity(), 149);
    EXPECT_EQ(handOpacity(), 0) << "the 106th move hides the hint";

    // Moves 107 to 235 are 129 more, which takes 149 down to 20.
    for (int i = 107; i < 236; ++i) {
        move(at);
        frames(1);
    }
    EXPECT_EQ(cleaned->opacity(), 20);
    EXPECT_EQ(layer->step(), s);
    // One more step would give 19, but the node drops straight to 0 and the step changes. No frame
    // runs before the checks, so this has to happen within the move itself.
    move(at);
    EXPECT_EQ(cleaned->opacity(), 0) << "the 236th move ends the step";
    EXPECT_EQ(layer->step(), s + 1);
    EXPECT_FALSE(layer->isDragging(s));
    up(at);
    waitSeconds(1);
    eng::Node* tool = layer->tool(s);
    EXPECT_EQ(tool->position().x, layer->toolHome(s).x);
    EXPECT_LT(tool->position().y, 0) << "the finished tool leaves downward";
}

INSTANTIATE_TEST_SUITE_P(Tools, CleaningSteps,
                         ::testing::Values(CleaningCase{"Brush", Scene::Brush},
                                           CleaningCase{"Sponge", Scene::Sponge}),
                         [](const auto& p) { return std::string(p.param.name); });

// Contact with the node counts, not the dragging: 20 moves elsewhere leave 255. The two later
// drags add up across the release, 255 - 30 = 225 and then 225 - 10 = 215.
TEST_F(Cleaning, MovesAwayFromTheNodeCleanNothingAndReleaseKeepsTheProgress) {
    const eng::Vec2 away{560, 600};
    rub(layer->toolHome(Scene::Brush), away, {away.x, away.y + 10}, 20);
    EXPECT_EQ(layer->dust()->opacity(), 255);
    up(away);
    waitSeconds(1);
    rubOver(30);
    up(centre(layer->dust()));
    EXPECT_FALSE(layer->isDragging(Scene::Brush));
    waitSeconds(1);
    EXPECT_EQ(layer->dust()->opacity(), 225) << "released early, the dust keeps its opacity";
    rubOver(10);
    EXPECT_EQ(layer->dust()->opacity(), 215) << "grabbed again, the step goes on";
}

TEST_F(Cleaning, TheGateIsClosedWhileTheGirlArrives) {
    finishStep();
    EXPECT_FALSE(layer->isTouchEnabled());
    // The line must not start together with the end of the step; it is expected within the next
    // 0.6 s.
    EXPECT_EQ(countEffect("cleaning/s-girl-come.mp3"), 0);
    waitSeconds(0.6);
    EXPECT_EQ(countEffect("cleaning/s-girl-come.mp3"), 1);
    waitSeconds(2);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(countEffect("cleaning/s-water-clean.mp3"), 1);
    // The brush has gone below the screen: a touch at its home does not take it.
    EXPECT_TRUE(began(layer->toolHome(Scene::Brush)));
    EXPECT_FALSE(layer->isDragging(Scene::Brush));
}

// In steps 2 and 3 the holder, and in step 4 btn3, are no tools: the tap goes on to
// the grid's rules, which claim it (the category buttons are still off screen).
TEST_F(Cleaning, TapsOnTheHolderBeforeItsStepFallThroughToTheGrid) {
    eng::Node* holder = layer->tool(Scene::HolderTool);
    EXPECT_TRUE(began(centre(holder)));
    EXPECT_EQ(layer->step(), Scene::Brush);
    EXPECT_TRUE(layer->isTouchEnabled());
    waitSeconds(0.5);
    // An unchanged scale after half a second shows that the claimed tap did not start the opening
    // either.
    EXPECT_FLOAT_EQ(holder->scale(), 0.17f);

    reachSponge();
    finishStep();
    ASSERT_EQ(layer->step(), Scene::StoneHolder);
    EXPECT_TRUE(began(centre(layer->tool(Scene::SpreadTool))));
    EXPECT_EQ(layer->step(), Scene::StoneHolder);
    EXPECT_FALSE(layer->isBedChosen());
}

TEST_F(Cleaning, TheHolderOpensAndTheStonesSpread) {
    reachSponge();
    finishStep();
    eng::Node* holder = layer->tool(Scene::HolderTool);
    ASSERT_EQ(layer->step(), Scene::StoneHolder);
    EXPECT_EQ(countEffect("cleaning/s-stones-apply.mp3"), 1);
    // During its own step the holder's tap is not claimed, unlike the earlier taps that fell
    // through to the grid, and touches go off at once for the opening.
    EXPECT_FALSE(began(centre(holder)));
    EXPECT_FALSE(layer->isTouchEnabled());
    waitSeconds(0.8);
    EXPECT_EQ(layer->step(), Scene::Stones);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(holder->position(), eng::Vec2(320, 400));
    EXPECT_FLOAT_EQ(holder->scale(), 0.75f);
    for (int i = 0; i < Scene::kStones; ++i) EXPECT_EQ(layer->stone(i)->opacity(), 255);

    EXPECT_FALSE(began(centre(layer->tool(Scene::SpreadTool))));
    waitSeconds(1.1);
    EXPECT_EQ(layer->step(), Scene::Decorating);
    EXPECT_EQ(countEffect("cleaning/stones-apply.mp3"), 1);
    EXPECT_EQ(layer->stone(0)->position(), eng::Vec2(139, 190));
    EXPECT_EQ(layer->stone(4)->position(), eng::Vec2(389, 170));
    EXPECT_EQ(layer->tool(Scene::SpreadTool)->position(), eng::Vec2(453, 191));
    // Spreading the stones also sends the holder back to its home at its small starting scale,
    // undoing the move to (320, 400) and the 0.75 scale.
    EXPECT_EQ(holder->position(), layer->toolHome(Scene::HolderTool));
    EXPECT_FLOAT_EQ(holder->scale(), 0.17f);
    waitSeconds(4);
    EXPECT_EQ(countEffect("cleaning/s-boy-come.mp3"), 1);
    EXPECT_EQ(layer->tool(Scene::BedButton)->position(), layer->toolHome(Scene::BedButton));
    EXPECT_EQ(layer->tool(Scene::CarpetButton)->position(), layer->toolHome(Scene::CarpetButton));
}

TEST_F(Cleaning, BothCategoriesChosenCompleteOnceWithTenCoins) {
    reachDecorating();
    ASSERT_EQ(layer->step(), Scene::Decorating);
    // The same sound may have played during the earlier steps, so the first pick is measured
    // against this count and not against zero.
    const int bursts = countEffect("completion.mp3");
    pick(0, 1);
    EXPECT_TRUE(layer->isBedChosen());
    EXPECT_FALSE(layer->isCompleted());
    EXPECT_EQ(countEffect("cleaning/s-bed-colour.mp3"), 1);
    EXPECT_EQ(countEffect("completion.mp3"), bursts + 1) << "the first pick shows the burst";
    // The pick shows on the scene's own bed sprite: category 0, slot 1 must give it the texture
    // 0-bed/1.png.
    auto* bed = dynamic_cast<eng::Sprite*>(layer->sceneRoot()->getChildByName("fixed3"));
    ASSERT_NE(bed, nullptr);
    ASSERT_NE(bed->texture(), nullptr);
    EXPECT_NE(bed->texture()->path().find("scene_cleaning/0-bed/1.png"), std::string::npos);
    EXPECT_FALSE(layer->grid().gridPanel()->isVisible());

    pick(1, 2);
    EXPECT_TRUE(layer->isCompleted());
    EXPECT_EQ(countEffect("cleaning/s-carpet-colour.mp3"), 1);
    // Both categories are picked again after completion. A second payment of ten would lift the
    // total above the 30 expected below.
    pick(1, 0);
    pick(0, 0);
    waitSeconds(10);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
}

TEST_F(Cleaning, TheCameraShowsWithTheFirstPickAndHidesTheCategoryButtons) {
    reachDecorating();
    eng::MenuItem* camera = layer->frame().buttons.camera;
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->isVisible());
    pick(0, 0);
    EXPECT_TRUE(camera->isVisible());
    tap(centre(layer->tool(Scene::BedButton)));  // the grid is open for the capture
    ASSERT_TRUE(layer->grid().gridPanel()->isVisible());

    tap(centreOf(camera));
    EXPECT_FALSE(camera->isEnabled());
    EXPECT_EQ(countEffect("sounds/camera.mp3"), 1);
    // The buttons are hidden as soon as the camera is tapped and return within 0.2 s, whereas the
    // camera stays disabled for longer. The grid that was open is closed and does not come back.
    EXPECT_FALSE(layer->tool(Scene::BedButton)->isVisible());
    EXPECT_FALSE(layer->tool(Scene::CarpetButton)->isVisible());
    waitSeconds(0.2);
    EXPECT_TRUE(layer->tool(Scene::BedButton)->isVisible());
    EXPECT_TRUE(layer->tool(Scene::CarpetButton)->isVisible());
    EXPECT_FALSE(layer->grid().gridPanel()->isVisible());
    EXPECT_TRUE(wasSent("savePhoto"));
    waitSeconds(1.5);
    EXPECT_TRUE(camera->isEnabled());
}

// A thumbnail can be picked before the grid was ever opened, which shows the camera
// early. A photo at any moment of the girl's or the boy's arrival leaves the arrival to
// come and the room to be finished, with its coins.
TEST_F(Cleaning, APhotoDuringAnArrivalLeavesItToComeAndTheRoomToBeFinished) {
    constexpr int kArrivalFrames = 90;  // longer than either arrival
    enum Arrival { Girl, Boy };
    bool first = true;
    for (Arrival arrival : {Girl, Boy}) {
        for (int f = 0; f <= kArrivalFrames; f += 3) {
            SCOPED_TRACE(std::string(arrival == Girl ? "the girl's" : "the boy's") +
                         " arrival, photo at frame " + std::to_string(f));
            if (!first) {
                layer = restartScene<Scene>("GamePlaySceneCleaning");
                ASSERT_NE(layer, nullptr);
                waitSeconds(1);
            }
            first = false;
            eng::MenuItem* camera = layer->frame().buttons.camera;
            tap(centre(layer->grid().thumbnail(0, 0, 0)));  // the bed cover, from a hidden grid
            ASSERT_TRUE(camera->isVisible());
            ASSERT_TRUE(layer->isBedChosen());

            finishStep();
            if (arrival == Girl) {
                frames(f);
                tap(centreOf(camera));
            }
            waitSeconds(3.5);
            EXPECT_EQ(countEffect("cleaning/s-girl-come.mp3"), 1);
            ASSERT_EQ(layer->step(), Scene::Sponge);
            ASSERT_TRUE(layer->isTouchEnabled()) << "the sponge never came";
            finishStep();
            waitSeconds(0.2);
            tap(centre(layer->tool(Scene::HolderTool)));
            waitSeconds(1);
            tap(centre(layer->tool(Scene::SpreadTool)));
            for (int i = 0; i < 90 && layer->step() != Scene::Decorating; ++i) frames(1);
            ASSERT_EQ(layer->step(), Scene::Decorating);
            if (arrival == Boy) {
                frames(f);
                tap(centreOf(camera));
            }
            waitSeconds(4);
            EXPECT_EQ(countEffect("cleaning/s-boy-come.mp3"), 1);
            ASSERT_EQ(layer->tool(Scene::CarpetButton)->position(),
                      layer->toolHome(Scene::CarpetButton))
                << "the category buttons never came";
            pick(1, 0);
            EXPECT_TRUE(layer->isCompleted());
            waitSeconds(8);
            EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
            EXPECT_TRUE(wasSent("savePhoto"));
            sent.clear();
        }
    }
}

// What the player sees of the room: the spread stones stay visible in the holder, and
// the open grid's Up arrow does not cover the window.
TEST_F(Cleaning, TheSpreadStonesShowAndTheGridsUpArrowLeavesTheWindowFree) {
    reachDecorating();
    ASSERT_EQ(layer->step(), Scene::Decorating);
    for (int i = 0; i < Scene::kStones; ++i) {
        const eng::Rect box = worldBox(layer->stone(i));
        EXPECT_EQ(layer->stone(i)->opacity(), 255) << "stone " << i;
        EXPECT_GE(box.size.width, 12) << "stone " << i;
        EXPECT_TRUE(worldBox(layer->tool(Scene::HolderTool)).intersects(box)) << "stone " << i;
    }
    tap(centre(layer->tool(Scene::BedButton)));
    ASSERT_TRUE(layer->grid().gridPanel()->isVisible());
    eng::Node* window = layer->sceneRoot()->getChildByName("window");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(worldBox(layer->grid().upArrow()).intersects(worldBox(window)));
}

}  // namespace
