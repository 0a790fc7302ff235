// The publisher's animated logo with its jingle. Starts the promotion fetch and
// hands over to the main menu 6.0 s after it started running.
#pragma once

#include <functional>

#include "shell/load_ad.h"

namespace eng {
class ParticleSystem;
class Timeline;
}  // namespace eng

class Splash : public loadAd {
  public:
    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<Splash> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;
    // Starts the switch to the main menu, once.
    void loadNextScene();

    // What the splash starts as it is set up: the promotion fetch, which stands above
    // the shell and is handed in at start (nothing when none was given).
    static void setPromotionFetch(std::function<void()> fetch);

  private:
    eng::Node* logo_ = nullptr;
    std::shared_ptr<eng::Timeline> logoTimeline_;
    eng::ParticleSystem* podium_ = nullptr;
    bool nextSceneStarted_ = false;
};
