// The one frame set-up: its steps in their order around a scene's own content, the
// z-orders of what it attaches, and what it leaves out outside the activities.
#include "frame/activity_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "components/coins.h"
#include "components/indication.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "promotion/exit_menu.h"
#include "shell/load_ad.h"
#include "shell/scene_create.h"
#include "tests/support/game_fixture.h"

namespace {

// A layer that stands in for an activity of the table, recording what the frame
// had attached by the time its content was built.
class FrameProbe : public loadAd {
  public:
    // `picture`: one more that the content loads by name, as a scene's own code does.
    static std::shared_ptr<FrameProbe> make(std::string scene, std::string picture = {}) {
        auto layer = std::make_shared<FrameProbe>();
        layer->scene_ = std::move(scene);
        layer->picture_ = std::move(picture);
        if (!layer->init()) return nullptr;
        return layer;
    }
    bool init() override {
        if (!loadAd::init()) return false;
        setUpSceneFrame(
            frame, *this, scene_, sparkleTouchHandlers(*this), [](eng::MenuItem*) {},
            [this] {
                seenAtContent.coins = frame.coins != nullptr;
                seenAtContent.menu = frame.buttons.menu != nullptr;
                seenAtContent.hint = frame.hint != nullptr;
                seenAtContent.bursts = bigBurst && touchSparkle;
                seenAtContent.loading = eng::settings().getBool("isOnLoading", false);
                seenAtContent.children = children().size();
                if (picture_.empty()) return;
                seenAtContent.pictureOnTheWay = eng::textureCache().onTheWay(picture_);
                addChild(eng::Sprite::create(picture_));
            });
        return true;
    }
    int zOf(const eng::Node* node) const { return node ? node->localZOrder() : -1; }
    eng::Node* band() const {
        for (const auto& c : children()) {
            // The loading overlay shares its z-order; the band is the stretched one.
            if (c->localZOrder() == 20 && c->scaleX() > 9) return c.get();
        }
        return nullptr;
    }
    eng::ParticleSystem* burst() const { return bigBurst; }
    eng::ParticleSystem* sparkle() const { return touchSparkle; }

    ActivityFrame frame;
    struct {
        bool coins = false, menu = false, hint = false, bursts = false, loading = false;
        bool pictureOnTheWay = false;
        size_t children = 0;
    } seenAtContent;

  private:
    std::string scene_, picture_;
};

class Frame : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::settings().setBool("isOnLoading", false);
    }
};

TEST_F(Frame, AnActivityGetsEveryPieceInOrderAroundItsContent) {
    auto layer = FrameProbe::make("GamePlaySceneFacespa");
    ASSERT_NE(layer, nullptr);
    // Coins, menu, interstitial hook, bursts and hint come before the content...
    EXPECT_TRUE(layer->seenAtContent.coins);
    EXPECT_TRUE(layer->seenAtContent.menu);
    EXPECT_TRUE(layer->seenAtContent.loading);
    EXPECT_TRUE(layer->seenAtContent.bursts);
    EXPECT_TRUE(layer->seenAtContent.hint);
    // ... the exit dialog and the band after it.
    EXPECT_EQ(layer->children().size(), layer->seenAtContent.children + 2);
    const ActivityFrame& f = layer->frame;
    ASSERT_NE(f.coins, nullptr);
    EXPECT_EQ(f.coins->getCurrentLevel(), 4);
    EXPECT_EQ(layer->zOf(f.coins), 12);
    EXPECT_EQ(layer->zOf(f.buttons.menu.get()), 3);
    EXPECT_EQ(layer->zOf(layer->burst()), 13);
    EXPECT_EQ(layer->zOf(layer->sparkle()), 13);
    ASSERT_NE(f.hint, nullptr);
    EXPECT_EQ(layer->zOf(f.hint->hand()), 9);
    ASSERT_NE(f.exitDialog, nullptr);
    EXPECT_EQ(layer->zOf(f.exitDialog), 100);
    EXPECT_FLOAT_EQ(f.exitDialog->globalZOrder(), 10.0f);
    ASSERT_NE(layer->band(), nullptr);
    EXPECT_EQ(layer->band()->position(), eng::Vec2(0, 960));
    EXPECT_NE(f.buttons.home, nullptr);
    EXPECT_NE(f.buttons.next, nullptr);
    EXPECT_EQ(f.buttons.camera, nullptr);
}

TEST_F(Frame, RowValuesDecideBasketHintAndCamera) {
    auto packing = FrameProbe::make("GamePlayScenePacking");
    ASSERT_NE(packing, nullptr);
    EXPECT_EQ(packing->frame.coins->basket()->position(), eng::Vec2(434, 900));
    EXPECT_EQ(packing->zOf(packing->frame.hint->hand()), 5);

    auto makeup = FrameProbe::make("GamePlaySceneMakeup");
    ASSERT_NE(makeup, nullptr);
    ASSERT_NE(makeup->frame.buttons.camera, nullptr);
    EXPECT_FALSE(makeup->frame.buttons.camera->isVisible());
    EXPECT_EQ(makeup->frame.buttons.camera->position(), eng::Vec2(240, 880));
    EXPECT_EQ(makeup->zOf(makeup->frame.buttons.menu.get()), 12);
}

TEST_F(Frame, AMenuSceneGetsNoCoinsNoHookAndNoHint) {
    auto story = FrameProbe::make("GamePlaySceneStory");
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->frame.coins, nullptr);
    EXPECT_EQ(story->frame.hint, nullptr);
    EXPECT_FALSE(story->seenAtContent.loading);
    EXPECT_NE(story->frame.exitDialog, nullptr);
    EXPECT_EQ(story->frame.buttons.home->position(), eng::Vec2(80, 100));
}

// A scene's set-up starts decoding what its last set-up loaded before it builds
// anything: a picture its own code asks for is on the way by the time its content is
// built, the second time on; another scene's set-up does not start it.
TEST_F(Frame, TheNextSetUpStartsWhatTheLastOneLoaded) {
    const std::string picture = "packing/map.png";
    struct Case {
        const char* scene;
        bool onTheWay;
    };
    for (const Case& c : {Case{"GamePlaySceneStory", false}, Case{"GamePlaySceneStory", true},
                          Case{"GamePlaySceneMakeup", false}, Case{"GamePlaySceneStory", true}}) {
        auto layer = FrameProbe::make(c.scene, picture);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->seenAtContent.pictureOnTheWay, c.onTheWay) << c.scene;
        ASSERT_TRUE(eng::textureCache().contains(picture));
    }
    eng::textureCache().removeAll();
}

// A scene whose completion is asked for again (a second last pick, a replayed step)
// still pays and plays its panel once.
TEST_F(Frame, TheCompletionRunsOnceAVisit) {
    auto layer = FrameProbe::make("GamePlaySceneMakeup");
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    EXPECT_FALSE(layer->frame.completed);
    runActivityCompletion(*layer, layer->frame);
    EXPECT_TRUE(layer->frame.completed);
    runActivityCompletion(*layer, layer->frame);
    for (int i = 0; i < 300; ++i) eng::director().step();
    EXPECT_EQ(layer->frame.coins->getTotalCoins(), 30) << "one payment of thirty";
    auto effects = effectsPlayed();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "coins/sounds/coins.mp3"), 1);
}

}  // namespace
