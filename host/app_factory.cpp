// The application the `voyage` program runs: the game's own application object,
// made by its native initialisation hook.
#include "host/app_factory.h"

#include "frame/activity_table.h"
#include "shell/app_delegate.h"

std::unique_ptr<eng::AppDelegate> makeApplication() {
    // Scenes switch by class name from the first scene on.
    registerActivityScenes();
    return nativeApplicationInit();
}

std::vector<std::string> startableScenes() {
    std::vector<std::string> names;
    for (const SceneRow& row : activityTable()) {
        if (row.factory) names.push_back(row.scene);
    }
    return names;
}
