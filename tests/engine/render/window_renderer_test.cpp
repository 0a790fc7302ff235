// The window renderer draws the same frame into a real SDL window (the dummy
// video driver here) and serves captures at the window's size.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/render_test_util.h"

namespace {

// Gives a test a hidden 360 by 400 SDL window on top of the engine fixture, and skips the test
// when SDL video or the window is unavailable. The test creates the renderer itself, and teardown
// releases it before the window it draws into.
class WindowRendererTest : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
        eng::clearCaptures();
        // The last argument 0 leaves a driver already set in the environment in place.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        }
        window = SDL_CreateWindow("render test", 0, 0, 360, 400, SDL_WINDOW_HIDDEN);
        if (!window) GTEST_SKIP() << "no window: " << SDL_GetError();
    }
    void TearDown() override {
        renderer.reset();
        // Teardown also runs after a skipped set-up, so the window may still be null here.
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        eng::clearCaptures();
        test::EngineTest::TearDown();
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
    platform_test::ScratchDir dir;
};

TEST_F(WindowRendererTest, DrawsEveryFrameAndCapturesAtTheWindowSize) {
    renderer = eng::Renderer::createForWindow(window);
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer->isHeadless());
    EXPECT_EQ(renderer->windowWidth(), 360);
    EXPECT_EQ(renderer->windowHeight(), 400);
    auto big = eng::Sprite::create("render/big.png");
    // The pixel check at the end counts from the window's centre, (180, 200), as this point's
    // place, and samples (120, 240).
    big->setPosition(320, 480);
    big->setRotation(30);
    // The tint multiplies each channel: #3366cc keeps its red 0x33, while green and blue become 0.
    big->setColor({255, 0, 0});
    scene->addChild(big);
    renderer->drawFrame();
    EXPECT_EQ(renderer->framesDrawn(), 1u) << "a window frame is always drawn";

    eng::application().setWritableDirectory(dir.path());
    bool done = false, ok = false;
    // The callback writes to locals by reference, so it has to run before the test returns.
    eng::captureScreen("window.png", [&](bool success, const std::string&) {
        done = true;
        ok = success;
    });
    frames(1);
    renderer->drawFrame();
    frames(1);
    ASSERT_TRUE(done);
    ASSERT_TRUE(ok);
    test::Png png(dir / "window.png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 360);
    EXPECT_EQ(png.height(), 400);
    // The picture's colour (#3366cc) through the red tint, left of the centre label.
    EXPECT_TRUE(test::near(png.at(180 - 60, 200 + 40), {0x33, 0, 0}, 4)) << png.at(120, 240);
}

}  // namespace
