// Every game scene drawn through each build of the pixel kernels this processor
// runs (SSE2 and AVX2 on x86-64, NEON on arm64 and on 32-bit ARM that has it) gives
// the scalar build's pixels exactly: the canvas and its stretch to a phone-size window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/render/pixel_kernels.h"
#include "engine/render/renderer.h"
#include "shell/scene_registry.h"
#include "tests/support/activity_fixture.h"

namespace {

class KernelPathsTest : public test::ActivityTest {
  protected:
    void TearDown() override {
        eng::useBestKernelPath();
        test::ActivityTest::TearDown();
    }

    std::vector<uint32_t> frame(eng::Renderer& renderer) {
        renderer.clearCaches();
        renderer.renderScene();
        const uint32_t* canvas = renderer.canvasPixels();
        std::vector<uint32_t> px(canvas, canvas + 640 * 960);
        const auto& window = renderer.stretchToWindow();
        px.insert(px.end(), window.begin(), window.end());
        return px;
    }
};

TEST_F(KernelPathsTest, EveryGameSceneIsTheSameOnEveryBuild) {
    auto renderer = eng::Renderer::createHeadless(720, 1280);
    int drawn = 0;
    for (const SceneRow& row : sceneRows()) {
        if (!row.factory) continue;
        SCOPED_TRACE(row.scene);
        startScene<eng::Node>(row.scene);
        waitSeconds(3);  // past the entrances, with pictures turned and faded
        ASSERT_TRUE(eng::useKernelPath(eng::KernelPath::Scalar));
        const auto scalar = frame(*renderer);
        for (eng::KernelPath path : eng::availableKernelPaths()) {
            ASSERT_TRUE(eng::useKernelPath(path));
            EXPECT_TRUE(frame(*renderer) == scalar) << eng::kernelPathName(path);
        }
        ++drawn;
    }
    RecordProperty("scenes", drawn);
    EXPECT_GT(drawn, 3);
}

}  // namespace
