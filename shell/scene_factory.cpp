// The scenes of this build by class name.
#include "shell/scene_factory.h"

#include <map>

#include "activities/game_play_scene_packing.h"
#include "engine/platform/log.h"

namespace {

using Factory = std::shared_ptr<eng::Scene> (*)();

// Scenes join this table as they are built.
const std::map<std::string, Factory>& factories() {
    static const std::map<std::string, Factory> table = {
        {"GamePlayScenePacking", &GamePlayScenePacking::createScene},
    };
    return table;
}

}  // namespace

std::shared_ptr<eng::Scene> createSceneByName(const std::string& name) {
    auto it = factories().find(name);
    if (it == factories().end()) {
        eng::log("scene %s is not in this build", name.c_str());
        return nullptr;
    }
    return it->second();
}
