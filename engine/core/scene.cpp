// Scene and layer.
#include "engine/core/scene.h"

#include "engine/director/director.h"

namespace eng {

std::shared_ptr<Scene> Scene::create() {
    return std::make_shared<Scene>();
}
Scene::Scene() {
    // The size is copied once at construction, so set the design resolution first; changing it
    // later does not resize an existing scene.
    setContentSize(director().designSize());
}

std::shared_ptr<Layer> Layer::create() {
    return std::make_shared<Layer>();
}
Layer::Layer() {
    setContentSize(director().designSize());
}

}  // namespace eng
