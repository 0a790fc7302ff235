// A small demo application, run until the game's own application object exists (and by
// `voyage --demo`): one scene with a button ("home") whose press moves a marker and logs
// "demo: pressed", and two that talk to the phone side ("banner": loads the banner, then
// hides and shows it; "advert": an interstitial).
#pragma once

#include <memory>

#include "engine/core/scene.h"
#include "engine/platform/app_delegate.h"

namespace eng {
class Sprite;
}

namespace host {

class DemoLayer : public eng::Layer {
  public:
    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    bool init() override;
    // How far a press moves the marker, design points.
    static constexpr float kMarkerStep = 60;

  private:
    void onPressed();
    eng::Sprite* marker_ = nullptr;
    bool bannerLoaded_ = false;
    bool bannerOn_ = false;
};

class DemoApp : public eng::AppDelegate {
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace host
