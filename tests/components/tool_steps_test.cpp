// Tool steps: binding by name with homes as loaded, the pick and the release that
// glides home and bobs, parking off the edges, all to the frame.
#include "components/tool_steps.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "tests/components/probe_layer.h"
#include "tests/support/game_fixture.h"

namespace {

// Two named tools, btn0 at (100, 300) and btn1 at (300, 300), bound as three so that every test
// also runs with a missing one. Times are counted in frames of 1/30 s, so 15 frames are half a
// second.
class Tools : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = test::ProbeLayer::create();
        scene->addChild(layer);
        auto r = eng::Node::create();
        // The bare pointer stays valid after SetUp because the layer shares ownership of the node.
        root = r.get();
        layer->addChild(r);
        for (int i = 0; i < 2; ++i) {
            auto tool = eng::Node::create();
            tool->setName("btn" + std::to_string(i));
            tool->setContentSize({60, 40});
            tool->setPosition(100 + 200 * i, 300);
            root->addChild(tool);
        }
        tools.bind(*layer, root, 3);  // btn2 is missing
    }
    std::shared_ptr<test::ProbeLayer> layer;
    eng::Node* root = nullptr;
    ToolSteps tools;
};

TEST_F(Tools, BindsByNameWithHomesAsLoadedAndStandsInForAMissingOne) {
    ASSERT_EQ(tools.count(), 3);
    EXPECT_EQ(tools.node(0), root->getChildByName("btn0"));
    EXPECT_EQ(tools.home(1), eng::Vec2(300, 300));
    ASSERT_NE(tools.node(2), nullptr);
    EXPECT_EQ(tools.node(2)->parent(), root);
    EXPECT_EQ(tools.step(), 0);
    EXPECT_EQ(tools.advance(), 1);
    EXPECT_TRUE(tools.hits(0, {100, 300}));
    // (300, 300) is the place of btn1, so a hit depends on the tool asked about.
    EXPECT_FALSE(tools.hits(0, {300, 300}));
}

TEST_F(Tools, PickStopsTheBobPlaysTheButtonSoundAndHolds) {
    tools.bob(0, 0.5f);
    // Lets the bob get going, so that the zero actions checked below show that pick stopped it.
    frames(3);
    tools.pick(0, 10);
    EXPECT_TRUE(tools.isHeld(0));
    EXPECT_EQ(tools.node(0)->localZOrder(), 10);
    EXPECT_EQ(tools.node(0)->numberOfRunningActions(), 0u);
    ASSERT_EQ(effectsPlayed().size(), 1u);
    EXPECT_EQ(effectsPlayed()[0], "selection.mp3");
}

TEST_F(Tools, ReleaseGlidesHomeInHalfASecondAndBobsFromTheNextFrame) {
    tools.pick(0, 10);
    tools.node(0)->setPosition(500, 700);
    tools.release(0, {.shake = true});
    EXPECT_EQ(tools.tool(0).state, ToolState::Resting);
    EXPECT_EQ(tools.node(0)->position(), eng::Vec2(500, 700));  // starts at the next update
    frames(1);
    EXPECT_NE(tools.node(0)->position(), eng::Vec2(500, 700));
    // Together 24 frames. The bob runs alongside the glide: 12 frames up and 12 down, so at frame
    // 24 the tool is back at its home height, and the glide ended at frame 15. The peak follows at
    // frame 36 and home again at frame 48.
    frames(23);  // 0.8 s: the glide is over and one bob cycle done
    EXPECT_NEAR(tools.node(0)->positionX(), 100, 1e-3);
    EXPECT_NEAR(tools.node(0)->positionY(), 300, 1e-3);
    frames(12);  // 0.4 s up
    EXPECT_NEAR(tools.node(0)->positionY(), 300 + ToolSteps::kBobHeight, 1e-3);
    frames(12);
    EXPECT_NEAR(tools.node(0)->positionY(), 300, 1e-3);
}

TEST_F(Tools, GlideHomeWithoutStoppingKeepsTheBob) {
    tools.bob(1, 0.5f);
    // The false keeps the running actions. Only x is checked after the glide, since the bob goes
    // on moving y.
    tools.glideHome(1, false);
    frames(15);  // both end their first half second together
    EXPECT_NEAR(tools.node(1)->positionX(), 300, 1e-3);
    EXPECT_EQ(tools.node(1)->numberOfRunningActions(), 1u);  // the endless bob
    // Without the false, the glide first stops what is running, so the endless bob is gone and one
    // action remains.
    tools.glideHome(1);
    frames(1);
    EXPECT_EQ(tools.node(1)->numberOfRunningActions(), 1u);  // only the glide
}

TEST_F(Tools, ZeroTimeParksAtOnceAndTimedSlidesEndOutsideAtTheirTime) {
    tools.slideOffLeft(0);
    // With no time given the tool is moved at once, before any frame runs. It keeps its y and ends
    // at x -110; on the right the place is 750, which is 110 beyond the 640 wide design.
    EXPECT_EQ(tools.node(0)->position(), eng::Vec2(-110, 300));
    tools.slideOffRight(1);
    EXPECT_EQ(tools.node(1)->position(), eng::Vec2(750, 300));
    tools.glideHome(0);
    tools.glideHome(1);
    frames(15);
    EXPECT_EQ(tools.node(0)->position(), tools.home(0));
    tools.slideOffBottom(0, 0.5f);
    tools.slideOffRight(1, 0.5f);
    // One frame short of the half second the tool must still be on its way; the fifteenth frame
    // puts it exactly at the end. Sliding off the bottom keeps x and changes only y.
    frames(14);
    EXPECT_GT(tools.node(0)->positionY(), -90);
    frames(1);
    EXPECT_EQ(tools.node(0)->position(), eng::Vec2(100, -90));
    EXPECT_EQ(tools.node(1)->position(), eng::Vec2(750, 300));
}

}  // namespace
