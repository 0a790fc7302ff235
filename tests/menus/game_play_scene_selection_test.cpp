// The activity selection: the once-only choice and its 0.7 s hand-over, the
// activity table, the dead Home button and back key after a choice, and the start
// times of the map's moving parts.
#include "menus/game_play_scene_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "promotion/exit_menu.h"
#include "shell/scene_registry.h"
#include "tests/support/menu_fixture.h"

namespace {

// The tests count 30 frames to the second, so 0.7 * 30 = 21.
constexpr int kHandOverFrames = 21;  // 0.7 s

// Shared steps for the map tests: bring the map up, put a finger on a numbered button, and find
// the exit dialog among a layer's children.
class SelectionTest : public test::MenuTest {
  protected:
    // Returns null when the map did not start, so callers check the result before using it. The
    // three frames run before any touch is sent.
    GamePlaySceneSelection* startSelection() {
        auto* map = start<GamePlaySceneSelection>();
        if (map) frames(3);
        return map;
    }
    // Sends only the Began touch, which is enough to make the choice; the finger stays down until
    // the caller sends Ended. A failed ASSERT here leaves this helper, not the test that called
    // it.
    void press(GamePlaySceneSelection* map, int button) {
        ASSERT_NE(map->activityButton(button), nullptr) << "Button_" << button;
        touch(eng::TouchPhase::Began, centreOf(map->activityButton(button)));
    }
    // Looks at direct children only and returns the first match, or null if there is none. The
    // layer keeps ownership of the dialog.
    exitMenu* exitDialogOf(eng::Node* layer) const {
        for (const auto& child : layer->children()) {
            if (auto* dialog = dynamic_cast<exitMenu*>(child.get())) return dialog;
        }
        return nullptr;
    }
};

TEST_F(SelectionTest, TheTableNamesTheTenActivities) {
    const std::map<int, std::string> expected = {
        {1, "GamePlayScenePacking"},  {2, "GamePlaySceneHairspa"},
        {3, "GamePlaySceneCleaning"}, {4, "GamePlaySceneAirport"},
        {5, "GamePlaySceneMakeup"},   {6, "GamePlaySceneDressupBoy"},
        {7, "GamePlaySceneBoySpa"},   {8, "GamePlaySceneDressupGirl"},
        {9, "GamePlaySceneEating"},   {10, "GamePlaySceneFacespa"}};
    for (const auto& [n, name] : expected) {
        // The null check has to come first: the next line compares the entry with a std::string,
        // which needs a real string.
        ASSERT_NE(GamePlaySceneSelection::activityForButton(n), nullptr) << n;
        EXPECT_EQ(GamePlaySceneSelection::activityForButton(n), name) << n;
    }
    // Buttons count from 1, so 0 and one past the last button both lie outside the table and give
    // null.
    EXPECT_EQ(GamePlaySceneSelection::activityForButton(0), nullptr);
    EXPECT_EQ(GamePlaySceneSelection::activityForButton(selectionButtonCount() + 1), nullptr);
}

// Built activities open 0.7 s after the touch; the others are logged and the map
// comes back fresh.
TEST_F(SelectionTest, AButtonOpensItsActivityAfterTheHandOver) {
    for (int button : {1, 9}) {
        // Each pass starts from a reset director and empty logs; otherwise the counts of exactly 1
        // below would include the first pass's sounds.
        eng::director().reset();
        eng::audio().clearLog();
        scenes.clear();
        logs.clear();
        auto* map = startSelection();
        ASSERT_NE(map, nullptr);
        press(map, button);
        EXPECT_EQ(map->selectedActivity(), button);
        EXPECT_EQ(effectCount("sounds/sel_0.mp3"), 1);
        EXPECT_EQ(effectCount("selection.mp3"), 1);
        ASSERT_NE(map->selectedMarker(), nullptr);
        EXPECT_EQ(map->selectedMarker()->position(), map->activityButton(button)->position());
        EXPECT_TRUE(map->selectedMarker()->isActive());
        eng::Vec2 at = map->activityButton(button)->position();
        char line[80];
        std::snprintf(line, sizeof line, "position x = %f, y = %f", at.x, at.y);
        EXPECT_TRUE(logged(line)) << line;
        // The finger wanders off the button; the choice stands.
        touch(eng::TouchPhase::Moved, {5, 5});

        const std::string activity = GamePlaySceneSelection::activityForButton(button);
        const size_t before = scenes.size();
        // With 21 frames to wait, 20 must bring no new scene and the 21st exactly one. Sending
        // touches runs no frames, so the count starts at the press.
        frames(kHandOverFrames - 1);
        EXPECT_EQ(scenes.size(), before);
        frames(1);
        ASSERT_EQ(scenes.size(), before + 1) << "button " << button;
        // Either outcome is accepted: the activity itself is running, or the log names it as
        // absent and the selection is running again.
        if (!runningIs(activity)) {
            EXPECT_TRUE(logged("scene " + activity + " is not in this build")) << activity;
            EXPECT_TRUE(runningIs("GamePlaySceneSelection"));
        }
        touch(eng::TouchPhase::Ended, {5, 5});
    }
}

TEST_F(SelectionTest, ASecondButtonWithinTheHandOverDoesNothing) {
    auto* map = startSelection();
    ASSERT_NE(map, nullptr);
    press(map, 1);
    touch(eng::TouchPhase::Ended, centreOf(map->activityButton(1)));
    frames(10);
    press(map, 4);
    touch(eng::TouchPhase::Ended, centreOf(map->activityButton(4)));
    EXPECT_EQ(map->selectedActivity(), 1);
    EXPECT_EQ(effectCount("sounds/sel_0.mp3"), 1);
    EXPECT_EQ(effectCount("selection.mp3"), 1);
    // Ten frames have already run, so these 11 complete the first choice's 21; a second press that
    // restarted the wait would show up here.
    frames(kHandOverFrames - 10);
    EXPECT_FALSE(runningIs("GamePlaySceneAirport"));
    // Only the pointers are compared, as the old map may be gone by now. Another activity or a
    // fresh map both pass.
    EXPECT_FALSE(running<GamePlaySceneSelection>() == map);
}

TEST_F(SelectionTest, HomeAndTheBackKeyAreDeadAfterAChoice) {
    auto* map = startSelection();
    ASSERT_NE(map, nullptr);
    exitMenu* dialog = exitDialogOf(map);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(map->homeButton()->isVisible());
    EXPECT_FALSE(map->nextButton()->isVisible());
    EXPECT_FALSE(map->nextButton()->isEnabled());

    // Before a choice the back key opens and closes the exit dialog.
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    EXPECT_TRUE(dialog->isOpen());
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    EXPECT_FALSE(dialog->isOpen());
    frames(30);

    press(map, 1);
    touch(eng::TouchPhase::Ended, centreOf(map->activityButton(1)));
    EXPECT_FALSE(map->isSelectionOpen());
    tap(centreOf(map->homeButton()));
    // Both key edges are sent, although before the choice the call with true was enough to toggle
    // the dialog.
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, false);
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    frames(2);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(effectCount("selection.mp3"), 1);  // the choice's, not Home's
    // Only 2 of the 21 hand-over frames have run, so the map must still be the running scene.
    EXPECT_NE(running<GamePlaySceneSelection>(), nullptr);
    // Runs past the end of the hand-over, 23 frames after the choice, to show that the tap on Home
    // did not take effect late either.
    frames(kHandOverFrames);
    EXPECT_FALSE(runningIs("MainMenu"));
}

// Every moving part of the map first moves one frame after its animation starts:
// smoke at 0, 0.05, 0.10, 0.15 s; water object i at 0.04 + 0.05 i s; the i-th fish
// of each school at 0.69 + 0.05 i s; "all" (the boat) at 1.24 s.
TEST_F(SelectionTest, TheMapWakesUpInItsOrder) {
    // Uses start directly because startSelection would run three frames, and the first smoke puff,
    // due to move at frame 1, would already have moved before its position was noted.
    auto* map = start<GamePlaySceneSelection>();
    ASSERT_NE(map, nullptr);
    eng::Node* root = map->activityButton(1)->parent();
    struct Watch {
        std::string what;
        eng::Node* node;
        double start;  // seconds after set-up
        eng::Vec2 first{};
        // Stays -1 until the node first leaves its starting position; a node that never moves
        // keeps it and fails the final comparison.
        int moved = -1;
    };
    std::vector<Watch> watches;
    // Each pair is a parent's tag and the tag of the chimney beneath it; the order of the rows
    // sets the order of the start times.
    const int smoke[][2] = {{51, 1612}, {51, 1731}, {50, 1902}, {54, 1749}};
    for (int i = 0; i < 4; ++i) {
        eng::Node* chimney = root->getChildByTag(smoke[i][0])->getChildByTag(smoke[i][1]);
        watches.push_back(
            {"smoke " + std::to_string(i), chimney->getChildByName("puff0"), 0.05 * i});
    }
    for (int i = 0; i < 13; ++i) {
        watches.push_back({"waterObject" + std::to_string(i),
                           root->getChildByName("float" + std::to_string(i)), 0.04 + 0.05 * i});
    }
    for (int school : {559, 1171, 1204}) {
        for (int i = 1; i <= 10; ++i) {
            eng::Node* fish = root->getChildByTag(692)->getChildByTag(school)->getChildByName(
                "fish_" + std::to_string(i));
            watches.push_back({"fish_" + std::to_string(i) + " of " + std::to_string(school),
                               fish->getChildByName("body"), 0.69 + 0.05 * i});
        }
    }
    watches.push_back({"all", root->getChildByName("boat"), 1.24});
    for (auto& w : watches) {
        ASSERT_NE(w.node, nullptr) << w.what;
        w.first = w.node->position();
    }
    // The last part due is the boat: 1.24 * 30 = 37.2 rounds up to 38, so it moves at frame 39,
    // and 45 frames leave some room.
    for (int frame = 1; frame <= 45; ++frame) {
        frames(1);
        for (auto& w : watches) {
            // Records the first change only, so later movement, even back to the start, does not
            // alter the result.
            if (w.moved < 0 && w.node->position() != w.first) w.moved = frame;
        }
    }
    for (const auto& w : watches) {
        // A start between two frames waits for the next one: 0.04 s is 1.2 frames, rounded up to
        // 2, so the first move shows at frame 3. Taking off 1e-6 keeps a product that
        // floating-point rounding left just above a whole number from being pushed up a full
        // frame.
        const int startFrame = static_cast<int>(std::ceil(w.start * 30 - 1e-6));
        EXPECT_EQ(w.moved, startFrame + 1) << w.what;
    }
}

}  // namespace
