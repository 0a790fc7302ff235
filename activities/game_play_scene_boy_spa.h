// Boy spa: the boy gets a shave and a wash. Five tools, one after the other, are
// used on his face (foam, razor, face wash, shower head, towel); every finger
// movement of a dragged tool over the face fades a face layer by one step, and when
// the layer has gone far enough the tool goes home and the next one is offered. The
// face wash only needs a tap: it goes to the face by itself and drips. After the
// towel the completion sequence pays the coins. Home leads to the activity
// selection, Next to the boy's dress-up. Level 8.
#pragma once

#include <array>
#include <memory>

#include "components/eye_followers.h"
#include "components/tool_steps.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class ParticleSystem;
class Timeline;
struct Touch;
}  // namespace eng

class GamePlaySceneBoySpa : public loadAd {
  public:
    static constexpr int kTools = 6;       // "btn0".."btn5"; "btn5" takes no part
    static constexpr int kFaceLayers = 7;  // "face0".."face6"
    // The steps, by the tool used in each; Done once the towel has finished.
    enum Step : int { Foam = 0, Razor, FaceWash, Shower, Towel, Done };

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneBoySpa> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);

    // The face area every dragged tool is tested against (layer coordinates).
    static eng::Rect faceArea();

    // State, for tests.
    eng::Node* spaRoot() const { return root_; }
    eng::Node* boy() const { return boy_; }
    int step() const { return tools_.step(); }
    const ToolSteps& tools() const { return tools_; }
    eng::Node* faceLayer(int i) const { return faces_[i]; }
    const EyeFollowers& eyes() const { return eyes_; }
    eng::ParticleSystem* showerSpray() const { return spray_; }
    eng::ParticleSystem* drops() const { return drops_; }
    eng::ParticleSystem* steam() const { return steam_; }
    bool isTouchEnabled() const { return touchGate; }
    const ActivityFrame& frame() const { return frame_; }

  private:
    void buildContent();  // set-up steps 1-5, inside the frame
    void pickTool(int step);
    void tapFaceWash();
    void washArrived();   // W1
    void washDripped();   // W2
    void washReturned();  // W3
    // One movement over the face: the step's layers change by one. True when the
    // step's end is reached.
    bool paintStep(int step);
    void endStep(int step);

    ActivityFrame frame_;
    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    eng::Node* boy_ = nullptr;
    std::shared_ptr<eng::Timeline> boyTimeline_;
    ToolSteps tools_;
    std::array<eng::Node*, kFaceLayers> faces_{};
    EyeFollowers eyes_;
    eng::ParticleSystem* spray_ = nullptr;
    eng::ParticleSystem* drops_ = nullptr;
    eng::ParticleSystem* steam_ = nullptr;
};
