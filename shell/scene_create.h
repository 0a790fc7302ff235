// The creation pattern of every scene layer: create() allocates the layer and
// runs its set-up, giving null when the set-up fails; createScene() wraps the
// layer in a scene of its own (an empty scene when the layer failed).
#pragma once

#include <memory>
#include <new>

#include "engine/core/scene.h"

template <typename L>
[[nodiscard]] std::shared_ptr<L> createLayer() {
    std::shared_ptr<L> layer(new (std::nothrow) L());
    if (!layer || !layer->init()) return nullptr;
    return layer;
}

template <typename L>
[[nodiscard]] std::shared_ptr<eng::Scene> createSceneWith() {
    auto scene = eng::Scene::create();
    if (auto layer = L::create()) scene->addChild(layer);
    return scene;
}
