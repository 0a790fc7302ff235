// Scenes by class name. The game's lower rooms switch scenes by the names their
// tables give; the activity table (frame/activity_table) fills this registry at
// start with one row per scene class, so shell/ never includes a scene.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"

enum class FrameButton { Home, Next, Sound, Camera };

struct FrameItem {
    FrameButton button;
    eng::Vec2 position;  // points, in the menu's space
};

using SceneFactory = std::shared_ptr<eng::Scene> (*)();

// Everything the game knows about one scene class.
struct SceneRow {
    const char* scene;                 // class name, "GamePlayScenePacking"
    SceneFactory factory;              // null: not in this build
    int level = 0;                     // Coins::setLevel; 0 = no activity (no coins, no hook)
    int panel = 0;                     // completion panel "complete<panel>.csb"; 0 = none
    int divisor = 0;                   // the panel's frame divisor, 30 or 60
    const char* homeTarget = nullptr;  // scene class names, or null
    const char* nextTarget = nullptr;
    int selectionButton = 0;             // "Button_<n>" on the map, 1..10; 0 = none
    std::optional<eng::Vec2> basket{};   // the coins' basket; none = its default place
    std::span<const FrameItem> items{};  // frame buttons in menu order; empty = own menu
    int menuZ = 3;
    int hintZ = 9;  // the hint's z-order on the layer (activities)
};

// A Next target that leads on along the trip: to the next row with a level in table
// order, and from the last activity to the trip's end (registerScenes). So an activity
// added to the table joins the trip by its own row alone.
inline constexpr const char kNextInTrip[] = "(next in trip)";

// The row of a scene the table does not know: no factory, no frame.
inline const SceneRow kNoSceneRow{};

// Replaces the registry's rows (the table outlives the registry: rows are not copied);
// Next after the last activity leads to `tripEnd`.
void registerScenes(std::span<const SceneRow> rows, const char* tripEnd = nullptr);
// Where Next leads from `row`: its own target, or along the trip (kNextInTrip); null
// when it leads nowhere.
const char* nextTargetOf(const SceneRow& row);
// The row of a class name, or null.
[[nodiscard]] const SceneRow* sceneRow(const std::string& scene);
// The row whose map button is `n`, or null.
[[nodiscard]] const SceneRow* sceneForSelectionButton(int n);
// How many buttons the map has: the highest "Button_<n>" a row names.
int selectionButtonCount();
// All rows, in table order.
std::span<const SceneRow> sceneRows();

// A new scene of the named class, or null (logged) when the build has no such scene.
[[nodiscard]] std::shared_ptr<eng::Scene> createSceneByName(const std::string& name);
bool isSceneInBuild(const std::string& name);
