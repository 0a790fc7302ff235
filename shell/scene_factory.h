// Scene classes by name, for the tables that name their targets.
#pragma once

#include <memory>
#include <string>

#include "engine/core/scene.h"

// A new scene of the named class, or null (logged) when the build has no such scene.
std::shared_ptr<eng::Scene> createSceneByName(const std::string& name);
bool isSceneInBuild(const std::string& name);
