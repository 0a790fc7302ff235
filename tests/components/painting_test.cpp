// Painting by rubbing: the 8-bit opacity steps, the number of moves to a threshold,
// the overlap rule and the zone taken from a node's own position.
#include "components/painting.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"

namespace {

TEST(Painting, OpacityIsAnEightBitCounter) {
    auto layer = eng::Node::create();
    layer->setOpacity(255);
    EXPECT_EQ(raiseOpacity(layer.get()), 0);
    EXPECT_EQ(layer->opacity(), 0);
    EXPECT_EQ(lowerOpacity(layer.get()), 255);
    EXPECT_EQ(layer->opacity(), 255);
    layer->setOpacity(0);
    EXPECT_EQ(lowerOpacityToZero(layer.get()), 0);
    EXPECT_EQ(layer->opacity(), 0);
    EXPECT_EQ(raiseOpacity(nullptr), 0);
}

// Moves until a layer raised one step a move reaches 236: from 0 that is 236 moves;
// from 255 the first move wraps to 0 and 236 more follow.
struct RaiseCase {
    uint8_t start;
    int moves;
};
class PaintingRaise : public ::testing::TestWithParam<RaiseCase> {};

TEST_P(PaintingRaise, CrossesTheThresholdAfterTheRightNumberOfMoves) {
    auto layer = eng::Node::create();
    layer->setOpacity(GetParam().start);
    int moves = 0;
    do {
        ++moves;
    } while (raiseOpacity(layer.get()) < 236);
    EXPECT_EQ(moves, GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(Starts, PaintingRaise,
                         ::testing::Values(RaiseCase{0, 236}, RaiseCase{235, 1},
                                           RaiseCase{255, 237}));

TEST(Painting, LoweringToAThresholdCountsEachMoveOnce) {
    auto layer = eng::Node::create();
    layer->setOpacity(255);
    int moves = 0;
    do {
        ++moves;
    } while (lowerOpacity(layer.get()) > 19);
    EXPECT_EQ(moves, 236);
}

TEST(Painting, ToolRubsOnlyWhenItsBoxOverlapsTheZone) {
    auto tool = eng::Node::create();
    tool->setContentSize({20, 20});
    tool->setAnchorPoint({0, 0});
    const eng::Rect zone{100, 100, 50, 50};
    tool->setPosition(80, 80);  // touches the zone's corner only
    EXPECT_FALSE(rubsOver(tool.get(), zone));
    tool->setPosition(81, 81);
    EXPECT_TRUE(rubsOver(tool.get(), zone));
    EXPECT_FALSE(rubsOver(nullptr, zone));
}

TEST(Painting, ZoneStartsAtTheNodesOwnPositionThroughItsOwnTransform) {
    auto parent = eng::Node::create();
    parent->setPosition(100, 100);
    auto node = eng::Node::create();
    node->setPosition(10, 20);
    parent->addChild(node);
    // (10, 20) through the node's own transform: its position counted twice, plus the
    // parent's.
    EXPECT_EQ(zoneFromOwnPosition(node.get(), {30, 40}), eng::Rect(120, 140, 30, 40));
}

}  // namespace
