// A bare scene layer of the chain for the shared play pieces: the toolkit and its
// fields without any frame, added to the fixture's running scene.
#pragma once

#include <memory>

#include "shell/load_ad.h"
#include "shell/scene_create.h"

namespace test {

class ProbeLayer : public loadAd {
  public:
    static std::shared_ptr<ProbeLayer> create() { return createLayer<ProbeLayer>(); }
    bool isTouchEnabled() const { return touchGate; }
};

}  // namespace test
