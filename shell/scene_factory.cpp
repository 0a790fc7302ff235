// The scenes of this build by class name.
#include "shell/scene_factory.h"

#include <map>

#include "activities/game_play_scene_packing.h"
#include "engine/platform/log.h"
#include "menus/game_play_scene_selection.h"
#include "menus/game_play_scene_story.h"
#include "menus/main_menu.h"

namespace {

using Factory = std::shared_ptr<eng::Scene> (*)();

// Scenes join this table as they are built.
const std::map<std::string, Factory>& factories() {
    // Built on the first lookup and then kept, so a lookup made while other files' globals are
    // still being set up finds a full table.
    static const std::map<std::string, Factory> table = {
        {"MainMenu", &MainMenu::createScene},
        {"GamePlaySceneStory", &GamePlaySceneStory::createScene},
        {"GamePlaySceneSelection", &GamePlaySceneSelection::createScene},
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
    // The stored function runs on each call, so asking twice for one name builds two scenes.
    return it->second();
}

// Reads the table without building anything, which lets handleHomeNext ask before it stops the
// running scene. Names must match exactly, case included.
bool isSceneInBuild(const std::string& name) {
    return factories().count(name) != 0;
}
