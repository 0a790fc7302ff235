// The makeup activity on the placeholder pack: the rows of its touch table, a pick
// putting its look on the girl, painting one opacity step per move up to the
// threshold, the regrab of a brush that is leaving, a category button sending a
// half-used brush away, completion on the fourth painted look (not the fourth
// pick), and a photo in the middle of it.
#include "activities/game_play_scene_makeup.h"

#include <gtest/gtest.h>

#include "components/indication.h"
#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/platform/settings_store.h"
#include "tests/activities/grid_player.h"

namespace {

constexpr int kLooks = GamePlaySceneMakeup::kCategories;
constexpr int kMovesToPaint = 236;  // 0 -> 236, the first opacity above 235
constexpr eng::Vec2 kFaceA{300, 360}, kFaceB{350, 380};
constexpr eng::Vec2 kAwayFromFace{120, 150};

class Makeup : public test::GridActivityTest {
  protected:
    void SetUp() override {
        GridActivityTest::SetUp();
        layer = startScene<GamePlaySceneMakeup>("GamePlaySceneMakeup");
        ASSERT_NE(layer, nullptr);
        waitSeconds(1);  // the category panel has slid in
    }
    const ItemGrid& grid() const { return layer->grid(); }
    eng::Vec2 brushPoint(int i) const { return layer->brush(i)->position(); }
    // Picks item n of look c and waits for the brush to be home.
    void pickLook(int c, int n = 0) {
        pickItem(grid(), c, n);
        waitSeconds(0.6);
    }
    // Grabs brush c where it stands and rubs the face `moves` times; the finger
    // stays down.
    void rubFace(int c, int moves) { rub(brushPoint(c), kFaceA, kFaceB, moves); }
    void paintLook(int c) {
        rubFace(c, kMovesToPaint);
        up(kFaceA);
        frames(1);
    }
    int paintedLines() const {
        int n = 0;
        for (int k = 1; k <= 4; ++k) n += countEffect("makeup/s" + std::to_string(k) + ".mp3");
        return n;
    }
    static bool onScreen(const eng::Node* brush) { return brush->positionX() < 640; }

    GamePlaySceneMakeup* layer = nullptr;
};

TEST_F(Makeup, StartsWithBrushesOffScreenAndTheLooksVisible) {
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(countEffect("makeup/s-start.mp3"), 1);
    EXPECT_FALSE(layer->frame().buttons.camera->isVisible());
    EXPECT_TRUE(layer->frame().buttons.next->isVisible());
    EXPECT_FALSE(grid().gridPanel()->isVisible());
    for (int i = 0; i < kLooks; ++i) {
        eng::Node* b = layer->brush(i);
        EXPECT_EQ(b->name(), "btnBrush" + std::to_string(i));
        EXPECT_FLOAT_EQ(b->positionX(), b->contentSize().width + 690);
        EXPECT_FLOAT_EQ(b->positionY(), layer->brushRest(i).y);
        EXPECT_LT(layer->brushRest(i).x, 640);
        ASSERT_NE(layer->target(i), nullptr);
        EXPECT_TRUE(layer->target(i)->isVisible());
    }
    EXPECT_FALSE(layer->girlPart(50)->isVisible());
    EXPECT_TRUE(layer->girlPart(1927)->isVisible());
}

TEST_F(Makeup, NoBrushCanBeGrabbedBeforeItsLookIsPicked) {
    // Where the brushes rest, the closed grid's slot 1 still carries its own flag
    // until a category button is used: the touch picks eyelashes 1 instead.
    rub(layer->brushRest(0), kFaceA, kFaceB, 5);
    up(kFaceA);
    for (int i = 0; i < kLooks; ++i) EXPECT_FALSE(layer->isDragging(i));
    EXPECT_TRUE(shows(layer->target(0), "scene_makeup/0-eyeLash/1.png"));
    EXPECT_EQ(layer->target(0)->opacity(), 0);
}

TEST_F(Makeup, APickPutsTheLookOnItsSpriteTransparentAndBringsTheBrush) {
    pickItem(grid(), 0, 11);
    eng::Sprite* lashes = layer->target(0);
    EXPECT_TRUE(shows(lashes, "scene_makeup/0-eyeLash/11.png"));
    EXPECT_EQ(lashes->opacity(), 0);
    EXPECT_TRUE(layer->frame().buttons.camera->isVisible());
    EXPECT_FALSE(grid().gridPanel()->isVisible());
    // It glides home and keeps bobbing there.
    waitSeconds(1);
    eng::Node* b = layer->brush(0);
    EXPECT_FLOAT_EQ(b->positionX(), layer->brushRest(0).x);
    EXPECT_EQ(b->numberOfRunningActions(), 1u);
    const float y = b->positionY();
    waitSeconds(0.25);
    EXPECT_NE(b->positionY(), y);
    for (int i = 1; i < kLooks; ++i) EXPECT_FALSE(onScreen(layer->brush(i)));
}

TEST_F(Makeup, GrabbingABrushSwingsTheHintLeftOfTheFace) {
    pickLook(1);
    down(brushPoint(1));
    EXPECT_TRUE(layer->isDragging(1));
    EXPECT_EQ(layer->currentBrush(), 1);
    EXPECT_EQ(layer->brush(1)->localZOrder(), 10);
    EXPECT_FLOAT_EQ(layer->hintIndicator()->hand()->rotation(), -90);
    waitSeconds(0.5);
    EXPECT_TRUE(layer->hintIndicator()->hand()->isVisible());
    EXPECT_GT(layer->hintIndicator()->hand()->opacity(), 0);
    move(kAwayFromFace);
    EXPECT_EQ(layer->brush(1)->position(), kAwayFromFace);
    EXPECT_EQ(layer->target(1)->opacity(), 0);  // not over the face
    move(kFaceA);
    EXPECT_EQ(layer->target(1)->opacity(), 1);
    EXPECT_EQ(layer->hintIndicator()->hand()->opacity(), 0);  // hidden at once
}

// Opacity after n moves over the face, and whether the look is then finished.
struct PaintCase {
    int moves;
    int opacity;
    bool painted;
};
class MakeupPainting : public Makeup, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(MakeupPainting, EachMoveOverTheFaceAddsOneStep) {
    const PaintCase pc = GetParam();
    pickLook(2);
    rubFace(2, pc.moves);
    EXPECT_EQ(layer->target(2)->opacity(), pc.opacity);
    EXPECT_EQ(layer->isPainted(2), pc.painted);
    EXPECT_EQ(layer->isDragging(2), !pc.painted);
    EXPECT_EQ(paintedLines(), pc.painted ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Moves, MakeupPainting,
                         ::testing::Values(PaintCase{1, 1, false}, PaintCase{235, 235, false},
                                           PaintCase{236, 255, true}));

TEST_F(Makeup, PaintingStopsAtTheThresholdAndTheBrushLeaves) {
    pickLook(3);
    rubFace(3, kMovesToPaint + 20);  // the finger goes on rubbing
    EXPECT_EQ(layer->target(3)->opacity(), 255);
    EXPECT_EQ(paintedLines(), 1);
    EXPECT_EQ(countEffect("completion.mp3"), 1);  // the burst
    up(kFaceA);
    waitSeconds(0.6);
    EXPECT_FALSE(onScreen(layer->brush(3)));
    EXPECT_FALSE(layer->isCompleted());
}

TEST_F(Makeup, ABrushGrabbedWhileLeavingStopsAndPaintsTheLookAgainFromZero) {
    pickLook(0);
    paintLook(0);
    ASSERT_TRUE(layer->isPainted(0));
    waitSeconds(0.2);  // on its way out
    ASSERT_TRUE(onScreen(layer->brush(0)));
    const eng::Vec2 grabbed = brushPoint(0);
    down(grabbed);
    EXPECT_TRUE(layer->isDragging(0));
    waitSeconds(0.5);
    EXPECT_EQ(layer->brush(0)->position(), grabbed);  // it stopped where it was grabbed
    move(kFaceA);
    frames(1);
    EXPECT_EQ(layer->target(0)->opacity(), 0);  // 255 + 1 in 8 bits
    for (int i = 1; i <= kMovesToPaint; ++i) {
        move(i % 2 ? kFaceB : kFaceA);
        frames(1);
    }
    EXPECT_EQ(layer->target(0)->opacity(), 255);
    EXPECT_EQ(paintedLines(), 2);
    EXPECT_EQ(countEffect("completion.mp3"), 2);
}

TEST_F(Makeup, ACategoryButtonSendsAHalfUsedBrushAwayAndTheLookKeepsItsOpacity) {
    pickLook(1, 4);
    rubFace(1, 100);
    up(kFaceA);
    waitSeconds(0.6);  // home again
    down(categoryPoint(grid(), 1));
    EXPECT_TRUE(grid().gridPanel()->isVisible());
    move(kFaceA);  // the touch was not claimed: no brush follows
    up(kFaceA);
    waitSeconds(0.6);
    EXPECT_FALSE(onScreen(layer->brush(1)));
    EXPECT_EQ(layer->target(1)->opacity(), 100);
    // A new pick of the category starts it again from nothing.
    tap(thumbnailPoint(grid(), 1, 3));
    EXPECT_EQ(layer->target(1)->opacity(), 0);
    EXPECT_TRUE(shows(layer->target(1), "scene_makeup/1-lips/3.png"));
}

TEST_F(Makeup, ATouchOnAnArrowMovesNoBrush) {
    pickLook(2);
    const eng::Vec2 rest = brushPoint(2);
    down(arrowPoint(grid(), false));
    move(kFaceA);
    up(kFaceA);
    EXPECT_FALSE(layer->isDragging(2));
    EXPECT_EQ(layer->target(2)->opacity(), 0);
    EXPECT_NEAR(layer->brush(2)->positionX(), rest.x, 0.01);
}

TEST_F(Makeup, CompletesOnTheFourthPaintedLookNotTheFourthPick) {
    for (int c = 0; c < kLooks; ++c) pickItem(grid(), c, c);
    EXPECT_FALSE(layer->isCompleted());
    for (int c = 0; c < kLooks - 1; ++c) {
        pickLook(c, 5);
        paintLook(c);
    }
    EXPECT_FALSE(layer->isCompleted());
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 0);
    pickLook(3, 7);
    paintLook(3);
    EXPECT_TRUE(layer->isCompleted());
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    waitSeconds(8);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    // Painting a look again after the end plays its effects but pays nothing more.
    pickLook(0, 1);
    paintLook(0);
    EXPECT_EQ(paintedLines(), 5);
    waitSeconds(8);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
}

TEST_F(Makeup, APhotoMidActivityLeavesTheGridClosedAndThePlayGoing) {
    waitForLoadingToEnd();
    pickLook(0);
    tap(categoryPoint(grid(), 2));  // the grid is open for the photo
    ASSERT_TRUE(grid().gridPanel()->isVisible());
    tapNode(layer->frame().buttons.camera);
    waitSeconds(2);
    EXPECT_TRUE(wasSent("savePhoto"));
    EXPECT_FALSE(grid().gridPanel()->isVisible());
    EXPECT_TRUE(grid().categoryPanel()->isVisible());
    EXPECT_TRUE(layer->frame().buttons.menu->isVisible());
    for (int i = 0; i < kLooks; ++i) EXPECT_TRUE(layer->brush(i)->isVisible());
    // The thumbnails of the page last shown are still where they were.
    tap(thumbnailPoint(grid(), 2, 1));
    waitSeconds(0.6);
    EXPECT_TRUE(shows(layer->target(2), "scene_makeup/2-tattos/1.png"));
    paintLook(2);
    EXPECT_TRUE(layer->isPainted(2));
}

TEST_F(Makeup, EyesFollowTheFingerAndRestWhenItLifts) {
    ASSERT_NE(layer->eyes(), nullptr);
    down({600, 900});
    EXPECT_NE(layer->eyes()->position(), layer->eyesRest());
    up({600, 900});
    EXPECT_EQ(layer->eyes()->position(), layer->eyesRest());
}

TEST_F(Makeup, NextLeadsToGirlDressup) {
    waitForLoadingToEnd();
    tapNode(layer->frame().buttons.next);
    EXPECT_TRUE(runningIs("GamePlaySceneDressupGirl"));
}

// The idle lines wait on the layer, as every timed step does: a photo at any moment of
// their wait leaves them going, and the looks are still finished to their coins.
TEST_F(Makeup, APhotoAtAnyMomentLeavesTheIdleLinesAndTheCoinsToCome) {
    photoAtEveryMomentOfTheIdleWait<GamePlaySceneMakeup>(
        "GamePlaySceneMakeup", layer, "expression/g", [&] { pickLook(0); },
        [&] {
            for (int c = 0; c < kLooks; ++c) {
                pickLook(c);
                paintLook(c);
            }
        },
        8);
}

}  // namespace
