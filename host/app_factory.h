// The one place that chooses the application object the program runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/app_delegate.h"

std::unique_ptr<eng::AppDelegate> makeApplication();

// The scene classes `voyage --start` accepts, in play order.
std::vector<std::string> startableScenes();
