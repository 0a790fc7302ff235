// The one place that chooses the application object the program runs.
#pragma once

#include <memory>

#include "engine/platform/app_delegate.h"

std::unique_ptr<eng::AppDelegate> makeApplication();
