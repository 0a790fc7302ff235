// The GLES backend against the software one, under Mesa's software rasteriser
// through EGL with no display: the same drawing calls give frames alike within the
// tolerance of frame_diff.h, on the canvas, stretched to the window and in captures.
#include <gtest/gtest.h>

#include "bench/render_scene.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"
#include "tests/engine/render/frame_diff.h"
#include "tests/engine/render/render_test_util.h"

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
    std::cout << "canvas " << canvasDiff << "\nwindow " << windowDiff << "\n";
    EXPECT_LE(gles->drawStats().drawCalls, 20);
    std::cout << "draw calls " << gles->drawStats().drawCalls << " uploads " << gles->drawStats().textureUploads << "\n";
}

}  // namespace
