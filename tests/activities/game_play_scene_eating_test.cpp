// The eating activity on the placeholder pack, by the rows of its touch table: the
// pour and the blender, the food under the finger (overlap: the higher index), the
// drink that comes back, completion on the fifth new dish, Next never shown, and the
// camera: a good capture fades into the photo result, a failed one gives the scene back.
#include "activities/game_play_scene_eating.h"

#include "activities/game_play_scene_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "components/coins.h"
#include "components/photo_capture.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/application.h"
#include "promotion/exit_menu.h"
#include "tests/support/activity_fixture.h"
#include "tests/support/platform_test_support.h"

namespace {

using Eating = GamePlaySceneEating;

std::string galleryImage() {
    return eng::application().writableDirectory() + kGalleryImageName;
}

class EatingTest : public test::ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        layer = startScene<Eating>("GamePlaySceneEating");
        ASSERT_NE(layer, nullptr);
    }

    static eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }
    eng::Vec2 itemPoint(int i) const { return centre(layer->item(i)->boundingBox()); }

    // From entry to the food on the table: the pour, then the blender.
    void serveTheTable() {
        waitSeconds(0.7);  // the container is home and the gate open
        tap(itemPoint(Eating::kContainer));
        waitSeconds(2.0);
        ASSERT_EQ(layer->step(), Eating::kBlender);
        tap(itemPoint(Eating::kBlender));
        waitSeconds(5.0);  // blending, the couple and the food come, the camera shows
        ASSERT_TRUE(layer->isTouchEnabled());
    }
    // One tap on food item i, then the 2 s in which the gate stays closed.
    void eat(int i) {
        tap(itemPoint(i));
        waitSeconds(2.2);
    }
    eng::MenuItem* camera() const { return layer->frame().buttons.camera; }
    void pressCamera() {
        tap(camera()->convertToWorldSpace(
            {camera()->contentSize().width / 2, camera()->contentSize().height / 2}));
    }

    Eating* layer = nullptr;
};

TEST_F(EatingTest, BeforeThePourOnlyTheContainerAnswers) {
    waitSeconds(0.7);
    tap(itemPoint(Eating::kBlender));
    waitSeconds(0.5);
    EXPECT_EQ(layer->step(), Eating::kContainer);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(countEffect("eating/grander.mp3"), 0);

    tap(itemPoint(Eating::kContainer));
    EXPECT_FALSE(layer->isTouchEnabled());
    waitSeconds(2.0);
    EXPECT_EQ(layer->step(), Eating::kBlender);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->item(Eating::kContainer)->position(),
              layer->startPosition(Eating::kContainer));
}

TEST_F(EatingTest, TheBlenderBringsTheCoupleTheFoodAndTheCamera) {
    serveTheTable();
    EXPECT_EQ(countEffect("eating/grander.mp3"), 1);
    EXPECT_EQ(layer->girl()->position(), layer->girlRest());
    EXPECT_EQ(layer->boy()->position(), layer->boyRest());
    for (int i = Eating::kFirstFood; i < Eating::kItems; ++i) {
        EXPECT_EQ(layer->item(i)->position(), layer->startPosition(i)) << "item " << i;
    }
    EXPECT_TRUE(camera()->isVisible());
    EXPECT_FALSE(layer->frame().buttons.next->isVisible());
}

TEST_F(EatingTest, OverlappingFoodServesTheHigherIndex) {
    serveTheTable();
    // Put item 5 right under item 6, so one tap lands on both.
    layer->item(5)->setPosition(layer->item(6)->position());
    tap(itemPoint(6));
    EXPECT_EQ(layer->step(), 6);
    EXPECT_TRUE(layer->isEaten(6));
    EXPECT_FALSE(layer->isEaten(5));
    EXPECT_FALSE(layer->isTouchEnabled());
    waitSeconds(2.2);
    // Item 6 has shrunk to nothing and is out of reach: the next tap there takes item 5.
    EXPECT_FLOAT_EQ(layer->item(6)->scaleX(), 0);
    tap(itemPoint(5));
    EXPECT_EQ(layer->step(), 5);
    EXPECT_TRUE(layer->isEaten(5));
}

TEST_F(EatingTest, TheDrinkComesBackAndASecondTapChangesNothing) {
    serveTheTable();
    eng::Node* drink = layer->item(Eating::kDrink);
    const eng::Vec2 home = layer->startPosition(Eating::kDrink);
    auto eatSounds = [this] {
        return countEffect("eating/eat1.mp3") + countEffect("eating/eat2.mp3") +
               countEffect("eating/eat3.mp3");
    };
    tap(itemPoint(Eating::kDrink));
    waitSeconds(2.1);
    // Drunk, and on its way back with the gate open again.
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FLOAT_EQ(drink->getChildByName("c1")->scaleX(), 0);
    EXPECT_FLOAT_EQ(drink->scaleX(), 1);
    EXPECT_NE(drink->position(), home);
    EXPECT_EQ(eatSounds(), 1);

    // A tap that catches it on the way does not strand it in mid-air.
    tap(centre(drink->boundingBox()));
    EXPECT_TRUE(layer->isTouchEnabled());
    waitSeconds(0.5);
    EXPECT_EQ(drink->position(), home);

    // At home a tap changes nothing and leaves the gate open.
    tap(itemPoint(Eating::kDrink));
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(layer->step(), Eating::kDrink);
    waitSeconds(1.0);
    EXPECT_EQ(drink->position(), home);
    EXPECT_EQ(eatSounds(), 1);
    EXPECT_FALSE(layer->completionStarted());
}

// The dishes in two orders; the drink is tapped again along the way.
class EatingOrder : public EatingTest, public testing::WithParamInterface<std::vector<int>> {};

TEST_P(EatingOrder, TheFifthNewDishStartsTheCompletionOnce) {
    serveTheTable();
    const std::vector<int>& order = GetParam();
    for (size_t k = 0; k < order.size(); ++k) {
        const bool last = k + 1 == order.size();
        EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 0);
        tap(itemPoint(order[k]));
        EXPECT_EQ(layer->completionStarted(), last);
        if (last) {
            EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
        }
        waitSeconds(2.2);
    }
    eat(Eating::kDrink);
    waitSeconds(4.0);
    EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    // Completion shakes Next, but it never shows.
    eng::MenuItem* next = layer->frame().buttons.next;
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(next->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Orders, EatingOrder,
                         testing::Values(std::vector<int>{4, 5, 6, 7, 8},
                                         std::vector<int>{8, 8, 7, 4, 6, 5}));

TEST_F(EatingTest, TheCameraFramesTheTableAndFadesIntoThePhotoResult) {
    serveTheTable();
    pressCamera();
    EXPECT_EQ(eng::eventDispatcher().listenerCount(), 0u);
    EXPECT_EQ(countEffect("camera.mp3"), 1);
    EXPECT_FALSE(layer->frame().buttons.menu->isVisible());
    EXPECT_FALSE(layer->frame().coins->isVisible());
    ASSERT_NE(layer->photoFrame(), nullptr);
    EXPECT_FALSE(camera()->isEnabled());

    frames(3);  // the capture is drawn and called back
    EXPECT_TRUE(std::filesystem::exists(galleryImage()));
    EXPECT_TRUE(eng::director().isInTransition());
    waitSeconds(0.9);
    EXPECT_TRUE(runningIs("GamePlaySceneSnapShot"));
}

// The camera is the only way on from the meal: a photo at any moment between the fifth
// dish and the award pays the coins before the photo result shows the total, once.
TEST_F(EatingTest, APhotoBeforeTheAwardPaysTheCoinsFirst) {
    constexpr int kAwardFrames = 114;  // 3.8 s from the fifth dish to the coins
    for (int f = 0; f <= kAwardFrames + 3; f += 3) {
        SCOPED_TRACE("photo " + std::to_string(f) + " frames after the fifth dish");
        if (f > 0) layer = restartScene<Eating>("GamePlaySceneEating");
        ASSERT_NE(layer, nullptr);
        serveTheTable();
        for (int i = Eating::kFirstFood; i < Eating::kItems - 1; ++i) eat(i);
        tap(itemPoint(Eating::kItems - 1));
        ASSERT_TRUE(layer->completionStarted());
        frames(f);
        pressCamera();
        waitSeconds(1.5);  // the capture, then the 0.8 s fade
        auto* result = running<GamePlaySceneSnapShot>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->coins()->getTotalCoins(), 30);
        EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
        EXPECT_EQ(countEffect("apply-on-completion-popup.mp3"), 1);
    }
}

TEST_F(EatingTest, AFailedCaptureGivesTheSceneBack) {
    serveTheTable();
    const size_t listeners = eng::eventDispatcher().listenerCount();
    // A folder where the picture should go: the capture cannot write it.
    std::filesystem::create_directory(galleryImage());
    pressCamera();
    frames(3);
    EXPECT_FALSE(eng::director().isInTransition());
    EXPECT_TRUE(runningIs("GamePlaySceneEating"));
    EXPECT_EQ(layer->photoFrame(), nullptr);
    EXPECT_TRUE(layer->frame().buttons.menu->isVisible());
    EXPECT_TRUE(layer->frame().coins->isVisible());
    EXPECT_TRUE(camera()->isEnabled());
    EXPECT_EQ(eng::eventDispatcher().listenerCount(), listeners);
    EXPECT_TRUE(logged("eating: the capture failed; the scene plays on"));
    // The camera stopped nothing: the idle lines go on.
    const int lines = countEffectsFrom("expression/e");
    waitSeconds(4.5);
    EXPECT_GT(countEffectsFrom("expression/e"), lines);
    // The back key reaches the exit dialog again.
    ASSERT_NE(layer->frame().exitDialog, nullptr);
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    EXPECT_TRUE(layer->frame().exitDialog->isOpen());
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    frames(1);

    // The scene plays on: food is served again ...
    tap(itemPoint(4));
    EXPECT_TRUE(layer->isEaten(4));
    waitSeconds(2.2);
    // ... and the camera works once the picture can be written.
    std::filesystem::remove(galleryImage());
    pressCamera();
    frames(3);
    EXPECT_TRUE(eng::director().isInTransition());
}

}  // namespace
