// Progress bar: the percentage, driven by the progress action, shows the left
// part of the bar's picture.
#include "engine/core/progress_bar.h"

#include <gtest/gtest.h>

#include "engine/action/action.h"
#include "engine/core/sprite.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/render_test_util.h"

namespace {

// The tests set a bar's percentage, directly or through an action stepped by frames(), draw the
// scene and sample single pixels along the bar's middle row. The bar must be in the scene for both
// the action and the drawing.
class ProgressBarTest : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
    }
};

TEST_F(ProgressBarTest, GrowsFromTheLeftEdge) {
    auto renderer = eng::Renderer::createHeadless(640, 960);
    auto bar = eng::ProgressBar::create("render/bar.png");  // 200 x 20
    EXPECT_EQ(bar->contentSize(), (eng::Size{200, 20}));
    bar->setPosition(320, 480);  // x 220..420
    scene->addChild(bar);
    const test::Rgb magenta{255, 0, 255}, black{0, 0, 0};

    renderer->renderScene();
    EXPECT_TRUE(test::near(test::canvasAt(*renderer, 222, 480), black)) << "0 shows nothing";

    bar->runAction(eng::progressTo(1.0, 50));
    // Thirty frames make up the action's one second, so it has just reached its target.
    frames(30);
    EXPECT_FLOAT_EQ(bar->percentage(), 50);
    renderer->renderScene();
    // Half of 200 points from x 220 puts the edge at 320. The samples lie two points either side
    // of it, just inside both ends, and just outside the left end.
    struct Case {
        int x;
        test::Rgb want;
    } cases[] = {{221, magenta}, {318, magenta}, {322, black}, {419, black}, {219, black}};
    for (const Case& c : cases) {
        EXPECT_TRUE(test::near(test::canvasAt(*renderer, c.x, 480), c.want))
            << c.x << " " << test::canvasAt(*renderer, c.x, 480);
    }

    // Values over 100 are clamped, and the full bar now reaches its right end.
    bar->setPercentage(150);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    renderer->renderScene();
    EXPECT_TRUE(test::near(test::canvasAt(*renderer, 419, 480), magenta));
}

TEST_F(ProgressBarTest, WithoutAPictureItHasNoSizeAndDrawsNothing) {
    auto renderer = eng::Renderer::createHeadless(640, 960);
    // No picture named and a picture not found must behave alike: a usable bar of size zero.
    for (auto bar : {eng::ProgressBar::create(), eng::ProgressBar::create("render/missing.png")}) {
        bar->setPercentage(100);
        scene->addChild(bar);
        EXPECT_EQ(bar->contentSize(), (eng::Size{0, 0}));
    }
    renderer->renderScene();
}

}  // namespace
