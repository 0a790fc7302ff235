// Eyes found through tag chains follow the finger whether the touch gate is open or
// not, and go back to rest at once.
#include "components/eye_followers.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "tests/components/probe_layer.h"
#include "tests/support/game_fixture.h"

namespace {

// Builds a character at (200, 300) with nodes tagged 340 and 552 nested inside it and two eyes,
// 504 and 505, below those. EyeFollowers finds each eye by walking a chain of tags and notes its
// rest position; follow then shifts the eyes towards the finger and rest puts them back. The eyes
// have to be added while they stand at rest. The scene owns the nodes, and the fixture's character
// pointer only borrows.
class Eyes : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = test::ProbeLayer::create();
        scene->addChild(layer);
        auto c = eng::Node::create();
        character = c.get();
        character->setPosition(200, 300);
        layer->addChild(c);
        eng::Node* at = character;
        // Each link becomes the parent of the next, so the eyes end up two levels below the
        // character.
        for (int tag : {340, 552}) {
            auto link = eng::Node::create();
            link->setTag(tag);
            eng::Node* next = link.get();
            at->addChild(link);
            at = next;
        }
        for (int tag : {504, 505}) {
            auto eye = eng::Node::create();
            eye->setTag(tag);
            eye->setPosition(tag == 504 ? -20 : 20, 100);
            at->addChild(eye);
        }
    }
    std::shared_ptr<test::ProbeLayer> layer;
    eng::Node* character = nullptr;
};

TEST_F(Eyes, FollowTheFingerWithTheTouchGateClosedAndRestAtOnce) {
    EyeFollowers eyes;
    EXPECT_TRUE(eyes.add(character, {340, 552, 504}));
    EXPECT_TRUE(eyes.add(character, {340, 552, 505}));
    // A chain that breaks on the way is refused and adds nothing, so the size stays at 2.
    EXPECT_FALSE(eyes.add(character, {340, 999, 504}));
    ASSERT_EQ(eyes.size(), 2);
    EXPECT_EQ(eyes.restOf(0), eng::Vec2(-20, 100));

    layer->disableTouch();
    ASSERT_FALSE(layer->isTouchEnabled());
    eyes.follow(*layer, {600, 900});
    // The left eye's own position through its own transform: (-20,100)*2 + (200,300).
    const eng::Vec2 e{160, 500};
    // The shift is 5 times the finger's share of the way to the far edge: 5 * 440 / 480 = 4.58
    // across and 5 * 400 / 460 = 4.35 up.
    EXPECT_NEAR(eyes.eye(0)->positionX(), -20 + 5 * (600 - e.x) / (640 - e.x), 1e-4);
    EXPECT_NEAR(eyes.eye(0)->positionY(), 100 + 5 * (900 - e.y) / (960 - e.y), 1e-4);
    EXPECT_NE(eyes.eye(1)->position(), eng::Vec2(20, 100));

    // No frame runs before the checks, so the eyes must jump back rather than glide.
    eyes.rest();
    EXPECT_EQ(eyes.eye(0)->position(), eng::Vec2(-20, 100));
    EXPECT_EQ(eyes.eye(1)->position(), eng::Vec2(20, 100));
}

}  // namespace
