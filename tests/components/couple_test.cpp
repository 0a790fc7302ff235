// The couple's assembly on a scene of the placeholder pack that shows both: the chains
// reach their bodies, heads and pupils, and a scene without one of them adds nothing.
#include "components/couple.h"

#include <gtest/gtest.h>

#include "components/eye_followers.h"
#include "engine/core/node.h"
#include "engine/scenefile/timeline.h"
#include "shell/scene_kit.h"
#include "tests/support/game_fixture.h"

namespace {

// Loads a scene that holds both characters and hands their nodes to the couple helpers, which look
// up bodies and heads, register pupils with an EyeFollowers and start timelines. The tests check
// what those lookups return, for real nodes and for null ones.
class CoupleTest : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use both
        // characters unchecked.
        root = loadSceneRoot("airport.csb");
        ASSERT_NE(root, nullptr);
        girl = root->getChildByName("girl");
        boy = root->getChildByName("boy");
        ASSERT_NE(girl, nullptr);
        ASSERT_NE(boy, nullptr);
    }
    // Owns the tree; the two plain pointers below are valid only as long as it lives.
    std::shared_ptr<eng::Node> root;
    eng::Node* girl = nullptr;
    eng::Node* boy = nullptr;
};

TEST_F(CoupleTest, TheChainsReachBodyHeadAndEyes) {
    ASSERT_NE(couple::girlBody(girl), nullptr);
    ASSERT_NE(couple::girlHead(girl), nullptr);
    EXPECT_EQ(couple::girlHead(girl)->parent(), couple::girlBody(girl));
    ASSERT_NE(couple::boyBody(boy), nullptr);
    ASSERT_NE(couple::boyHead(boy), nullptr);

    EyeFollowers eyes;
    // The order sets the indices: her pupil becomes 0, his become 1 and 2.
    couple::addGirlEyes(eyes, girl);
    couple::addBoyEyes(eyes, boy);
    ASSERT_EQ(eyes.size(), 3) << "her one pupil, his two";
    EXPECT_NE(eyes.eye(1), eyes.eye(2));
    EXPECT_EQ(eyes.eye(1)->parent(), eyes.eye(2)->parent()) << "both in his eye holder";
    // Nothing has moved the pupil yet, so its rest is where it stands now.
    EXPECT_EQ(eyes.restOf(0), eyes.eye(0)->position());
}

TEST_F(CoupleTest, NoCharacterNoEyesNoBody) {
    // A missing character is passed as null: no eye is added, and lookups return null.
    EyeFollowers eyes;
    couple::addGirlEyes(eyes, nullptr);
    couple::addBoyEyes(eyes, nullptr);
    EXPECT_EQ(eyes.size(), 0);
    EXPECT_EQ(couple::girlBody(nullptr), nullptr);
    EXPECT_EQ(couple::boyHead(nullptr), nullptr);
    EXPECT_EQ(couple::runGirlTimeline(nullptr), nullptr);
}

TEST_F(CoupleTest, EachBreathesByItsOwnFile) {
    auto girlTimeline = couple::runGirlTimeline(girl);
    auto boyTimeline = couple::runBoyTimeline(boy);
    ASSERT_NE(girlTimeline, nullptr);
    ASSERT_NE(boyTimeline, nullptr);
    EXPECT_TRUE(girlTimeline->hasAnimation("breathing1"));
    EXPECT_TRUE(boyTimeline->hasAnimation("breathing"));
}

}  // namespace
