// The last link of every scene layer: the frame chain plus the audio facade.
// The interstitial hook of the activities works on the fields kept here.
#pragma once

#include "shell/animations.h"
#include "shell/music.h"

namespace eng {
class Menu;
class ParticleSystem;
class ProgressBar;
class Sprite;
}  // namespace eng

class loadAd : public Animations, public Music {
  public:
    loadAd() = default;
    ~loadAd() override;

    // The interstitial hook (promotion/interstitial.cpp). Activities call
    // loadInterAd(this, menu) from their set-up: a loading overlay with a progress bar
    // covers the scene, the menu is disabled and the banner hidden while the platform
    // prepares and shows an interstitial; the settings "useCase", "load" and "show"
    // (seconds) time it. "isOnLoading" is true meanwhile.
    void loadInterAd(eng::Layer* layer, eng::Menu* menu);
    // The pictures the interstitial's overlay takes, for decoding ahead.
    static std::vector<std::string> interstitialPictures();
    // Builds the overlay and starts the timing.
    void showImage();
    // Bridge handlers, run on the object that called loadInterAd (the scene layer).
    void returnFromAD(eng::Node* node, void* data);
    // The platform closed the interstitial: loading ends now.
    void onCloseReturn(eng::Node* node, void* data);

  protected:
    // Handed to the interstitial hook: the scene layer and its button menu.
    eng::Layer* adSceneLayer_ = nullptr;
    eng::Menu* adSceneMenu_ = nullptr;
    // The loading overlay, owned by the scene layer; null once removed.
    eng::Sprite* adOverlay_ = nullptr;
    eng::Sprite* adStrip_ = nullptr;
    eng::Sprite* adTextPlate_ = nullptr;
    eng::Sprite* adPublisherMark_ = nullptr;
    eng::Sprite* adTitle_ = nullptr;
    eng::Vec2 adStripPosition_, adPlatePosition_, adMarkPosition_, adTitlePosition_;
    eng::ParticleSystem* adTitleParticles_ = nullptr;
    eng::ProgressBar* adProgressBar_ = nullptr;

  private:
    // The request step and the end steps of the interstitial timing.
    void requestInterstitial();
    void endLoadingState();
    void restoreScale(const char* logLine);
    void removeLoadingOverlay();
    // The loading overlay's nodes over the scene layer (background, plate, publisher
    // mark, bobbing title, strip, bar, particles).
    void buildLoadingOverlay();
    // The bar, the interstitial request and the end of loading, by the stored useCase.
    void startLoadingTiming();
};
