// The last link of every scene layer: the frame chain plus the audio facade.
// The interstitial hook of the activities works on the fields kept here.
#pragma once

#include "shell/animations.h"
#include "shell/music.h"

namespace eng {
class Menu;
}

class loadAd : public Animations, public Music {
  public:
    loadAd() = default;
    ~loadAd() override;

  protected:
    // Handed to the interstitial hook: the scene layer and its button menu.
    eng::Layer* adSceneLayer_ = nullptr;
    eng::Menu* adSceneMenu_ = nullptr;
};
