// The activity table walked as a whole: the map's buttons, the Next chain of the
// trip, levels and panels, and the registry that the shell switches scenes through.
#include "frame/activity_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/scenefile/scene_file.h"
#include "shell/scene_registry.h"
#include "tests/support/game_fixture.h"

namespace {

// Checks the frame's tables against one another, with activityTrip() as the common measure: the
// map buttons must match it in number, the Next chain in order and the rows' levels in position.
// Rows are reached by button number, by scene name or through activityRow, and the tests follow
// each to its factory, targets, panel or frame items. The last test asks the scene registry by
// name. The fixture adds nothing to the shared game fixture.
class ActivityTable : public test::GameTest {};

TEST_F(ActivityTable, EveryMapButtonOpensAnActivityTheFactoryMakes) {
    const int buttons = selectionButtonCount();
    EXPECT_EQ(buttons, static_cast<int>(activityTrip().size())) << "one map button per activity";
    std::set<std::string> opened;
    // Buttons count from 1, so the last one is `buttons` itself; the numbers just outside, 0 and
    // buttons + 1, must find no row.
    for (int n = 1; n <= buttons; ++n) {
        const SceneRow* row = sceneForSelectionButton(n);
        ASSERT_NE(row, nullptr) << "Button_" << n;
        EXPECT_GT(row->level, 0) << row->scene;
        opened.insert(row->scene);
        ASSERT_NE(row->factory, nullptr) << row->scene << " is not in this build";
        auto made = row->factory();
        ASSERT_NE(made, nullptr) << row->scene;
        EXPECT_FALSE(made->children().empty()) << row->scene << " made no layer";
    }
    // The set drops repeats, so equal sizes mean that no two buttons open the same scene.
    EXPECT_EQ(opened.size(), static_cast<size_t>(buttons));
    EXPECT_EQ(sceneForSelectionButton(0), nullptr);
    EXPECT_EQ(sceneForSelectionButton(buttons + 1), nullptr);
}

TEST_F(ActivityTable, NextLeadsThroughTheTripInItsOrderAndHomeBackToTheMap) {
    std::string at = "GamePlaySceneStory";
    std::vector<std::string> visited;
    // The guard ends the walk after 20 rows, so a Next chain that loops cannot hang the test; a
    // longer trip needs a larger guard.
    for (int guard = 0; guard < 20 && at != "MainMenu"; ++guard) {
        const SceneRow* row = sceneRow(at);
        ASSERT_NE(row, nullptr) << at;
        ASSERT_NE(nextTargetOf(*row), nullptr) << at;
        // Scenes without a positive level are walked through but not recorded, as they are no part
        // of the trip.
        if (row->level > 0) {
            visited.push_back(at);
            EXPECT_STREQ(row->homeTarget, "GamePlaySceneSelection") << at;
        }
        at = nextTargetOf(*row);
    }
    EXPECT_EQ(visited, activityTrip());
    // The meal's camera ends the trip in the photo result, whose Home is the main menu.
    const SceneRow* photo = sceneRow("GamePlaySceneSnapShot");
    ASSERT_NE(photo, nullptr);
    EXPECT_STREQ(photo->homeTarget, "MainMenu");
}

TEST_F(ActivityTable, EveryActivityHasItsLevelAPanelOfThePackAndItsFrame) {
    const std::vector<std::string> trip = activityTrip();
    std::set<int> panels;
    for (size_t i = 0; i < trip.size(); ++i) {
        const SceneRow& row = activityRow(trip[i]);
        EXPECT_EQ(row.level, static_cast<int>(i) + 1) << row.scene;
        EXPECT_TRUE(row.divisor == 30 || row.divisor == 60) << row.scene;
        EXPECT_NE(row.panel, 8) << row.scene;
        panels.insert(row.panel);
        EXPECT_NE(eng::loadSceneFile("complete" + std::to_string(row.panel) + ".csb"), nullptr)
            << row.scene;
        int homes = 0, nexts = 0, sounds = 0;
        for (const FrameItem& item : row.items) {
            homes += item.button == FrameButton::Home;
            nexts += item.button == FrameButton::Next;
            sounds += item.button == FrameButton::Sound;
        }
        EXPECT_EQ(homes + nexts + sounds, 3) << row.scene;
        // A product of 1 means exactly one of each button; counts of 2, 1 and 0 also add up to 3
        // but multiply to 0.
        EXPECT_EQ(homes * nexts * sounds, 1) << row.scene;
    }
    EXPECT_EQ(panels.size(), trip.size());
}

TEST_F(ActivityTable, TheRegistryKnowsOnlyBuiltScenes) {
    EXPECT_TRUE(isSceneInBuild("GamePlayScenePacking"));
    EXPECT_FALSE(isSceneInBuild("GamePlaySceneNowhere"));
    EXPECT_EQ(createSceneByName("GamePlaySceneNowhere"), nullptr);
    EXPECT_NE(createSceneByName("MainMenu"), nullptr);
}

}  // namespace
