// The first link of every scene layer: the banner squeeze, which makes room for
// the advertisement banner at the top of the screen by scaling the layer
// vertically towards the bottom edge.
#pragma once

#include "engine/core/scene.h"

class loadBanner : public eng::Layer {
  public:
    using eng::Node::setScale;

    loadBanner() = default;
    ~loadBanner() override;

    // Squeezes `layer` when the banner height is known, else asks for the banner.
    void loadBannerAd(eng::Layer* layer);
    // Requests the banner from the platform and registers for its answer.
    void setScale();
    void setSceneScale(eng::Layer* layer);
    // The bridge handles the banner answer itself; this handler does nothing.
    void returnFromBanner(eng::Node* node, void* data);

  protected:
    // The layer that asked for the banner last.
    eng::Layer* bannerTarget_ = nullptr;
};
