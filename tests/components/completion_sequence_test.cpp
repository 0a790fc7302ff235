// The completion sequence: the wait from the panel's length and the divisor, the
// coins paid once at the moment Next starts shaking, and the panels of the pack.
#include "components/completion_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "components/coins.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "shell/load_ad.h"
#include "shell/scene_create.h"
#include "shell/scene_frame.h"
#include "shell/scene_registry.h"
#include "tests/support/game_fixture.h"

namespace {

// An activity-like layer: coins, the frame's buttons and the big burst.
class FinishLayer : public loadAd {
  public:
    static std::shared_ptr<FinishLayer> create() { return createLayer<FinishLayer>(); }
    bool init() override {
        if (!loadAd::init()) return false;
        auto c = Coins::createCoins();
        coins = c.get();
        addChild(std::move(c), 12);
        buttons =
            buildFrameButtons(*this, *sceneRow("GamePlayScenePacking"), [](eng::MenuItem*) {});
        bigBurst = renderExplosion(this, 13);
        return true;
    }
    Coins* coins = nullptr;
    FrameButtons buttons;
};

// Gives each test a finished layer in the scene and a small panel file with a known length, so the
// waits can be worked out by hand.
class Completion : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::settings().setInt("totalCoins", 20);
        // A panel of 59 frames as "complete59.csb", beside the pack; one folder per
        // process, as test processes run side by side.
        dir = std::filesystem::path(VOYAGE_BINARY_DIR) / "test_scratch" /
              ("completion-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(dir / "complete59.csb") << R"({"root": {"type": "node", "size": [100, 100]},
            "timeline": {"frames": 59, "animations": [
              {"name": "showCompletion", "start": 0, "end": 59}]}})";
        // Scene files cached earlier are dropped, so the lookups that follow read from disk with
        // the new folder among the search paths.
        eng::clearSceneFileCache();
        eng::assetPaths().addSearchPath(dir.string());
        layer = FinishLayer::create();
        scene->addChild(layer);
    }
    void TearDown() override {
        // The fixture shares the layer with the scene, so it lets go of its part before the base
        // tears the scene down.
        layer.reset();
        GameTest::TearDown();
        // With an error code the removal reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Looked up afresh on each call, since every run of the sequence adds its own badge; null
    // before the first run.
    eng::Node* badge() const { return layer->getChildByName(kLevelUpBadgeName); }
    std::filesystem::path dir;
    std::shared_ptr<FinishLayer> layer;
};

// The wait is the panel's length divided in whole numbers, plus half a second: 59 / 60 = 0 gives
// 0.5 s or 15 frames, 59 / 30 = 1 gives 1.5 s or 45 frames.
TEST_F(Completion, PanelOf59FramesWaitsHalfASecondOverDivisor60AndOneAndAHalfOver30) {
    for (int divisor : {60, 30}) {
        SCOPED_TRACE(divisor);
        const int waitFrames = divisor == 60 ? 15 : 45;  // 0.5 s, 1.5 s
        eng::Node* old = badge();
        // The badge of the round before would otherwise still be found under the same name. The
        // first round has none.
        if (old) old->removeFromParent();
        runCompletionSequence(*layer, layer->coins, layer->buttons.next, 59, divisor);
        ASSERT_NE(badge(), nullptr);
        frames(waitFrames);
        EXPECT_NEAR(badge()->scale(), 0.0f, 1e-6);
        frames(1);
        EXPECT_GT(badge()->scale(), 1e-3f);  // cubic easing: 0.0055 after one frame
        // Ten frames of growth in all, one more than the 0.3 s it takes.
        frames(9);
        EXPECT_FLOAT_EQ(badge()->scale(), 1.0f);
        layer->getChildByName(kCompletionPanelName)->removeFromParent();
    }
}

TEST_F(Completion, CoinsArePaidOnceTenAtTheMomentNextStartsShaking) {
    eng::Node* next = layer->buttons.next;
    runCompletionSequence(*layer, layer->coins, next, 11, 60);
    // No frame has run yet, so this sound is played by the call itself.
    EXPECT_EQ(effectsPlayed().front(), "apply-on-completion-popup.mp3");
    eng::Node* panel = layer->getChildByName(kCompletionPanelName);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->position(), eng::Vec2(320, 480));
    EXPECT_FLOAT_EQ(panel->scale(), 0.8f);
    EXPECT_EQ(panel->localZOrder(), 12);
    // Drawn once before "showCompletion" starts: already as its first frame, unseen.
    EXPECT_EQ(panel->getChildByName("panel")->opacity(), 0);

    // complete11's "showCompletion" is 90 frames: 90 / 60 = 1, + 0.5 s; the badge grows
    // in 0.3 s, and the coins come 2 s after the star animation began: 3.8 s.
    int payFrame = -1;
    // The loop ends at the first frame with a changed total. The limit of 200 turns a missing
    // payment into a failure at payFrame -1 instead of an endless loop.
    for (int f = 1; f <= 200 && payFrame < 0; ++f) {
        frames(1);
        if (layer->coins->getTotalCoins() != 20) {
            payFrame = f;
        } else {
            EXPECT_FLOAT_EQ(next->positionX(), 560) << "shaking before the award, frame " << f;
        }
    }
    // 3.8 s at 30 frames a second.
    EXPECT_EQ(payFrame, 114);
    EXPECT_EQ(layer->coins->getTotalCoins(), 30);
    frames(1);
    // Next stood still at 560 up to the payment and has moved one frame after it, which ties the
    // two together.
    EXPECT_GT(next->positionX(), 560);
    // Ten more seconds, long enough to show that no second award follows.
    frames(300);
    EXPECT_EQ(layer->coins->getTotalCoins(), 30);
    EXPECT_EQ(eng::settings().getInt("totalCoins", -1), 30);
    auto effects = effectsPlayed();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "coins/sounds/coins.mp3"), 1);
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "completion.mp3"), 1);
    // The badge grew to 1 and has shrunk away again by the end.
    EXPECT_FLOAT_EQ(badge()->scale(), 0.0f);
}

TEST_F(Completion, EveryActivityPanelOfThePackHasItsAnimation) {
    int activities = 0;
    for (const SceneRow& row : sceneRows()) {
        if (row.level == 0) continue;
        ++activities;
        const SceneRow* p = &row;
        const char* a = row.scene;
        EXPECT_NE(p->panel, 8) << a;
        EXPECT_TRUE(p->divisor == 30 || p->divisor == 60) << a;
        auto tl = eng::loadTimeline("complete" + std::to_string(p->panel) + ".csb");
        ASSERT_NE(tl, nullptr) << a;
        EXPECT_TRUE(tl->hasAnimation("showCompletion")) << a;
    }
    EXPECT_GT(activities, 0);
    EXPECT_EQ(sceneRow("MainMenu")->panel, 0);
    auto badgeTimeline = eng::loadTimeline("levelUp.csb");
    ASSERT_NE(badgeTimeline, nullptr);
    EXPECT_TRUE(badgeTimeline->hasAnimation("starAnimation"));
}

// Where a node is drawn, in design points.
eng::Rect worldBox(const eng::Node* node) {
    return node->parent()->nodeToWorldTransform().applyToRect(node->boundingBox());
}

// The panel stays on its last frame until the scene is left: small, in the bottom right
// corner over the floor, so the faces (and every photo taken afterwards) stay free.
TEST_F(Completion, EveryPanelOfThePackEndsSmallInTheBottomRightCorner) {
    for (int n : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) {
        SCOPED_TRACE("complete" + std::to_string(n) + ".csb");
        runCompletionSequence(*layer, layer->coins, layer->buttons.next, n, 60);
        eng::Node* panel = layer->getChildByName(kCompletionPanelName);
        ASSERT_NE(panel, nullptr);
        frames(90);  // "showCompletion" has ended
        for (const char* part : {"panel", "star"}) {
            eng::Node* node = panel->getChildByName(part);
            ASSERT_NE(node, nullptr) << part;
            const eng::Rect box = worldBox(node);
            EXPECT_GE(box.minX(), 400) << part;
            EXPECT_LE(box.maxX(), 640) << part;
            EXPECT_GE(box.minY(), 0) << part;
            EXPECT_LE(box.maxY(), 160) << part;
        }
        panel->removeFromParent();
        layer->getChildByName(kLevelUpBadgeName)->removeFromParent();
    }
}

}  // namespace
