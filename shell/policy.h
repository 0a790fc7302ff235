// The first scene: writes the per-launch settings defaults, shows nothing, and
// hands over to the splash 0.4 s after its entry.
#pragma once

#include "shell/load_ad.h"

class Policy : public loadAd {
  public:
    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<Policy> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

  private:
    bool flag_ = false;
};
