// The hint hand and circle.
#include "components/indication.h"

#include "engine/action/action.h"
#include "engine/core/sprite.h"

namespace {
constexpr float kFadeIn = 0.3f;  // seconds
constexpr float kHandScale = 0.6f;
constexpr float kCirclePulse = 1.1f;  // scale at the top of a pulse
constexpr float kSpinStep = 0.3f;     // seconds per quarter turn
constexpr float kTintTime = 0.15f;    // seconds

// Hidden by opacity, not by the visibility flag, so a fade-in alone reveals it. The raw pointer is
// taken before the move hands ownership to the parent.
eng::Sprite* addHidden(eng::Node* parent, const char* image, int z) {
    auto sprite = eng::Sprite::create(image);
    sprite->setPosition(0, 0);
    sprite->setOpacity(0);
    eng::Sprite* raw = sprite.get();
    parent->addChild(std::move(sprite), z);
    return raw;
}
}  // namespace

Indication::Indication(eng::Node* parent, int z)
    : hand_(addHidden(parent, kHandImage, z)), circle_(addHidden(parent, kCircleImage, z)) {
    hand_->setScale(kHandScale);
}

void Indication::showIndication(eng::Vec2 pos, int dx, int dy, float t) {
    hand_->setPosition(pos);
    hand_->runAction(eng::fadeIn(kFadeIn));
    eng::Vec2 swing(static_cast<float>(dx), static_cast<float>(dy));
    // Both moves are relative, so each round ends where it began: dx 40, t 0.5 goes 40 out and
    // back in one second.
    hand_->runAction(eng::forever(eng::sequence({eng::moveBy(t, swing), eng::moveBy(t, -swing)})));
}

void Indication::showIndicationCircle(eng::Vec2 pos, float t) {
    circle_->setPosition(pos);
    circle_->runAction(eng::fadeIn(kFadeIn));
    // The easing bends the whole round of 4t (2 s for t = 0.5), waits included, not just the
    // scaling.
    circle_->runAction(eng::forever(eng::easeBounceInOut(eng::sequence(
        {eng::delay(t), eng::scaleTo(t, kCirclePulse), eng::delay(t), eng::scaleTo(t, 1.0f)}))));
    // Separate from the pulse, so a full turn takes 1.2 s whatever t is.
    circle_->runAction(eng::forever(eng::rotateBy(kSpinStep, 90)));
}

void Indication::setCircleColor(int r, int g, int b) {
    // Wraps instead of clamping: 300 becomes 44, -1 becomes 255.
    auto low8 = [](int v) { return static_cast<uint8_t>(v & 0xff); };
    circle_->runAction(eng::tintTo(kTintTime, {low8(r), low8(g), low8(b)}));
}

void Indication::hideIndication(float t) {
    for (eng::Sprite* s : {hand_, circle_}) {
        // No fade time means now, not with the next frame's update.
        if (t <= 0) {
            // Without this a fade-in still running would raise the opacity again.
            s->stopAllActions();
            s->setOpacity(0);
            continue;
        }
        // The endless actions keep moving the sprite while it fades; the closing call ends them.
        s->runAction(eng::sequence({eng::fadeOut(t), eng::call([s] { s->stopAllActions(); })}));
    }
}
