// Eating, the last activity of the trip: a tap on the container pours it into the
// blender, a tap on the blender makes the drink, then the couple sits down to five
// dishes and every tap on one sends it to a mouth. The fifth dish eaten runs the
// completion sequence; the camera frames the table and opens the photo result.
// Home leads to the activity selection; Next never shows. Level 10.
#pragma once

#include <array>
#include <memory>

#include "components/eye_followers.h"
#include "components/tool_steps.h"
#include "engine/event/event_dispatcher.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class Sprite;
class Timeline;
struct Touch;
}  // namespace eng

class GamePlaySceneEating : public loadAd {
  public:
    static constexpr int kItems = 9;
    // Named steps of the toolkit's current-item index.
    static constexpr int kContainer = 0;  // btn0: tap to pour
    static constexpr int kBlender = 3;    // btn3: tap to blend
    static constexpr int kFirstFood = 4;  // btn4..btn8: tap to serve (4..6 the girl's)
    static constexpr int kBoyFood = 7;    // btn7 goes to the boy
    static constexpr int kDrink = 8;      // btn8 comes back after being drunk

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneEating> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);
    void captureCallback(bool success, const std::string& path);

    // Where food item i flies to be eaten (layer coordinates).
    static eng::Vec2 servingTarget(int i);

    // State, for tests.
    eng::Node* eatingRoot() const { return root_; }
    eng::Node* item(int i) const { return items_.node(i); }
    eng::Vec2 startPosition(int i) const { return items_.home(i); }
    eng::Node* girl() const { return girl_; }
    eng::Node* boy() const { return boy_; }
    eng::Vec2 girlRest() const { return girlRest_; }
    eng::Vec2 boyRest() const { return boyRest_; }
    eng::Node* fixedPart(int i) const { return fixed_[i]; }
    const EyeFollowers& eyes() const { return eyes_; }
    int step() const { return items_.step(); }
    bool isEaten(int i) const { return eaten_[i]; }
    bool completionStarted() const { return frame_.completed; }
    bool isTouchEnabled() const { return touchGate; }
    const ActivityFrame& frame() const { return frame_; }
    eng::Sprite* photoFrame() const { return photoFrame_; }

  private:
    void buildContent();
    // The container's pour: P1 empties it, P2 fills the jar, P3 points at the blender.
    void pour();
    void blend();
    void serve(int i);
    // The highest-indexed food item whose box holds p, or -1.
    int foodAt(eng::Vec2 p) const;
    bool onBlender(eng::Vec2 p);
    void pressCamera();
    // A failed capture gives the scene back as it was before the camera press.
    void captureFailed(const char* why);

    ActivityFrame frame_;
    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    std::shared_ptr<eng::Timeline> boyTimeline_;
    std::shared_ptr<eng::Timeline> girlTimeline_;
    eng::Node* girl_ = nullptr;
    eng::Node* boy_ = nullptr;
    eng::Vec2 girlRest_, boyRest_;
    ToolSteps items_;
    std::array<bool, kItems> eaten_{};
    // What the completion sequence still owes; the camera settles it before it leaves.
    std::array<eng::Node*, 3> fixed_{};
    std::array<eng::Vec2, 3> fixedPositions_{};
    EyeFollowers eyes_;
    eng::Sprite* photoFrame_ = nullptr;
    bool handWasVisible_ = false;  // the hint's hand before the camera hid it
    // What the camera press took from the dispatcher, for a failed capture.
    eng::SavedListeners savedListeners_;
};
