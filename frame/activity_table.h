// The activity table: one row per scene class of the game (class name, factory,
// level, completion panel and divisor, Home and Next targets, selection button,
// basket position, frame items). The frame set-up, the completion sequence, the
// selection map and the scene factory all read these rows.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "shell/scene_registry.h"

// Every row, in play order.
std::span<const SceneRow> activityTable();
// The activities (the rows with a level) in play order: the trip.
std::vector<std::string> activityTrip();
// Hands the table to the scene registry; called once at start, before the first
// scene is made (the program and the test fixtures do).
void registerActivityScenes();
// The row of `scene`; the class must have one (asserted).
const SceneRow& activityRow(const std::string& scene);
