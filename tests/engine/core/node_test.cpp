// Node tree, transforms and bounding boxes.
#include "engine/core/node.h"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace {

using eng::Rect;
using eng::Vec2;

// Checks the node tree from three sides: lookup and draw order, the conversion of points between
// spaces, and the notifications sent as a subtree joins and leaves a running scene. This helper
// compares points within a thousandth, because rotation goes through trigonometry and rarely lands
// on exact floats. The geometry tests need no engine fixture, while the notification test does,
// since a node runs only inside the fixture's scene.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST(NodeTree, ChildrenByTagAndNameAndDrawOrder) {
    auto root = eng::Node::create();
    auto a = eng::Node::create(), b = eng::Node::create(), c = eng::Node::create();
    root->addChild(a, 2, 417);
    root->addChild(b, -1, "bg");
    root->addChild(c, 2);
    EXPECT_EQ(root->getChildByTag(417), a.get());
    EXPECT_EQ(root->getChildByName("bg"), b.get());
    EXPECT_EQ(root->getChildByTag(5), nullptr);
    // The order is read only after sorting: z -1 comes first, then the two children at z 2 in the
    // order they were added.
    root->sortChildren();
    ASSERT_EQ(root->children().size(), 3u);
    EXPECT_EQ(root->children()[0], b);
    EXPECT_EQ(root->children()[1], a);  // same z: order of arrival
    EXPECT_EQ(root->children()[2], c);
    // The test's own pointer keeps the node alive after removal, so its cleared parent can still
    // be read.
    a->removeFromParent();
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(root->getChildByTag(417), nullptr);
}

TEST(NodeTree, TransformsAndPointConversion) {
    auto parent = eng::Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    auto child = eng::Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);

    // The child's centre (its anchor) sits at its position in the parent.
    expectNear(child->nodeToParentTransform().apply({20, 10}), {10, 10});
    // Clockwise: the child's +x axis points down in the parent.
    expectNear(child->nodeToParentTransform().apply({30, 10}), {10, 0});
    // The anchor of the 40 x 20 child is (20, 10), which lands on (10, 10) in the parent. The
    // parent then doubles it and adds (100, 200), giving (120, 220).
    expectNear(child->convertToWorldSpace({20, 10}), {120, 220});
    expectNear(child->convertToNodeSpace({120, 220}), {20, 10});

    // The turn swaps the sides around the anchor at (10, 10): x runs from 0 to 20 and y from -10
    // to 30.
    Rect box = child->boundingBox();  // 20 wide, 40 high after the quarter turn
    EXPECT_NEAR(box.minX(), 0, 1e-3);
    EXPECT_NEAR(box.minY(), -10, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
}

TEST(NodeTree, BoundingBoxWithAnchorAndPerAxisScale) {
    auto n = eng::Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0, 0});
    n->setPosition(10, 20);
    n->setScale(2, 0.5f);
    // With the anchor at the corner, scaling leaves the origin at (10, 20): 100 x 2 gives 200 and
    // 50 x 0.5 gives 25.
    EXPECT_EQ(n->boundingBox(), Rect(10, 20, 200, 25));
    // Touching edges do not intersect.
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersects(Rect(10, 0, 10, 10)));
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersects(Rect(9.5f, 0, 10, 10)));
}

class RunningState : public test::EngineTest {};

TEST_F(RunningState, NotificationsFollowTheTree) {
    // The base calls pass each notification on to the children, so logging before or after them
    // decides the order seen. Enter and exit are logged before the base call, parent first;
    // completion is logged after it, child first.
    struct Probe : eng::Node {
        std::vector<std::string>* log;
        std::string name;
        void onEnter() override {
            log->push_back(name + ":enter");
            eng::Node::onEnter();
        }
        void onEnterTransitionDidFinish() override {
            eng::Node::onEnterTransitionDidFinish();
            log->push_back(name + ":complete");
        }
        void onExit() override {
            log->push_back(name + ":exit");
            eng::Node::onExit();
        }
    };
    std::vector<std::string> log;
    auto p = std::make_shared<Probe>();
    // The log pointer has no default and the callbacks dereference it, so it is set before the
    // node can enter the scene.
    p->log = &log, p->name = "p";
    auto c = std::make_shared<Probe>();
    c->log = &log, c->name = "c";
    p->addChild(c);
    EXPECT_FALSE(p->isRunning());
    scene->addChild(p);
    EXPECT_TRUE(c->isRunning());
    p->removeFromParent();
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"p:enter", "c:enter", "c:complete", "p:complete",
                                             "p:exit", "c:exit"}));
}

}  // namespace
