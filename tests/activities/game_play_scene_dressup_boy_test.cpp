// The boy dress-up activity on the placeholder pack: the category reactions (the
// shirt's ten parts and three reorders, applied once), the category sounds, the
// completion once every category is worn, and the camera.
#include "activities/game_play_scene_dressup_boy.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/platform/settings_store.h"
#include "engine/render/capture.h"
#include "engine/render/texture.h"
#include "tests/support/activity_fixture.h"
#include "tests/support/platform_test_support.h"

namespace {

using Scene = GamePlaySceneDressupBoy;

class DressupBoy : public test::ActivityTest {
  public:
    void SetUp() override {
        ActivityTest::SetUp();
        layer = startScene<Scene>("GamePlaySceneDressupBoy");
        ASSERT_NE(layer, nullptr);
        waitSeconds(1);
    }
    // Opens category c and picks item `slot` of the shown page.
    void pick(int c, int slot) {
        const ItemGrid& g = layer->grid();
        tap(centreOf(g.button(c)));
        tap(centreOf(g.thumbnail(c, g.currentPage(), slot)));
    }
    struct PartState {
        bool visible;
        int z;
        bool operator==(const PartState&) const = default;
    };
    std::vector<PartState> shirtParts() const {
        std::vector<PartState> out;
        for (auto chain : kShirtParts) {
            eng::Node* n = layer->boyPart(chain);
            EXPECT_NE(n, nullptr);
            out.push_back(n ? PartState{n->isVisible(), n->localZOrder()} : PartState{});
        }
        return out;
    }
    static constexpr std::initializer_list<int> kShirtParts[] = {
        {553, 554, 216},           {553, 554, 572, 220},           {553, 554, 555, 556, 224},
        {553, 554, 555, 556, 925}, {553, 554, 555, 556, 557, 926}, {553, 554, 559, 560, 221},
        {553, 554, 559, 560, 923}, {553, 554, 559, 560, 561, 222}, {553, 554, 559, 560, 561, 924},
        {553, 554, 416, 888},      {553, 554, 559, 560},           {553, 554, 559, 560, 561},
        {553, 554, 555, 556}};

    Scene* layer = nullptr;
};

TEST_F(DressupBoy, TheShirtChangesTheBoyOnceAndLaterPicksOnlySwapThePicture) {
    pick(1, 0);
    // Six of the ten parts end up hidden and four shown, all at order 0. The three reordered nodes
    // stay visible at -3, -2 and -2.
    const std::vector<PartState> expected = {
        {false, 0}, {false, 0}, {false, 0}, {true, 0},  {true, 0},  {false, 0}, {true, 0},
        {false, 0}, {true, 0},  {false, 0}, {true, -3}, {true, -2}, {true, -2}};
    EXPECT_EQ(shirtParts(), expected);
    EXPECT_EQ(countEffect("dressup/mirror.mp3"), 1);
    EXPECT_TRUE(layer->isWorn(1));

    // A second shirt must leave the parts exactly as they were, so a reaction that toggled or
    // shifted them again would fail here. The sound still plays on every pick, hence the count of
    // 2.
    pick(1, 2);
    EXPECT_EQ(shirtParts(), expected);
    EXPECT_EQ(countEffect("dressup/mirror.mp3"), 2);
    auto* shirt = dynamic_cast<eng::Sprite*>(layer->boyPart({553, 554, 920}));
    ASSERT_NE(shirt, nullptr);
    EXPECT_TRUE(shirt->isVisible());
    ASSERT_NE(shirt->texture(), nullptr);
    EXPECT_NE(shirt->texture()->path().find("scene_dressupBoy/1-shirt/2.png"), std::string::npos);
    EXPECT_FALSE(layer->isCompleted());
}

struct Reaction {
    int category;
    const char* sound;
    std::vector<int> hidden;  // a part the pick hides
};
class DressupBoyReactions : public DressupBoy, public ::testing::WithParamInterface<Reaction> {};

TEST_P(DressupBoyReactions, APickPlaysItsSoundAndAVoiceLineTogether) {
    const Reaction& r = GetParam();
    // The part has to be visible beforehand, otherwise finding it hidden after the pick would
    // prove nothing.
    ASSERT_TRUE(layer->boyPart(r.hidden)->isVisible());
    // The log already holds sounds from the start of the scene. Dropping that many entries leaves
    // only what the pick played.
    const size_t before = effectsPlayed().size();
    pick(r.category, 1);
    EXPECT_FALSE(layer->boyPart(r.hidden)->isVisible());
    std::vector<std::string> e = effectsPlayed();
    e.erase(e.begin(), e.begin() + static_cast<long>(before));
    // Must stop the test when it fails, since the next lines read the last two entries. The
    // category sound is last and the voice line comes just before it; rfind with position 0 is a
    // prefix check.
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e.back(), std::string("dressup/") + r.sound);
    EXPECT_EQ(e[e.size() - 2].rfind("boyDressup/s", 0), 0u) << e[e.size() - 2];
}

INSTANTIATE_TEST_SUITE_P(Categories, DressupBoyReactions,
                         ::testing::Values(Reaction{0, "clock.mp3", {553, 214}},
                                           Reaction{1, "mirror.mp3", {553, 554, 216}},
                                           Reaction{2, "wall-colour.mp3", {218}},
                                           Reaction{3, "cabinet.mp3", {553, 554, 571, 219}}));

TEST_F(DressupBoy, TheTieComesToTheFront) {
    pick(3, 0);
    EXPECT_EQ(layer->boyPart({553, 554, 571})->localZOrder(), 4);
}

TEST_F(DressupBoy, EveryCategoryWornCompletesOnceWithTenCoins) {
    // Three of the four categories are not enough, whatever their order; the pick of category 0
    // completes the set. The two picks after that must not pay again.
    for (int c : {3, 2, 1}) pick(c, 0);
    EXPECT_FALSE(layer->isCompleted());
    pick(0, 2);
    EXPECT_TRUE(layer->isCompleted());
    pick(0, 1);
    pick(2, 1);
    waitSeconds(10);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
}

TEST_F(DressupBoy, TheCameraHidesThePanelsAndLeavesTheGridClosed) {
    eng::MenuItem* camera = layer->frame().buttons.camera;
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->isVisible());
    pick(0, 0);
    EXPECT_TRUE(camera->isVisible());
    waitSeconds(6);  // the interstitial's loading overlay keeps the menu off until then
    // The grid is opened on purpose, so that finding it closed after the capture is a result of
    // the photo.
    tap(centreOf(layer->grid().button(1)));
    ASSERT_TRUE(layer->grid().gridPanel()->isVisible());

    tap(centreOf(camera));
    EXPECT_FALSE(layer->grid().categoryPanel()->isVisible());
    waitSeconds(0.2);
    EXPECT_TRUE(layer->grid().categoryPanel()->isVisible());
    EXPECT_FALSE(layer->grid().gridPanel()->isVisible());
    EXPECT_TRUE(wasSent("savePhoto"));
    // The thumbnails of the last page shown stay where they were: a tap there picks.
    tap(centreOf(layer->grid().thumbnail(1, 0, 1)));
    // Only category 0 was picked earlier in this test, so category 1 can be worn only through the
    // tap on the thumbnail.
    EXPECT_TRUE(layer->isWorn(1));
}

// The idle lines wait on the layer, as every timed step does: a photo at any moment of
// their wait leaves them going, and he is still dressed to the coins.
TEST_F(DressupBoy, APhotoAtAnyMomentLeavesTheIdleLinesAndTheCoinsToCome) {
    photoAtEveryMomentOfTheIdleWait<Scene>(
        "GamePlaySceneDressupBoy", layer, "expression/b", [&] { pick(3, 0); },
        [&] {
            for (int c : {2, 1, 0}) pick(c, 0);
        },
        10);
}

}  // namespace
