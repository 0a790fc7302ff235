// The scene toolkit.
#include "shell/animations.h"

#include <cstdlib>

#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "engine/scenefile/timeline.h"
#include "shell/music.h"

namespace {

constexpr float kGlideHome = 0.5f;      // seconds, resetPosition
constexpr float kEdgeMargin = 50.0f;    // points beyond the design area's edge
// This is the 640 point design width plus the 50 of kEdgeMargin, written out as a sum, so a change
// to either has to be made here too.
constexpr float kRightEdge = 690.0f;    // design width plus the margin
constexpr float kToolShakeY = 10.0f;    // points, the bob of a released tool
constexpr float kToolShakeTime = 0.4f;  // seconds each way
constexpr eng::Vec2 kBurstPosition{320, 480};
constexpr const char* kBurstFile = "complitionExplosion.plist";
constexpr const char* kSparkleFile = "clickingEffect.plist";
constexpr float kSparkleStartSize = 20, kSparkleStartSizeVar = 5, kSparkleEndSize = 10;

}  // namespace

// A new scene starts with the stored "touchState" on, while touchGate stays false until
// enableTouch is called. The sound state comes from "KSound" and counts as off when nothing is
// stored.
Animations::Animations() {
    eng::settings().setBool("touchState", true);
    soundOn = eng::settings().getBool("KSound", false);
    Music::setbackGroundMusicVolume(soundOn ? 1.0f : 0.0f);
}

Animations::~Animations() = default;

void Animations::enableSceneTouch() {
    eng::settings().setBool("touchState", true);
}
void Animations::disableSceneTouch() {
    eng::settings().setBool("touchState", false);
}

// ---- node motion ----

void Animations::shakeNode(eng::Node* node, float dx, float dy, float t) {
    if (!node) return;
    // One cycle takes 2t seconds and repeats until the node's actions are stopped. The moves are
    // relative, so a stop halfway leaves the node off its place; resetPosition brings it back.
    node->runAction(
        eng::forever(eng::sequence({eng::moveBy(t, {dx, dy}), eng::moveBy(t, {-dx, -dy})})));
}

void Animations::scaleUpDown(eng::Node* node, float t, float s1, float s2) {
    if (!node) return;
    // The easing wraps the whole sequence of 4t seconds, waits included, not each scaling by
    // itself.
    node->runAction(eng::forever(eng::easeBounceInOut(
        eng::sequence({eng::delay(t), eng::scaleTo(t, s1), eng::delay(t), eng::scaleTo(t, s2)}))));
}

void Animations::resetPosition(eng::Node* node, eng::Vec2 pos, bool stopFirst) {
    if (!node) return;
    // Without this a running shake or slide would go on beside the glide. It ends the node's other
    // actions as well, which is why callers can turn it off.
    if (stopFirst) node->stopAllActions();
    node->runAction(eng::easeCubicInOut(eng::moveTo(kGlideHome, pos)));
}

void Animations::setPositionScreenLeft(eng::Node* node, eng::Vec2 pos, float t) {
    if (!node) return;
    float w = node->contentSize().width;
    // Only pos.y is used. A node 100 wide ends at x = -50 - 100 = -150.
    node->runAction(eng::easeCubicInOut(eng::moveTo(t, {-kEdgeMargin - w, pos.y})));
}

void Animations::setPositionScreenRight(eng::Node* node, eng::Vec2 pos, float t) {
    if (!node) return;
    float w = node->contentSize().width;
    // A node 100 wide ends at x = 100 + 690 = 790, again with only pos.y used.
    node->runAction(eng::easeCubicInOut(eng::moveTo(t, {w + kRightEdge, pos.y})));
}

void Animations::setPositionScreenButtom(eng::Node* node, eng::Vec2 pos, float t) {
    if (!node) return;
    float h = node->contentSize().height;
    node->runAction(eng::easeCubicInOut(eng::moveTo(t, {pos.x, -kEdgeMargin - h})));
}

// ---- queries ----

bool Animations::checkCollosion(eng::Node* a, eng::Node* b) {
    if (!a || !b) return false;
    return a->boundingBox().intersects(b->boundingBox());
}

eng::Rect Animations::getChildRect(eng::Node* parent, eng::Node* child) {
    eng::Rect box = child->boundingBox();
    // Only the origin goes through the parent's transform; the size stays in the parent's own
    // units. Neither node may be null.
    box.origin = parent->nodeToParentTransform().apply(box.origin);
    return box;
}

int Animations::getAnimationTotalFrames(eng::Timeline* timeline, const std::string& name) {
    if (!timeline) return 0;
    auto info = timeline->animationInfo(name);
    // The length is the difference of the frame numbers: 10 to 40 gives 30. An unknown name gives
    // 0, as a null timeline does.
    return info ? info->end - info->start : 0;
}

// ---- effects and sounds ----

eng::ParticleSystem* Animations::renderExplosion(eng::Node* node, int z) {
    auto burst = eng::ParticleSystem::create(kBurstFile);
    burst->setPosition(kBurstPosition);
    // The plain pointer is taken before the move below, which leaves `burst` empty. The node holds
    // the effect from then on, so the returned pointer owns nothing.
    eng::ParticleSystem* raw = burst.get();
    node->addChild(std::move(burst), z);
    // The effect waits silently in the scene until startExplosion resets it.
    raw->stopSystem();
    return raw;
}

eng::ParticleSystem* Animations::renderLittleExplosion(eng::Node* node, int z) {
    auto sparkle = eng::ParticleSystem::create(kSparkleFile);
    sparkle->setStartSize(kSparkleStartSize);
    sparkle->setStartSizeVar(kSparkleStartSizeVar);
    sparkle->setEndSize(kSparkleEndSize);
    sparkle->setPosition(0, 0);
    eng::ParticleSystem* raw = sparkle.get();
    node->addChild(std::move(sparkle), z);
    raw->stopSystem();
    return raw;
}

// Until this has run both fields are null: startExplosion then plays only its sound and the
// sparkle calls do nothing. A second call adds another pair and the fields point at the newer one.
void Animations::addBursts(int z) {
    bigBurst = renderExplosion(this, z);
    touchSparkle = renderLittleExplosion(this, z);
}

void Animations::startExplosion(float delaySeconds) {
    auto burst = [this] {
        if (bigBurst) bigBurst->resetSystem();
        Music::playEffect(burstSound, false);
    };
    // No wait means now: an action would only start with the next frame's update.
    if (delaySeconds <= 0) {
        burst();
        return;
    }
    // The wait is an action of this layer, so stopping the layer's actions also cancels the burst
    // and its sound.
    runAction(eng::sequence({eng::delay(delaySeconds), eng::call(burst)}));
}

void Animations::changeTexture(eng::Sprite* sprite, const std::string& path) {
    if (!sprite) return;
    auto texture = eng::textureCache().load(path);
    // The sprite takes the new picture's size; when loading fails it keeps its old size.
    if (texture) sprite->setContentSize(texture->size());
    sprite->setTexture(texture);
}

void Animations::playRandomExpression(const std::string& prefix, int first, int count) {
    // This also keeps the remainder below from dividing by zero.
    if (count <= 0) return;
    // The number runs from first to first + count - 1: with first 3 and count 4, one of 3, 4, 5 or
    // 6.
    long n = first + lrand48() % count;
    Music::playEffect(prefix + std::to_string(n) + ".mp3", false);
}

// ---- the touch sparkle ----

void Animations::startSparkleAt(eng::Vec2 p) {
    if (!touchSparkle) return;
    // The position is set before the restart, so the sparkle begins under the finger and not where
    // it last stopped.
    touchSparkle->setPosition(p);
    touchSparkle->resetSystem();
}

void Animations::moveSparkleTo(eng::Vec2 p) {
    if (touchSparkle) touchSparkle->setPosition(p);
}

void Animations::stopSparkle() {
    if (touchSparkle) touchSparkle->stopSystem();
}

// ---- tool reactions ----

void Animations::onBtnTouchStatic(eng::Node* node, ToolTouch what) {
    if (node) node->stopAllActions();
    // Nothing in this class opens the gate again by itself; whoever asks for lockTouch must see
    // that enableTouch is called later.
    if (what.lockTouch) disableTouch();
    if (what.hideHint && hintOwner_) hintOwner_->hideIndication(0);
    if (what.playSound) Music::playEffect(buttonSound, false);
}

void Animations::onBtnTouchDrag(eng::Node* node, bool playSound) {
    if (node) node->stopAllActions();
    if (playSound) Music::playEffect(buttonSound, false);
}

void Animations::onBtnTouchEnded(eng::Node* node, eng::Vec2 home, ToolRelease what) {
    // This has to come before the shake, because it stops all the node's actions and would end a
    // shake already started.
    resetPosition(node, home);
    if (what.shake) shakeNode(node, 0, kToolShakeY, kToolShakeTime);
    if (what.hideHint && hintOwner_) hintOwner_->hideIndication(0);
    if (what.stopSounds) Music::stopAllEffect();
}

// ---- the eye ----

void Animations::iMover(float k, eng::Node* eye, eng::Vec2 rest, eng::Vec2 touch) {
    if (!eye) return;
    eye->stopAllActions();
    eng::Vec2 e = eye->convertToWorldSpace(eye->position());
    eng::log("eye position  = %f,%f", e.x, e.y);
    // The quadrant, counted anticlockwise from the upper right, only goes to the log; the position
    // does not depend on it.
    int q = 0;
    if (touch.x > e.x && touch.y > e.y) {
        q = 1;
    } else if (touch.x < e.x && touch.y > e.y) {
        q = 2;
    } else if (touch.x < e.x && touch.y < e.y) {
        q = 3;
    } else if (touch.x > e.x && touch.y < e.y) {
        q = 4;
    }
    // Level with the eye (q = 0) the same rule holds: the pupil stays within its reach of
    // the resting point on the level axis. Putting it at the eye's world position threw it
    // out of the face.
    const eng::Vec2 next{rest.x + k * (touch.x - e.x) / (640 - e.x),
                         rest.y + k * (touch.y - e.y) / (960 - e.y)};
    eye->setPosition(next);
    eng::log("%d", q);
}

// ---- scenes ----

void Animations::runScene(std::shared_ptr<eng::Scene> scene) {
    eng::director().replaceScene(std::move(scene));
}

// ---- music toggle ----

std::shared_ptr<eng::MenuItem> Animations::getSoundButton(eng::Vec2 position) {
    return Music::createSoundButton(position, soundOn,
                                    [this](eng::MenuItem* sender) { soundButtonCallback(sender); });
}

void Animations::soundButtonCallback(eng::MenuItem* sender) {
    // Presses do nothing until the scene has handed the button to setSoundButton.
    if (sender && sender == soundButton) toggleSound();
}

void Animations::toggleSound() {
    // soundOn is passed by reference, so the field itself flips; the stored "KSound" carries the
    // new state to the next scene's constructor.
    Music::flipSound(soundOn, soundButton);
}
