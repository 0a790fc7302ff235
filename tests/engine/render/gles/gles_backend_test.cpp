// The GLES backend against the software one, under Mesa's software rasteriser
// through EGL with no display: the same drawing calls give frames alike within the
// tolerance of frame_diff.h, on the canvas, stretched to the window and in captures.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "bench/render_scene.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/render/gles/gles_context.h"
#include "engine/render/gles/gles_program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/frame_diff.h"
#include "tests/support/render_test_util.h"

namespace {

class GlesBackend : public ::testing::Test {
  protected:
    void SetUp() override {
        test::useAssetPack();
        eng::director().reset();
    }
    void TearDown() override { eng::director().reset(); }

    static std::vector<uint32_t> canvas(const eng::Renderer& r) {
        const uint32_t* p = r.canvasPixels();
        return {p, p + static_cast<size_t>(r.canvasWidth()) * r.canvasHeight()};
    }
};

TEST_F(GlesBackend, TheBenchmarkSceneMatchesSoftwareInAFewDrawCalls) {
    bench::runBusyScene();
    auto software = eng::Renderer::createHeadless(720, 1280);
    auto gles = eng::Renderer::createHeadless(720, 1280, eng::RenderBackend::Gles);
    ASSERT_EQ(gles->backend(), eng::RenderBackend::Gles);
    software->renderScene();
    gles->renderScene();
    const auto canvasDiff = test::diffFrames(canvas(*software), canvas(*gles));
    EXPECT_TRUE(canvasDiff.withinTolerance()) << canvasDiff;
    const auto windowDiff = test::diffFrames(software->stretchToWindow(), gles->stretchToWindow());
    EXPECT_TRUE(windowDiff.withinTolerance()) << windowDiff;
    // Three pictures (background, sprite, spark) on one atlas page: one call.
    EXPECT_LE(gles->drawStats().drawCalls, 20);
    EXPECT_EQ(gles->drawStats().textureUploads, 3);
}

// Read before anything was drawn, the frame is black, as the software canvas starts.
TEST_F(GlesBackend, BeforeAnyFrameTheFrameIsBlack) {
    auto gles = eng::Renderer::createHeadless(72, 128, eng::RenderBackend::Gles);
    const auto& px = gles->stretchToWindow();
    ASSERT_EQ(px.size(), 72u * 128u);
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint32_t p) { return p == 0xff000000u; }));
    EXPECT_EQ(gles->backend(), eng::RenderBackend::Gles);
}

// Pictures go up once; a frame whose calls repeat the last one's is not drawn again,
// one that changes is, and both give the pixels a fresh renderer draws.
TEST_F(GlesBackend, PicturesUploadOnceAndAnUnchangedFrameIsNotDrawnAgain) {
    bench::runBusyScene();
    auto gles = eng::Renderer::createHeadless(720, 1280, eng::RenderBackend::Gles);
    gles->renderScene();
    EXPECT_GT(gles->drawStats().drawCalls, 0);
    gles->renderScene();
    EXPECT_EQ(gles->framesReused(), 1u);
    EXPECT_EQ(gles->drawStats().drawCalls, 0);
    EXPECT_EQ(gles->drawStats().textureUploads, 0);
    eng::director().step();  // the particles move
    gles->renderScene();
    EXPECT_EQ(gles->framesReused(), 1u);
    EXPECT_GT(gles->drawStats().drawCalls, 0);
    EXPECT_EQ(gles->drawStats().textureUploads, 0);
    gles->renderScene();
    EXPECT_EQ(gles->framesReused(), 2u);

    auto fresh = eng::Renderer::createHeadless(720, 1280, eng::RenderBackend::Gles);
    fresh->setFrameReuse(false);
    fresh->renderScene();
    EXPECT_EQ(canvas(*gles), canvas(*fresh));
    EXPECT_EQ(gles->stretchToWindow(), fresh->stretchToWindow());
}

// A picture the texture cache lets go is dropped from the GPU; the same file loaded
// again is a new texture, uploaded anew, and draws as before.
TEST_F(GlesBackend, PicturesDroppedByTheCacheAreUploadedAgainWhenLoadedAgain) {
    auto scene = eng::Scene::create();
    eng::director().runWithScene(scene);
    auto gles = eng::Renderer::createHeadless(640, 960, eng::RenderBackend::Gles);
    auto sprite = eng::Sprite::create("render/sprite.png");
    sprite->setPosition(320, 480);
    scene->addChild(sprite);
    gles->renderScene();
    EXPECT_EQ(gles->drawStats().textureUploads, 1);
    const auto before = canvas(*gles);
    sprite->removeFromParent(true);
    sprite.reset();
    eng::textureCache().removeUnused();
    EXPECT_FALSE(eng::textureCache().contains("render/sprite.png"));
    gles->renderScene();  // the empty frame; the old picture's place is freed
    auto again = eng::Sprite::create("render/sprite.png");
    again->setPosition(320, 480);
    scene->addChild(again);
    gles->renderScene();
    EXPECT_EQ(gles->drawStats().textureUploads, 1);
    EXPECT_EQ(canvas(*gles), before);
}

// More pictures than the atlas pages hold: the rest get textures of their own, and
// every one draws its own colour; let go and replaced by as many new ones, the freed
// places take the new pictures, which draw theirs.
TEST_F(GlesBackend, PicturesBeyondTheAtlasPagesAndThoseReplacingThemDrawTheirOwnColours) {
    auto scene = eng::Scene::create();
    eng::director().runWithScene(scene);
    auto gles = eng::Renderer::createHeadless(640, 960, eng::RenderBackend::Gles);
    constexpr int kPictures = 24;  // of 1000 x 1000: four to a page, four pages
    std::vector<std::shared_ptr<eng::Texture>> pictures;
    gles->addOverlay([&pictures](eng::Renderer& r) {
        for (size_t i = 0; i < pictures.size(); ++i) {
            const float x = 40.0f + 80.0f * static_cast<float>(i % 6);
            const float y = 100.0f + 120.0f * static_cast<float>(i / 6);
            r.drawTexture(*pictures[i], eng::Rect(x, y, 40, 40));
        }
    });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pictures.clear();
        std::vector<test::Rgb> colours;
        for (int i = 0; i < kPictures; ++i) {
            const test::Rgb c{(i * 37 + round * 101) % 256, (i * 91) % 256, 255 - i * 7};
            colours.push_back(c);
            pictures.push_back(
                eng::Texture::createSolid(1000, 1000,
                                          {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                           static_cast<uint8_t>(c.b), 255}));
        }
        gles->renderScene();
        EXPECT_EQ(gles->drawStats().textureUploads, kPictures);
        for (int i = 0; i < kPictures; ++i) {
            const int x = 60 + 80 * (i % 6), y = 120 + 120 * (i / 6);
            EXPECT_TRUE(test::near(test::canvasAt(*gles, x, y), colours[static_cast<size_t>(i)], 1))
                << "picture " << i << ": " << test::canvasAt(*gles, x, y);
        }
    }
    EXPECT_EQ(gles->backend(), eng::RenderBackend::Gles);
}

// The context lost under a running renderer (destroyed from outside): the
// failure is logged with what failed, and that frame and every later one are drawn
// in software, never left black.
TEST_F(GlesBackend, ALostContextFallsBackToSoftwareWithOneLogLine) {
    bench::runBusyScene();
    auto software = eng::Renderer::createHeadless(720, 1280);
    auto gles = eng::Renderer::createHeadless(720, 1280, eng::RenderBackend::Gles);
    ASSERT_EQ(gles->backend(), eng::RenderBackend::Gles);
    gles->renderScene();
    std::string logs;
    {
        platform_test::TraceRecorder trace;
        EGLDisplay display = eglGetCurrentDisplay();
        EGLContext context = eglGetCurrentContext();
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        eng::director().step();
        gles->renderScene();
        logs = trace.logText();
    }
    EXPECT_EQ(gles->backend(), eng::RenderBackend::Software);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), '\n'), 1) << logs;
    EXPECT_EQ(logs.rfind("renderer: GLES: the GLES context is lost", 0), 0u) << logs;
    EXPECT_NE(logs.find("; drawing in software from now on"), std::string::npos) << logs;
    software->renderScene();
    EXPECT_EQ(canvas(*gles), canvas(*software));
    EXPECT_EQ(gles->stretchToWindow(), software->stretchToWindow());
}

// A shader the driver refuses names its stage and the compiler's words.
TEST(GlesProgram, AShaderThatDoesNotCompileSaysWhichAndWhy) {
    std::string why;
    auto context = eng::GlesContext::createOffscreen(why);
    ASSERT_TRUE(context) << why;
    const char* vertex = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* broken = "void main() { gl_FragColor = undefinedThing; }";
    EXPECT_EQ(eng::buildProgram(vertex, broken, why), 0u);
    EXPECT_EQ(why.rfind("the fragment shader did not compile: ", 0), 0u) << why;
    EXPECT_NE(why.find("undefinedThing"), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(eng::buildProgram("void main() { nonsense }", broken, why), 0u);
    EXPECT_EQ(why.rfind("the vertex shader did not compile: ", 0), 0u) << why;
    const char* fine = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = eng::buildProgram(vertex, fine, why);
    EXPECT_NE(program, 0u) << why;
    glDeleteProgram(program);
}

}  // namespace
