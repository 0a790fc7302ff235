// Girl dress-up on the placeholder pack: each pick wears its item at once with the
// burst, the chime and a line; the dress cover goes only with a dress; completion on
// the fifth distinct category, once; and a photo in the middle of it.
#include "activities/game_play_scene_dressup_girl.h"

#include <gtest/gtest.h>

#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/platform/settings_store.h"
#include "tests/activities/grid_player.h"

namespace {

using Girl = GamePlaySceneDressupGirl;
// "completion.mp3" twice a pick: the burst's own sound and the chime.
constexpr int kChimesPerPick = 2;

class DressupGirl : public test::GridActivityTest {
  protected:
    void SetUp() override {
        GridActivityTest::SetUp();
        layer = startScene<Girl>("GamePlaySceneDressupGirl");
        ASSERT_NE(layer, nullptr);
        waitSeconds(1);  // the category panel has slid in
    }
    const ItemGrid& grid() const { return layer->grid(); }
    int pickLines() const {
        int n = 0;
        for (int k = 1; k <= 4; ++k) n += countEffect("girlDressup/s" + std::to_string(k) + ".mp3");
        return n;
    }

    Girl* layer = nullptr;
};

TEST_F(DressupGirl, StartsDressedInHerOwnClothes) {
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(countEffect("girlDressup/start.mp3"), 1);
    EXPECT_FALSE(layer->frame().buttons.camera->isVisible());
    ASSERT_NE(layer->dressCover(), nullptr);
    EXPECT_TRUE(layer->dressCover()->isVisible());
    for (int c = 0; c < Girl::kCategories; ++c) {
        ASSERT_NE(layer->target(c), nullptr) << c;
        EXPECT_FALSE(layer->isWorn(c));
    }
}

TEST_F(DressupGirl, APickIsWornAtOnceWithBurstChimeAndALine) {
    pickItem(grid(), Girl::kNecklace, 8);
    EXPECT_TRUE(layer->target(Girl::kNecklace)->isVisible());
    EXPECT_TRUE(shows(layer->target(Girl::kNecklace), "scene_dressupGirl/0-neckless/8.png"));
    EXPECT_TRUE(layer->isWorn(Girl::kNecklace));
    EXPECT_EQ(countEffect("completion.mp3"), kChimesPerPick);
    EXPECT_EQ(pickLines(), 1);
    EXPECT_TRUE(layer->frame().buttons.camera->isVisible());
    EXPECT_FALSE(grid().gridPanel()->isVisible());
}

// Only a dress hides the girl's own clothes.
class DressupGirlCover : public DressupGirl, public ::testing::WithParamInterface<int> {};

TEST_P(DressupGirlCover, OnlyADressHidesTheCover) {
    const int c = GetParam();
    pickItem(grid(), c, 2);
    EXPECT_EQ(layer->dressCover()->isVisible(), c != Girl::kDress);
    EXPECT_TRUE(layer->target(c)->isVisible());
}
INSTANTIATE_TEST_SUITE_P(Categories, DressupGirlCover,
                         ::testing::Values(Girl::kNecklace, Girl::kBag, Girl::kDress,
                                           Girl::kEarrings, Girl::kShoes));

TEST_F(DressupGirl, TheFifthDistinctCategoryCompletesItOnce) {
    for (int i = 0; i < 5; ++i) pickItem(grid(), Girl::kBag, i);
    EXPECT_FALSE(layer->isCompleted());
    for (int c : {Girl::kNecklace, Girl::kDress, Girl::kEarrings}) pickItem(grid(), c, 0);
    EXPECT_FALSE(layer->isCompleted());
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 0);
    pickItem(grid(), Girl::kShoes, 11);
    EXPECT_TRUE(layer->isCompleted());
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    waitSeconds(8);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    // A pick afterwards still dresses her, with its effects, and pays nothing more.
    const int chimes = countEffect("completion.mp3"), lines = pickLines();
    pickItem(grid(), Girl::kDress, 6);
    EXPECT_TRUE(shows(layer->target(Girl::kDress), "scene_dressupGirl/2-dress/6.png"));
    EXPECT_EQ(countEffect("completion.mp3"), chimes + kChimesPerPick);
    EXPECT_EQ(pickLines(), lines + 1);
    waitSeconds(8);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
}

TEST_F(DressupGirl, APhotoMidActivityLeavesTheGridClosedAndThePlayGoing) {
    waitForLoadingToEnd();
    pickItem(grid(), Girl::kDress, 1);
    tap(categoryPoint(grid(), Girl::kShoes));
    ASSERT_TRUE(grid().gridPanel()->isVisible());
    tapNode(layer->frame().buttons.camera);
    waitSeconds(2);
    EXPECT_TRUE(wasSent("savePhoto"));
    EXPECT_FALSE(grid().gridPanel()->isVisible());
    EXPECT_TRUE(grid().categoryPanel()->isVisible());
    EXPECT_TRUE(layer->frame().buttons.menu->isVisible());
    tap(thumbnailPoint(grid(), Girl::kShoes, 2));
    EXPECT_TRUE(layer->isWorn(Girl::kShoes));
    EXPECT_TRUE(shows(layer->target(Girl::kShoes), "scene_dressupGirl/4-shoes/2.png"));
}

// The idle lines wait on the layer, as every timed step does: a photo at any moment of
// their wait leaves them going, and she is still dressed to the coins.
TEST_F(DressupGirl, APhotoAtAnyMomentLeavesTheIdleLinesAndTheCoinsToCome) {
    photoAtEveryMomentOfTheIdleWait<Girl>(
        "GamePlaySceneDressupGirl", layer, "expression/g", [&] { pickItem(grid(), Girl::kBag, 0); },
        [&] {
            for (int c : {Girl::kNecklace, Girl::kDress, Girl::kEarrings, Girl::kShoes})
                pickItem(grid(), c, 0);
        },
        8);
}

// Her shoes stand clear of the bottom edge of the screen while she breathes.
TEST_F(DressupGirl, HerShoesStayAboveTheBottomEdge) {
    pickItem(grid(), Girl::kShoes, 0);
    eng::Sprite* shoes = layer->target(Girl::kShoes);
    ASSERT_NE(shoes, nullptr);
    ASSERT_TRUE(shoes->isVisible());
    for (int f = 0; f < 90; ++f) {
        frames(1);
        EXPECT_GE(worldBox(shoes).minY(), 8) << "frame " << f;
    }
}

}  // namespace
