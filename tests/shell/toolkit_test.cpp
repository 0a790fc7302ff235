// The scene toolkit and frame: eye mover, screen-edge moves, tool reactions, the banner
// squeeze (a banner over a quarter of the screen is none), music state per scene and the
// Home/Next handler.
#include <gtest/gtest.h>

#include <cmath>

#include "components/indication.h"
#include "engine/action/action.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "shell/load_ad.h"
#include "shell/ndk_helper.h"
#include "shell/scene_create.h"
#include "shell/scene_frame.h"
#include "tests/support/game_fixture.h"

namespace {

// A minimal scene layer of the chain, with the story's frame values.
class ProbeLayer : public loadAd {
  public:
    static std::shared_ptr<ProbeLayer> create() { return createLayer<ProbeLayer>(); }
    // The base goes first, and its failure ends the set-up before any button is built.
    bool init() override {
        if (!loadAd::init()) return false;
        values = sceneRow("GamePlaySceneStory");
        // The callback runs at the press, not here, and reads values and buttons as they are then.
        // Tests rely on this when they point values at another row.
        buttons = buildFrameButtons(*this, *values, [this](eng::MenuItem* s) {
            if (handleHomeNext(*this, *values, buttons, s)) ++switches;
        });
        addBlackBand(this);
        return true;
    }
    // Not owned. A test may aim it at a local row, which must stay alive as long as buttons can be
    // pressed.
    const SceneRow* values = nullptr;
    FrameButtons buttons;
    // Presses for which handleHomeNext reported a switch; a refused press does not count.
    int switches = 0;
};

class Toolkit : public test::GameTest {
  protected:
    std::shared_ptr<ProbeLayer> addLayer() {
        auto layer = ProbeLayer::create();
        scene->addChild(layer);
        return layer;
    }
};

// The shift is the reach times the distance over a fixed span, 440 across and 740 up. A touch 200
// to the right moves the eye by 5 * 200 / 440, about 2.27; one 180 to the left divides by the same
// 440.
TEST_F(Toolkit, EyeLevelWithTheTouchStaysWithinItsReach) {
    auto layer = addLayer();
    auto holder = eng::Node::create();
    holder->setPosition(100, 100);
    layer->addChild(holder);
    auto eye = eng::Node::create();
    eye->setPosition(50, 60);
    holder->addChild(eye);
    // The eye's own position through its own transform: (50,60) + (100,100) + (50,60) =
    // (200, 220). Level with it (quadrant 0) the pupil moves only along the other axis.
    struct Case {
        eng::Vec2 touch;
        eng::Vec2 expected;
    } cases[] = {{{400, 220}, {50 + 5 * 200.0f / 440, 60}},  // same y, right
                 {{20, 220}, {50 - 5 * 180.0f / 440, 60}},   // same y, left
                 {{200, 700}, {50, 60 + 5 * 480.0f / 740}},  // same x, above
                 {{200, 220}, {50, 60}}};                    // on the eye
    for (const Case& c : cases) {
        // Back to rest before each case, because the mover measures from where the eye stands now.
        eye->setPosition(50, 60);
        layer->iMover(5, eye.get(), {50, 60}, c.touch);
        EXPECT_NEAR(eye->positionX(), c.expected.x, 1e-4) << c.touch.x << "," << c.touch.y;
        EXPECT_NEAR(eye->positionY(), c.expected.y, 1e-4) << c.touch.x << "," << c.touch.y;
        EXPECT_LE(std::hypot(eye->positionX() - 50, eye->positionY() - 60), 5.0f);
    }

    eye->setPosition(50, 60);
    // Off both axes, each is worked out alone: 420 - 200 = 220 gives 5 * 220 / 440 = 2.5, and 590
    // - 220 = 370 gives 5 * 370 / 740 = 2.5.
    layer->iMover(5, eye.get(), {50, 60}, {420, 590});  // quadrant 1
    EXPECT_NEAR(eye->positionX(), 50 + 5 * 220.0 / 440, 1e-4);
    EXPECT_NEAR(eye->positionY(), 60 + 5 * 370.0 / 740, 1e-4);
}

// A sideways move ignores the x it is given and keeps the y, a downward one the reverse. The node
// ends its own size plus 50 beyond the edge: -(200 + 50) = -250 on the left, -(80 + 50) = -130
// below.
TEST_F(Toolkit, ScreenEdgeMovesEndOutsideTheDesignArea) {
    auto layer = addLayer();
    auto node = eng::Node::create();
    node->setContentSize({200, 80});
    node->setPosition(300, 300);
    layer->addChild(node);
    layer->setPositionScreenLeft(node.get(), {999, 123}, 0.5f);
    // 15 frames are the full 0.5 s of the move.
    frames(15);
    EXPECT_EQ(node->position(), eng::Vec2(-250, 123));
    layer->setPositionScreenRight(node.get(), {0, 40}, 0.5f);
    frames(15);
    EXPECT_EQ(node->position(), eng::Vec2(890, 40));
    layer->setPositionScreenButtom(node.get(), {77, 0}, 0.5f);
    frames(15);
    EXPECT_EQ(node->position(), eng::Vec2(77, -130));
}

TEST_F(Toolkit, ReleasedToolGlidesHomeAndKeepsBobbing) {
    auto layer = addLayer();
    auto tool = eng::Node::create();
    tool->setPosition(400, 400);
    layer->addChild(tool);
    layer->onBtnTouchEnded(tool.get(), {100, 200}, {.shake = true});
    frames(24);  // 0.8 s: glide over, one bob cycle done
    EXPECT_NEAR(tool->positionX(), 100, 1e-3);
    EXPECT_NEAR(tool->positionY(), 200, 1e-3);
    // Half a bob cycle later the tool is at its highest, 10 above home.
    frames(12);
    EXPECT_NEAR(tool->positionY(), 210, 1e-3);
    // 12 frames close the cycle and 20 whole cycles of 24 follow, so the tool must be at home
    // height again, without drift.
    frames(12 + 24 * 20);
    EXPECT_NEAR(tool->positionY(), 200, 1e-3);
}

TEST_F(Toolkit, BannerSqueezeLeavesTheBannerBandFree) {
    eng::director().setWindowSize(1080, 1920);
    auto layer = addLayer();
    eng::settings().setBool("scaleY", true);
    eng::settings().setInt("adData", 100);
    layer->setSceneScale(layer.get());
    // Scaling from the lower left corner keeps the bottom edge in place, so the free band opens at
    // the top.
    EXPECT_EQ(layer->anchorPoint(), eng::Vec2(0, 0));
    EXPECT_NEAR(layer->scaleY(), 1 - 100.0 / 1920, 1e-6);
    EXPECT_TRUE(wasSent("showAd"));

    eng::settings().setInt("adData", 0);
    layer->setSceneScale(layer.get());
    // The scale is set anew, not multiplied onto the earlier 0.948.
    EXPECT_FLOAT_EQ(layer->scaleY(), 1.0f);
}

// The phone side's banner answer, under whatever registered name it comes: a height over a
// quarter of the screen is no banner, so the next scene is laid out whole.
TEST_F(Toolkit, BannerAnswerOverAQuarterOfTheScreenSqueezesNothing) {
    // A quarter of 1280 is 320: that height still squeezes to 0.75, while 400 and 1279 leave the
    // scene whole.
    eng::director().setWindowSize(720, 1280);
    struct Case {
        const char* name;
        const char* height;
        float scale;
    } cases[] = {{"returnFromBanner", "1279", 1.0f},
                 {"onCloseReturn", "400", 1.0f},
                 {"returnFromBanner", "320", 0.75f},
                 {"returnFromBanner", "100", 1.0f - 100.0f / 1280.0f}};
    for (const auto& c : cases) {
        auto layer = addLayer();
        // The first registration of a name wins, so the entry of an earlier round's layer must go
        // before this round reuses "returnFromBanner".
        NDKHelper::RemoveSelectorsInGroup("probe");
        NDKHelper::AddSelector("probe", c.name, &loadBanner::returnFromBanner, layer.get());
        eng::NativeEnv env;
        eng::NativeObject caller;
        eng::NativeString json{std::string(R"({"calling_method_name":")") + c.name +
                               R"(","calling_method_params":{"bundleid":")" + c.height + "\"}}"};
        Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(
            &env, &caller, &json);
        layer->setSceneScale(layer.get());
        EXPECT_FLOAT_EQ(layer->scaleY(), c.scale) << c.name << " " << c.height;
        layer->removeFromParent();
    }
    // The selector list is global; this keeps the entry from reaching later tests.
    NDKHelper::RemoveSelectorsInGroup("probe");
}

TEST_F(Toolkit, BannerRequestedOnlyWhenAllowedAndUnknown) {
    auto layer = addLayer();
    // False means that no banner height has been stored yet, which is when a banner may be
    // requested.
    eng::settings().setBool("scaleY", false);
    eng::settings().setBool("bannerAllowed", false);
    layer->setSceneScale(layer.get());
    EXPECT_TRUE(sent.empty());
    eng::settings().setBool("bannerAllowed", true);
    layer->setSceneScale(layer.get());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(
        sent[0],
        "{\"calling_method_name\":\"loadAdMobBanner\",\"calling_method_params\":{\"bundleid\":"
        "\"loadADMob\"}}");
}

TEST_F(Toolkit, EveryNewSceneReappliesTheStoredMusicState) {
    eng::settings().setBool("KSound", true);
    auto first = addLayer();
    EXPECT_FLOAT_EQ(eng::audio().musicVolume(), 1.0f);
    first->toggleSound();
    EXPECT_FLOAT_EQ(eng::audio().musicVolume(), 0.0f);
    // Raises the volume without touching the stored state, so only the new layer's set-up can
    // bring it back to 0.
    eng::audio().setMusicVolume(1.0f);
    auto second = addLayer();
    EXPECT_FLOAT_EQ(eng::audio().musicVolume(), 0.0f);
    EXPECT_TRUE(eng::settings().getBool("touchState", false));
}

TEST_F(Toolkit, HomePressedTwiceSwitchesOnce) {
    auto layer = addLayer();
    auto* home = layer->buttons.home;
    ASSERT_NE(home, nullptr);
    // Copied, so both presses hit the same spot whatever the first one does to the button.
    eng::Vec2 at = home->position();
    for (int i = 0; i < 2; ++i) {
        eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Began, 0, at);
        eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Ended, 0, at);
    }
    // The first press removed every listener and disabled the button, so the
    // second reaches nothing.
    EXPECT_FALSE(home->isEnabled());
    EXPECT_EQ(layer->switches, 1);
    auto effects = effectsPlayed();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "selection.mp3"), 1);
}

TEST_F(Toolkit, NextToASceneTheBuildLacksKeepsTheSceneUsable) {
    auto layer = addLayer();
    // A copy, because the registered row is const and shared. Only the target changes.
    SceneRow nowhere = *layer->values;
    nowhere.nextTarget = "GamePlaySceneNowhere";
    layer->values = &nowhere;
    // A switch removes every listener, so an unchanged count after the press shows that the
    // refusal came before any clean-up.
    size_t listeners = eng::eventDispatcher().listenerCount();
    eng::Vec2 at = layer->buttons.next->position();
    eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Began, 0, at);
    eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Ended, 0, at);
    EXPECT_EQ(layer->switches, 0);
    EXPECT_TRUE(layer->buttons.next->isEnabled());
    EXPECT_EQ(eng::eventDispatcher().listenerCount(), listeners);
}

TEST_F(Toolkit, NextToASceneTheBuildLacksStopsNothingThatIsUnderWay) {
    auto layer = addLayer();
    SceneRow nowhere = *layer->values;
    nowhere.nextTarget = "GamePlaySceneNowhere";
    layer->values = &nowhere;
    bool paid = false;
    // Stands for a reward still on its way; stopping the layer's actions would lose it.
    layer->runAction(eng::sequence({eng::delay(1.0), eng::call([&paid] { paid = true; })}));
    frames(1);
    eng::audio().clearLog();
    // Calls the button's action directly, without touch events.
    layer->buttons.next->activate();
    // No click, no stop of the sounds: the press found nothing to go to.
    EXPECT_TRUE(eng::audio().log().empty());
    // With the frame before the press this makes 31, just past the 1.0 s delay.
    frames(30);
    EXPECT_TRUE(paid);
}

TEST_F(Toolkit, ABurstOrAHideWithoutWaitTakesEffectAtOnce) {
    auto layer = addLayer();
    layer->addBursts(13);
    Indication hint(layer.get(), 9);
    hint.showIndication({100, 100}, 0, 10, 0.3f);
    frames(15);
    // The hand must be visible first, or an opacity of 0 after the hide would prove nothing.
    ASSERT_GT(hint.hand()->opacity(), 0);
    eng::audio().clearLog();
    // A wait of 0 must act within the call itself. A delay action of zero length would still hold
    // the effect back until the next update.
    layer->startExplosion(0);
    hint.hideIndication(0);
    // Same update: no frame passes between the call and its effect.
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"completion.mp3"});
    EXPECT_EQ(hint.hand()->opacity(), 0);
    EXPECT_EQ(hint.hand()->numberOfRunningActions(), 0u);
    const eng::Vec2 at = hint.hand()->position();
    frames(10);
    EXPECT_EQ(hint.hand()->position(), at);  // the swing stopped with the hide
}

TEST_F(Toolkit, BlackBandCoversTheAreaAboveTheDesign) {
    auto layer = addLayer();
    eng::Node* band = nullptr;
    // The band keeps no name or pointer in the layer, so it is found by its z-order of 20.
    for (const auto& c : layer->children()) {
        if (c->localZOrder() == 20) band = c.get();
    }
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->position(), eng::Vec2(0, 960));
    EXPECT_FLOAT_EQ(band->scaleX(), 9.8f);
    EXPECT_FLOAT_EQ(band->scaleY(), 10.0f);
}

}  // namespace
