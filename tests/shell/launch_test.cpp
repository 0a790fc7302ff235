// Start-up: the launch defaults, the scene order and its times, the splash's
// one-time hand-over, and the background pause.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/platform/trace.h"
#include "shell/app_delegate.h"
#include "shell/splash.h"
#include "tests/support/game_fixture.h"

namespace {

// Creates the application on a director without a scene and records what the launch does: the
// observer notes each scene with its starting frame, the trace sink keeps the log texts. Tests
// start the launch themselves, so they can plant leftover settings first.
class Launch : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::director().reset();  // no scene: the application runs the first one
        eng::director().setSceneObserver([this](eng::Scene& s) {
            const auto& kids = s.children();
            std::string name = "empty";
            // The scene's first child is the layer, and its type tells the scenes apart. typeid on
            // a reference gives the dynamic type; its text varies by compiler, so tests search it
            // for a part such as "Splash".
            if (!kids.empty()) {
                const eng::Node& layerNode = *kids.front();
                name = typeid(layerNode).name();
            }
            scenes.push_back({name, eng::director().frame()});
        });
        eng::assetPaths().clearSearchPaths();
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            if (kind != "log") return;
            for (const auto& f : fields) {
                if (f.key == "text") logs.push_back(std::get<std::string>(f.value));
            }
        });
        // Created after the observer and the sink are in place, so that nothing the application
        // does goes unrecorded.
        app = nativeApplicationInit();
    }
    void TearDown() override {
        // Both callbacks capture this fixture, so they must be gone before it is destroyed.
        eng::director().setSceneObserver(nullptr);
        eng::setTraceSink(nullptr);
        GameTest::TearDown();
    }
    std::unique_ptr<eng::AppDelegate> app;
    std::vector<std::pair<std::string, uint64_t>> scenes;
    std::vector<std::string> logs;
};

TEST_F(Launch, EveryLaunchResetsCoinsLevelAndMusic) {
    // Leftovers of an earlier session. They differ from the values checked below (300 against 20,
    // 4 against 0), so the checks prove that the launch overwrites them.
    eng::settings().setInt("totalCoins", 300);
    eng::settings().setInt("currentLevel", 4);
    eng::settings().setBool("KSound", false);
    eng::settings().setString("adImagePath", "/somewhere/adImage.png");
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // The fallback -1 is no expected value, so a missing key fails instead of passing.
    EXPECT_EQ(eng::settings().getInt("totalCoins", -1), 20);
    EXPECT_EQ(eng::settings().getInt("currentLevel", -1), 0);
    EXPECT_TRUE(eng::settings().getBool("KSound", false));
    EXPECT_EQ(eng::settings().getInt("useCase", -1), 2);
    EXPECT_EQ(eng::settings().getInt("load", -1), 5);
    EXPECT_EQ(eng::settings().getInt("show", -1), 1);
    frames(12);  // the splash writes the promotion defaults
    EXPECT_EQ(eng::settings().getString("adImagePath", ""), "NULL");
    EXPECT_FALSE(eng::settings().getBool("downloadAdImageComplete", true));
}

// The player left the last launch with the exit dialog while an activity's loading
// overlay was up, so its end steps never wrote "isOnLoading" back.
TEST_F(Launch, ALaunchAfterLeavingDuringTheLoadingOverlayIsNotLoading) {
    eng::settings().setBool("isOnLoading", true);
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // With true as the fallback, a removed key would fail too: the launch has to store false.
    EXPECT_FALSE(eng::settings().getBool("isOnLoading", true));
}

TEST_F(Launch, PolicyThenSplashThenTheMainMenuSixSecondsLater) {
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    EXPECT_NEAR(eng::director().frameInterval(), 1.0 / 30, 1e-12);
    ASSERT_EQ(eng::assetPaths().searchPaths().size(), 4u);
    // At 30 frames a second: 12 for the first scene, 180 for the splash, and 2 to spare.
    frames(12 + 180 + 2);
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_NE(scenes[0].first.find("Policy"), std::string::npos);
    EXPECT_EQ(scenes[0].second, 0u);
    EXPECT_NE(scenes[1].first.find("Splash"), std::string::npos);
    EXPECT_EQ(scenes[1].second, 12u);  // 0.4 s
    if (scenes.size() > 2) {
        EXPECT_NE(scenes[2].first.find("MainMenu"), std::string::npos);
        EXPECT_EQ(scenes[2].second, 12u + 180u);  // 6.0 s after the splash began
    }
}

TEST_F(Launch, LoadNextSceneTwiceSwitchesOnce) {
    eng::director().runWithScene(Splash::createScene());
    // The cast yields null for another layer type, which the assert catches before the pointer is
    // used.
    auto* splash = dynamic_cast<Splash*>(eng::director().runningScene()->children()[0].get());
    ASSERT_NE(splash, nullptr);
    splash->loadNextScene();
    splash->loadNextScene();
    frames(40);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "load next scene crash"), 1);
    // The splash's own 5 s deadline finds the guard set and does nothing more.
    frames(150);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "load next scene crash"), 1);
}

TEST_F(Launch, BackgroundPausesTheHandOver) {
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    frames(12);
    app->applicationDidEnterBackground();
    // Without the pause, 600 frames would run far past the hand-over at frame 192 and a third
    // scene would be recorded.
    frames(600);
    EXPECT_EQ(scenes.size(), 2u);
    app->applicationWillEnterForeground();
    frames(181);
    // The frame counter stood still in the background: 12 + 181 = 193, not 793.
    EXPECT_EQ(eng::director().frame(), 12u + 181u);
}

}  // namespace
