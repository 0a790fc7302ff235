// The Hair spa, the fifth activity: the girl's hair is washed, rinsed, dried, cut and
// steamed with six tools in a fixed order. The shampoo pours at a tap, the sponge
// and the shower are rubbed over the head, the dryer blows at a tap, the comb and
// the scissors cut six strands, the steamer works a while, and the completion
// sequence pays the coins. Home leads to the activity selection, Next to Makeup.
// Level 5.
#pragma once

#include <memory>
#include <vector>

#include "activities/spa_stage.h"
#include "components/tool_steps.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class ParticleSystem;
struct Touch;
}  // namespace eng

class GamePlaySceneHairspa : public loadAd {
  public:
    static constexpr int kTools = 7;          // "btn0" .. "btn6"
    static constexpr int kHairLayers = 8;     // "hair0" .. "hair7"
    static constexpr int kStrands = 6;        // "hair0" .. "hair5"
    static constexpr int kScissors = kTools;  // the scissors' index among the tools

    // The steps; the tool of each step is "btn" + its number.
    enum Step : int {
        ShampooTap = 0,
        SpongeRub = 1,  // raises "hair7" (the foam)
        ShowerRub = 2,  // lowers "hair7", raises "hair6" (wet hair)
        DryerTap = 3,   // fades "hair6"
        CombDrag = 4,   // the scissors cut the strands
        SteamerDrag = 5,
        Finished = 6,
    };
    static constexpr int kWetLayer = 6, kFoamLayer = 7;

    // The strands in the order the scissors cut them, two on each leg of the comb.
    static constexpr int kStrandOrder[kStrands] = {1, 0, 5, 4, 3, 2};

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneHairspa> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);

    // The fixed zone over the head the tools work in (layer coordinates).
    static eng::Rect paintingZone();

    // State, for tests.
    int step() const { return tools_.step(); }
    bool isTouchEnabled() const { return touchGate; }
    const ToolSteps& tools() const { return tools_; }
    eng::Node* tool(int i) const { return tools_.node(i); }
    eng::Node* scissors() const { return tools_.node(kScissors); }
    eng::Node* hairLayer(int k) const { return hair_.at(k); }
    eng::Node* spaRoot() const { return stage_.root; }
    const SpaStage& stage() const { return stage_; }
    eng::ParticleSystem* showerParticles() const { return shower_; }
    eng::ParticleSystem* dropParticles() const { return drops_; }
    eng::ParticleSystem* dryerParticles() const { return dryerAir_; }
    const ActivityFrame& frame() const { return frame_; }

  private:
    // An action kept so that it alone can be stopped later: it runs under its own tag.
    struct KeptAction {
        eng::Node* node = nullptr;
        int tag = 0;
        void run(eng::Node* on, const eng::Action& action);
        void stop();
    };

    void buildContent();
    void pour();     // the shampoo bottle: calls P1 to P5
    void blowDry();  // the dryer: calls D1 to D3
    void rubSponge(const eng::Rect& zone);
    void rubShower(const eng::Rect& zone);
    void cut();    // the comb and the scissors: calls C1 to C6
    void steam();  // the steamer: calls S1 to S4
    // On the layer: wait, the flight of strand `first`, wait, the flight of `second`.
    void cutPair(int first, int second);
    bool isDragStep(int s) const;

    ActivityFrame frame_;
    SpaStage stage_;
    ToolSteps tools_;
    std::vector<eng::Node*> hair_;
    eng::ParticleSystem* shower_ = nullptr;
    eng::ParticleSystem* drops_ = nullptr;
    eng::ParticleSystem* dryerAir_ = nullptr;
    KeptAction keptShake_;     // the bottle's shaking, later the comb's wobbling
    KeptAction keptScissors_;  // the scissors' wobbling
};
