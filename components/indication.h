// The hint: a pointing hand that swings over what to drag next, and a pulsing,
// turning circle for marking an area. A plain object owned by its scene; the two
// sprites belong to the parent node given at construction.
#pragma once

#include "engine/core/node.h"
#include "shell/scene_hint.h"

namespace eng {
class Sprite;
}

class Indication : public SceneHint {
  public:
    static constexpr const char* kHandImage = "indication/hand-XS.png";
    static constexpr const char* kCircleImage = "indication/circle.png";

    Indication(eng::Node* parent, int z);
    ~Indication() override = default;

    // Shows the hand at pos swinging along (dx, dy) and back, t seconds each way.
    void showIndication(eng::Vec2 pos, int dx, int dy, float t);
    // Shows the circle at pos, pulsing with step time t (seconds) and spinning.
    void showIndicationCircle(eng::Vec2 pos, float t);
    // Tints the circle; each component keeps its low eight bits.
    void setCircleColor(int r, int g, int b);
    // Fades both out over t seconds (0 hides at once) and stops their movement.
    void hideIndication(float t) override;

    eng::Sprite* hand() const { return hand_; }
    eng::Sprite* circle() const { return circle_; }

  private:
    eng::Sprite* hand_;
    eng::Sprite* circle_;
};
