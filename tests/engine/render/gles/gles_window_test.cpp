// The GLES backend on a real window (a private X server, SDL's GL context through
// EGL): what the window shows, read back from its back buffer, is the software
// frame within the tolerance of frame_diff.h; when the window's context is lost, the
// window shows the software frame from the next frame on, never black.
#include <EGL/egl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "tests/support/xvfb.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/frame_diff.h"
#include "tests/support/render_test_util.h"
#include "tests/support/engine_fixture.h"

// SDL's video, once started here, stays up to the end of the program: shutting it down
// unloads the GL driver, whose few allocations left then (as after any X11 window with
// GL) cannot even be named for LeakSanitizer. What stays is SDL's D-Bus helper's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

constexpr int kW = 360;  // window pixels
constexpr int kH = 400;

class GlesWindow : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
        eng::clearCaptures();
        eng::application().setWritableDirectory(dir.path());
        eng::director().setWindowSize(kW, kH);
        if (xvfb.display().empty()) GTEST_SKIP() << "no Xvfb";  // install-deps.sh installs it
        setenv("DISPLAY", xvfb.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("gles test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_TRUE(window) << SDL_GetError();

        auto big = eng::Sprite::create("render/big.png");
        big->setPosition(320, 480);
        big->setRotation(30);
        big->setColor({255, 0, 0});
        scene->addChild(big);
        auto small = eng::Sprite::create("render/sprite.png");
        small->setPosition(160, 700);
        small->setOpacity(160);
        scene->addChild(small);
    }
    void TearDown() override {
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
        unsetenv("SDL_VIDEODRIVER");
        eng::clearCaptures();
        test::EngineTest::TearDown();
    }

    // What the window shows at the next frame, from a screenshot of it.
    std::vector<uint32_t> shown(const std::string& name) {
        std::string path;
        eng::captureShown(name, [&path](bool ok, const std::string& full) {
            if (ok) path = full;
        });
        renderer->drawFrame();
        frames(1);
        std::vector<uint32_t> px;
        test::Png png(path);
        EXPECT_EQ(png.width(), kW);
        EXPECT_EQ(png.height(), kH);
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                const test::Rgb c = png.at(x, y);
                px.push_back(0xff000000u | static_cast<uint32_t>(c.r) << 16 |
                             static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b));
            }
        }
        return px;
    }

    e2e::Xvfb xvfb;
    platform_test::ScratchDir dir;
    SDL_Window* window = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
};

TEST_F(GlesWindow, ShowsTheSoftwareFrameAndAfterALostContextSoftwareDrawsIt) {
    renderer = eng::Renderer::createForWindow(window, eng::RenderBackend::Gles);
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->backend(), eng::RenderBackend::Gles);
    EXPECT_EQ(renderer->windowWidth(), kW);
    auto software = eng::Renderer::createHeadless(kW, kH);
    software->renderScene();
    const std::vector<uint32_t> expected = software->stretchToWindow();

    const auto onGpu = test::diffFrames(expected, shown("gpu.png"));
    EXPECT_TRUE(onGpu.withinTolerance()) << onGpu;

    // The window's context destroyed under the renderer.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    ASSERT_NE(context, EGL_NO_CONTEXT) << "SDL's context is not an EGL one";
    std::string logs;
    std::vector<uint32_t> after;
    {
        platform_test::TraceRecorder trace;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        after = shown("software.png");
        logs = trace.logText();
    }
    EXPECT_EQ(renderer->backend(), eng::RenderBackend::Software);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), '\n'), 1) << logs;
    EXPECT_EQ(logs.rfind("renderer: GLES: the window's GLES context is lost", 0), 0u) << logs;
    EXPECT_EQ(after, expected);
}

}  // namespace
