// The factory of a scene class as the activity table names it: `&makeScene<class C>`.
// The table only declares it; the scene's own file, where the class is complete,
// instantiates it once with VOYAGE_SCENE_FACTORY(C). So the table on its floor names
// every scene without including the floors above it, and a scene whose file lacks the
// line fails to link instead of missing at run time.
#pragma once

#include <memory>

#include "engine/core/scene.h"

template <class Scene>
std::shared_ptr<eng::Scene> makeScene();

// In a scene's .cpp (one scene class per file), at namespace scope after its header:
// the template's definition, a call of the class's createScene, and its instantiation
// for that class.
#define VOYAGE_SCENE_FACTORY(Class)           \
    template <class Scene>                    \
    std::shared_ptr<eng::Scene> makeScene() { \
        return Scene::createScene();          \
    }                                         \
    template std::shared_ptr<eng::Scene> makeScene<Class>()
