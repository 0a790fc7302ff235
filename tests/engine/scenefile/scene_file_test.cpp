// Scene-file loading: node kinds and the values, names, tags and action tags they
// keep; fresh trees from one parse; missing, malformed and self-embedding files.
#include "engine/scenefile/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/button_widget.h"
#include "engine/core/label.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/scenefile/nested_scene_node.h"
#include "engine/scenefile/timeline.h"
#include "tests/engine/scenefile/scenefile_test_support.h"

namespace {

using SceneFileLoadTest = test::SceneFileTest;

TEST_F(SceneFileLoadTest, NodesKeepTheirKindsNamesTagsAndValues) {
    auto root = eng::loadSceneFile("keyed.csb");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "root");
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(root->contentSize(), (eng::Size{640, 960}));
    EXPECT_EQ(root->anchorPoint(), eng::Vec2(0, 0));

    // The cast gives null for a node of another kind, so the assertion checks the kind as well
    // before the pointer is used.
    auto* box = dynamic_cast<eng::Sprite*>(root->getChildByName("box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->tag(), 5);
    EXPECT_EQ(box->actionTag(), 100);
    EXPECT_EQ(box->position(), eng::Vec2(100, 200));
    EXPECT_EQ(box->contentSize(), (eng::Size{74, 74}));
    EXPECT_EQ(box->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->localZOrder(), 2);

    // A chain of child tags, as the game walks it.
    eng::Node* eye = root->getChildByTag(10)->getChildByTag(20)->getChildByTag(30);
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->name(), "eye");
    EXPECT_EQ(eye->actionTag(), 101);
    // The eye's own origin is taken through its ancestors' transforms, so this checks the
    // placement of the whole chain.
    EXPECT_EQ(eye->convertToWorldSpace({0, 0}), eng::Vec2(15, 26));

    auto* button = dynamic_cast<eng::ButtonWidget*>(root->getChildByName("Button_1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->tag(), 7);
    EXPECT_EQ(button->contentSize(), (eng::Size{74, 74}));
    EXPECT_TRUE(button->isEnabled());

    auto* title = dynamic_cast<eng::Label*>(root->getChildByName("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), "Hello");
    EXPECT_EQ(title->fontSize(), 20);
    EXPECT_EQ(title->color(), (eng::Color3{255, 128, 0}));

    auto* sparkles = dynamic_cast<eng::ParticleSystem*>(root->getChildByTag(609));
    ASSERT_TRUE(sparkles);
    EXPECT_TRUE(sparkles->isLoaded());
    EXPECT_FALSE(sparkles->isVisible());
    EXPECT_EQ(sparkles->opacity(), 128);
    EXPECT_EQ(sparkles->scaleX(), 0.5f);
    EXPECT_EQ(sparkles->scaleY(), 2.0f);
    EXPECT_EQ(sparkles->rotation(), 30);
    EXPECT_EQ(sparkles->anchorPoint(), eng::Vec2(0, 1));
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SceneFileLoadTest, EveryLoadBuildsFreshNodesFromOneParse) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(VOYAGE_BINARY_DIR) / "scenefile_test_tmp";
    fs::create_directories(dir);
    fs::path file = dir / "changing.csb";
    // Replaces the file with a root of the given name, such as {"root": {"name": "first"}}. The
    // temporary stream closes at the end of the statement, so the text is written out before the
    // next load.
    auto write = [&](const char* name) {
        std::ofstream(file) << R"({"root": {"name": ")" << name << R"("}})";
    };
    write("first");

    auto a = eng::loadSceneFile(file.string());
    write("second");
    auto b = eng::loadSceneFile(file.string());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->name(), "first");  // read once, built twice
    // Renaming a built node must not reach the cached parse: the next load still says "first".
    a->setName("changed");
    EXPECT_EQ(eng::loadSceneFile(file.string())->name(), "first");

    // Dropping the cache is what makes the rewritten file visible.
    eng::clearSceneFileCache();
    EXPECT_EQ(eng::loadSceneFile(file.string())->name(), "second");
    fs::remove_all(dir);
}

// Both loaders share one report per missing file: three failed calls, the second for the timeline,
// leave one line.
TEST_F(SceneFileLoadTest, MissingFileIsNullAndLoggedOnce) {
    EXPECT_FALSE(eng::loadSceneFile("nowhere.csb"));
    EXPECT_FALSE(eng::loadTimeline("nowhere.csb"));
    EXPECT_FALSE(eng::loadSceneFile("nowhere.csb"));
    EXPECT_EQ(logsAbout("nowhere.csb"), 1);
}

TEST_F(SceneFileLoadTest, MalformedFilesAreNullAndLoggedOnceWithThePlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"broken.csb", "not valid JSON"},
        {"bad_position.csb", "root.children[0].position"},
    };
    for (auto [file, needle] : cases) {
        SCOPED_TRACE(file);
        // Cleared for each file so that its counts start at zero. The scene and timeline loads
        // together must leave one line with the file's name and one with the expected text, which
        // for the bad position is the path to the value.
        logs.clear();
        EXPECT_FALSE(eng::loadSceneFile(file));
        EXPECT_FALSE(eng::loadTimeline(file));
        EXPECT_EQ(logsAbout(file), 1);
        EXPECT_EQ(logsAbout(needle), 1);
    }
}

TEST_F(SceneFileLoadTest, FileWithoutTimelineGivesAnEmptyOne) {
    auto tl = eng::loadTimeline("no_timeline.csb");
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->frameCount(), 0);
    EXPECT_TRUE(tl->animations().empty());
    auto node = eng::loadSceneFile("no_timeline.csb");
    scene->addChild(node);
    // An empty timeline still has an action that can run: play() refuses the name with false, and
    // the two frames then update the node with nothing keyed.
    node->runAction(tl->action());
    EXPECT_FALSE(tl->play("anything", false));
    frames(2);
}

// The embedding node is still made but left without children, which ends the recursion, and the
// outer load succeeds.
TEST_F(SceneFileLoadTest, FileThatEmbedsItselfStopsWithOneLogLine) {
    auto root = eng::loadSceneFile("self_nesting.csb");
    ASSERT_TRUE(root);
    auto* again = dynamic_cast<eng::NestedSceneNode*>(root->getChildByName("again"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->children().empty());
    EXPECT_EQ(logsAbout("embeds itself"), 1);
}

}  // namespace
