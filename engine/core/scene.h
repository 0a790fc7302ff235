// Scene (the root the director runs) and layer (a full-screen group): both are
// plain nodes the size of the design area, anchored at their bottom-left corner.
#pragma once

#include "engine/core/node.h"

namespace eng {

class Scene : public Node {
  public:
    [[nodiscard]] static std::shared_ptr<Scene> create();
    Scene();
};

class Layer : public Node {
  public:
    [[nodiscard]] static std::shared_ptr<Layer> create();
    Layer();
    // The engine layer's own initialisation; game layers call it first in their set-up.
    virtual bool init() { return true; }
};

}  // namespace eng
