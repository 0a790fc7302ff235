// Every scene of the picture tour drawn by both backends from the same game state,
// frame for frame: the launch (policy, splash, main menu) and each scene of the
// scene table, at moments while things move in and at the tour's own moment. The
// canvases, and the frames stretched to a phone's window, must be alike within the
// tolerance of frame_diff.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/particle_system.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "host/tour.h"
#include "shell/app_delegate.h"
#include "tests/support/frame_diff.h"
#include "tests/support/render_test_util.h"
#include "tests/support/activity_fixture.h"

namespace {

constexpr int kWindowW = 720;  // pixels: a phone's window, stretched from the canvas
constexpr int kWindowH = 1280;
// Game seconds after a scene starts at which both backends draw it: while its
// pieces slide in, once settled, and when the tour takes its picture.
const std::vector<double> kMoments = {0.5, 2.0, host::Tour::kTileSeconds, 9.0};
// The launch's moments: the policy, the splash, the main menu with its dialog.
const std::vector<double> kLaunchMoments = {0.2, 3.0, 6.2, 8.0, 10.5};

class TourScenes : public test::ActivityTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        eng::director().setWindowSize(kWindowW, kWindowH);
        srand48(7);
        eng::ParticleSystem::restartSeeds();
        software = eng::Renderer::createHeadless(kWindowW, kWindowH);
        gles = eng::Renderer::createHeadless(kWindowW, kWindowH, eng::RenderBackend::Gles);
        ASSERT_EQ(gles->backend(), eng::RenderBackend::Gles) << "no GLES context";
    }
    void TearDown() override {
        software.reset();
        gles.reset();
        ActivityTest::TearDown();
    }

    // Steps to each moment and compares the two frames there.
    void compareAt(const std::string& what, const std::vector<double>& moments) {
        double now = 0;
        for (double at : moments) {
            waitSeconds(at - now);
            now = at;
            SCOPED_TRACE(what + " at " + std::to_string(at) + " s");
            software->renderScene();
            gles->renderScene();
            const size_t n =
                static_cast<size_t>(software->canvasWidth()) * software->canvasHeight();
            const auto canvas = test::diffFrames(software->canvasPixels(), gles->canvasPixels(), n);
            EXPECT_TRUE(canvas.withinTolerance()) << "canvas: " << canvas;
            const auto window =
                test::diffFrames(software->stretchToWindow(), gles->stretchToWindow());
            EXPECT_TRUE(window.withinTolerance()) << "window: " << window;
            ASSERT_EQ(gles->backend(), eng::RenderBackend::Gles) << "the GPU failed";
        }
    }

    std::unique_ptr<eng::Renderer> software, gles;
};

TEST_P(TourScenes, AreDrawnAlikeByBothBackends) {
    startScene<eng::Node>(GetParam());
    compareAt(GetParam(), kMoments);
}

INSTANTIATE_TEST_SUITE_P(SceneTable, TourScenes,
                         ::testing::Values("MainMenu", "GamePlaySceneStory",
                                           "GamePlaySceneSelection", "GamePlayScenePacking",
                                           "GamePlaySceneAirport", "GamePlaySceneCleaning",
                                           "GamePlaySceneFacespa", "GamePlaySceneHairspa",
                                           "GamePlaySceneMakeup", "GamePlaySceneDressupGirl",
                                           "GamePlaySceneBoySpa", "GamePlaySceneDressupBoy",
                                           "GamePlaySceneEating", "GamePlaySceneSnapShot"));

class TourLaunch : public TourScenes {};

TEST_F(TourLaunch, PolicySplashAndMainMenuAreDrawnAlikeByBothBackends) {
    eng::director().reset();
    eng::director().setWindowSize(kWindowW, kWindowH);
    auto app = nativeApplicationInit();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    compareAt("the launch", kLaunchMoments);
}

// A capture read back from each backend, as the PNG a photo or a screenshot is:
// at the phone's size and at sizes that squeeze the canvas unevenly.
TEST_F(TourScenes, CapturesOfBothBackendsAreAlike) {
    startScene<eng::Node>("GamePlaySceneFacespa");
    waitSeconds(host::Tour::kTileSeconds);
    const struct { int w, h; } sizes[] = {{kWindowW, kWindowH}, {480, 400}, {1080, 1920}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        eng::director().setWindowSize(size.w, size.h);
        // Both of the same game frame: each renderer serves the capture asked just before.
        std::string paths[2];
        eng::Renderer* renderers[2] = {software.get(), gles.get()};
        for (int i = 0; i < 2; ++i) {
            renderers[i]->setWindowSize(size.w, size.h);
            eng::captureScreen(std::string("shot") + std::to_string(i) + ".png",
                               [&paths, i](bool ok, const std::string& full) {
                                   if (ok) paths[i] = full;
                               });
            renderers[i]->drawFrame();
        }
        frames(1);
        std::vector<uint32_t> shots[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_FALSE(paths[i].empty()) << "no capture written";
            test::Png png(paths[i]);
            ASSERT_EQ(png.width(), size.w);
            ASSERT_EQ(png.height(), size.h);
            for (int y = 0; y < size.h; ++y) {
                for (int x = 0; x < size.w; ++x) {
                    const test::Rgb c = png.at(x, y);
                    shots[i].push_back(0xff000000u | static_cast<uint32_t>(c.r) << 16 |
                                       static_cast<uint32_t>(c.g) << 8 |
                                       static_cast<uint32_t>(c.b));
                }
            }
        }
        const auto diff = test::diffFrames(shots[0], shots[1]);
        EXPECT_TRUE(diff.withinTolerance()) << diff;
    }
}

}  // namespace
