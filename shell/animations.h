// The middle link of every scene layer: the frame's shared state and the toolkit
// of small behaviours every scene calls (touch gate, shakes and slides, the eye
// that follows the finger, the particle effects, tool reactions, texture swaps,
// timeline lengths, random voice lines) and the music toggle.
#pragma once

#include <memory>
#include <string>

#include "engine/core/menu.h"
#include "shell/load_banner.h"
#include "shell/scene_hint.h"

class Indication;
namespace eng {
class ParticleSystem;
class Sprite;
class Timeline;
}  // namespace eng

// What a tap on a tool that stays in place does besides stopping it (onBtnTouchStatic),
// named at the call: {.hideHint = true, .playSound = true}.
struct ToolTouch {
    bool hideHint = false;   // the hint hides
    bool playSound = false;  // the button sound
    bool lockTouch = false;  // touches stay off until the tool's effect turns them on
};

// What letting go of a tool does besides its glide home (onBtnTouchEnded).
struct ToolRelease {
    bool shake = false;       // it shakes once home
    bool stopSounds = false;  // every effect stops
    bool hideHint = false;    // the hint hides
};

class Animations : public loadBanner {
  public:
    Animations();
    ~Animations() override;

    // Touch gating.
    void enableTouch() { touchGate = true; }
    void disableTouch() { touchGate = false; }
    void enableSceneTouch();
    void disableSceneTouch();

    // Node motion; positions in the node's parent space, times in seconds.
    void shakeNode(eng::Node* node, float dx, float dy, float t);
    void scaleUpDown(eng::Node* node, float t, float s1, float s2);
    void resetPosition(eng::Node* node, eng::Vec2 pos, bool stopFirst = true);
    void setPositionScreenLeft(eng::Node* node, eng::Vec2 pos, float t);
    void setPositionScreenRight(eng::Node* node, eng::Vec2 pos, float t);
    void setPositionScreenButtom(eng::Node* node, eng::Vec2 pos, float t);

    // Queries.
    bool checkCollosion(eng::Node* a, eng::Node* b);
    eng::Rect getChildRect(eng::Node* parent, eng::Node* child);
    int getAnimationTotalFrames(eng::Timeline* timeline, const std::string& name);

    // Effects and sounds.
    eng::ParticleSystem* renderExplosion(eng::Node* node, int z);
    eng::ParticleSystem* renderLittleExplosion(eng::Node* node, int z);
    // Both effects on this layer at z-order z, kept in the big-burst and sparkle fields.
    void addBursts(int z);
    void startExplosion(float delay);
    void changeTexture(eng::Sprite* sprite, const std::string& path);
    void playRandomExpression(const std::string& prefix, int first, int count);

    // The touch sparkle under the finger, in the layer's space.
    void startSparkleAt(eng::Vec2 p);
    void moveSparkleTo(eng::Vec2 p);
    void stopSparkle();

    // Tool reactions. Each stops the node's actions; the options say what else happens.
    void onBtnTouchStatic(eng::Node* node, ToolTouch what);
    void onBtnTouchDrag(eng::Node* node, bool playSound);
    void onBtnTouchEnded(eng::Node* node, eng::Vec2 home, ToolRelease what);

    // The eye that follows the finger: k points at most towards `touch` from `rest`.
    void iMover(float k, eng::Node* eye, eng::Vec2 rest, eng::Vec2 touch);

    // Replaces the running scene at once, without a transition.
    void runScene(std::shared_ptr<eng::Scene> scene);

    // Music toggle.
    std::shared_ptr<eng::MenuItem> getSoundButton(eng::Vec2 position);
    void soundButtonCallback(eng::MenuItem* sender);
    void toggleSound();

    // The scene's music toggle, kept in the sound-button field.
    void setSoundButton(eng::MenuItem* item) { soundButton = item; }
    eng::MenuItem* getSoundButtonItem() const { return soundButton; }
    // Whether getSoundButton gives the sound-on faces.
    bool soundButtonIsOn() const { return soundOn; }

    // The scene keeps its hint for its lifetime; `hint` points at it by its own type.
    template <typename H>
    H* adoptHint(std::unique_ptr<H> owned) {
        H* raw = owned.get();
        hint = raw;
        hintOwner_ = std::move(owned);
        return raw;
    }
    Indication* hintIndicator() const { return hint; }

  protected:
    // The frame's shared state, in the order every scene relies on.
    Indication* hint = nullptr;  // owned through hintOwner_
    bool touchGate = false;
    std::string burstSound = "completion.mp3";
    std::string buttonSound = "selection.mp3";
    eng::ParticleSystem* bigBurst = nullptr;
    eng::ParticleSystem* touchSparkle = nullptr;
    bool soundOn = false;
    eng::MenuItem* soundButton = nullptr;

  private:
    std::unique_ptr<SceneHint> hintOwner_;
};
