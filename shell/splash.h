// The publisher's animated logo with its jingle. Starts the promotion fetch and
// hands over to the main menu 6.0 s after it started running.
#pragma once

#include "shell/load_ad.h"

namespace eng {
class ParticleSystem;
class Timeline;
}  // namespace eng

class Splash : public loadAd {
  public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Splash> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;
    // Starts the switch to the main menu, once.
    void loadNextScene();

  private:
    eng::Node* logo_ = nullptr;
    std::shared_ptr<eng::Timeline> logoTimeline_;
    eng::ParticleSystem* podium_ = nullptr;
    bool nextSceneStarted_ = false;
};
