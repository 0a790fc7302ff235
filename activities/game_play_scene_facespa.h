// The Face spa, the fourth activity: the girl's face is treated with eight tools in a
// fixed order. A mask is rubbed on, showered off and towelled dry twice, each pass
// started by tapping a mask source; then come the steamer, lemon slices for the eyes
// and the pimple remover, and the completion sequence pays the coins. Home leads to
// the activity selection, Next to the Hair spa. Level 4.
#pragma once

#include <memory>
#include <vector>

#include "activities/spa_stage.h"
#include "components/tool_steps.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class ParticleSystem;
class Sprite;
struct Touch;
}  // namespace eng

class GamePlaySceneFacespa : public loadAd {
  public:
    static constexpr int kTools = 9;        // "btn0" .. "btn8"
    static constexpr int kFaceLayers = 11;  // "face0" .. "face10"

    // The steps; the tool of each step is "btn" + its number.
    enum Step : int {
        FirstMaskTap = 0,   // tap the first mask source: the applicator dips
        MaskRub = 1,        // rub the mask of the pass on
        ShowerRub = 2,      // shower it off
        TowelRub = 3,       // towel the face dry
        SecondMaskTap = 4,  // tap the second mask source: back to MaskRub, pass 1
        SteamerTap = 5,
        LemonDrag = 6,
        PimpleDrag = 7,
        Finished = 8,
    };
    // Face layers: "face0" .. "face5" are the pimples.
    static constexpr int kFirstMask = 6, kSecondMask = 7, kLemonLeft = 8, kLemonRight = 9,
                         kWetLayer = 10;

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneFacespa> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);

    // The zone the painting tools rub over, from "face6" as it stands now.
    eng::Rect paintingZone() const;

    // State, for tests.
    int step() const { return tools_.step(); }
    int pass() const { return pass_; }
    bool isTouchEnabled() const { return touchGate; }
    const ToolSteps& tools() const { return tools_; }
    eng::Node* tool(int i) const { return tools_.node(i); }
    eng::Node* faceLayer(int k) const { return face_.at(k); }
    eng::Node* plate() const { return plate_; }
    eng::Node* spaRoot() const { return stage_.root; }
    const SpaStage& stage() const { return stage_; }
    eng::ParticleSystem* showerParticles() const { return shower_; }
    eng::ParticleSystem* steamParticles() const { return steam_; }
    const ActivityFrame& frame() const { return frame_; }

  private:
    void buildContent();
    // The mask source `source` (0 or 4) was tapped: the applicator dips (calls J1 to J3).
    void dipApplicator(int source);
    void steam();  // calls S1 to S3
    // One finger movement of the held tool of a painting step over the zone.
    void rubMask(const eng::Rect& zone);
    void rubShower(const eng::Rect& zone);
    void rubTowel(const eng::Rect& zone);
    void towelDone();
    void restLemons();     // calls L1 to L3
    void removePimples();  // calls R0 to R6
    eng::Node* maskOfPass() const { return face_[pass() == 0 ? kFirstMask : kSecondMask]; }
    eng::Node* lemonPair() const;  // "c1" of the lemon slices, or null
    eng::Sprite* towel() const;    // the towel's picture changes when it is wet

    ActivityFrame frame_;
    SpaStage stage_;
    ToolSteps tools_;
    std::vector<eng::Node*> face_;
    eng::Node* plate_ = nullptr;
    eng::Vec2 plateHome_;
    eng::ParticleSystem* shower_ = nullptr;
    eng::ParticleSystem* steam_ = nullptr;
    int pass_ = 0;  // 0 for the first mask, 1 for the second
};
