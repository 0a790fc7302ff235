// The airport, the second activity of the trip: a fixed chain of steps at the
// check-in. The passport is dragged onto the tray, scanned and stamped, twice (the
// boy's, then the girl's); then the three bags go one by one onto the bag checker;
// last the girl takes the keys, and the completion sequence pays the coins. The
// couple breathe, follow the finger with their eyes and speak now and then. Home
// leads to the activity selection, Next to the cleaning. Level 2.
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

class GamePlaySceneAirport : public loadAd {
  public:
    // Items "btn0" .. "btn6" by what they are; a step's number is the item it waits for.
    enum Item { Document = 0, Stamp = 1, FirstBag = 2, LastBag = 4, Keys = 5, Ticket = 6 };
    // The step counter: which item answers a touch.
    enum Step {
        ReadDocument = 0,
        StampDocument = 1,
        CheckFirstBag = 2,
        CheckLastBag = 4,
        TakeKeys = 5,
        Finished = 6,
    };
    static constexpr int kItems = 7;
    // The fixed parts "fixed<n>" by role.
    enum FixedPart : int {
        kBoyScreen = 0,  // shown after each scan
        kGirlScreen = 1,
        kQueueLeft = 2,  // go behind the couple at the intro
        kQueueRight = 3,
        kTray = 4,          // the passport's drop zone
        kScanner = 5,       // leaves with the tray
        kNoFixedPart = 6,   // the scene has no "fixed6"
        kApprovedMark = 7,  // the stamp's print, hidden after each
        kBeltRail = 8,      // goes over a picked bag
        kChecker = 9,       // the bags' drop zone
        kXrayHood = 10,     // covers a bag on the checker
        kScanBeam = 11,     // scanner lights
        kScanDone = 12,
        kBagSignLeft = 13,  // gone after the first bag
        kBagSignRight = 14,
    };
    static constexpr int kFixedParts = 15;  // "fixed0" .. "fixed14"

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneAirport> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);

    // Where a bag comes down on the checker in step `step` (2 to 4).
    static eng::Vec2 bagLandingPoint(int step);

    // State, for tests.
    int step() const { return tools_.step(); }
    int pass() const { return pass_; }
    bool isTouchEnabled() const { return touchGate; }
    eng::Node* airportRoot() const { return root_; }
    eng::Node* item(int i) const { return tools_.node(i); }
    eng::Vec2 startPosition(int i) const { return tools_.home(i); }
    bool isHeld(int i) const { return tools_.isHeld(i); }
    // Whether item i is still gliding onto the screen (a touch takes it all the same).
    bool isArriving(int i) const;
    eng::Node* fixedPart(int i) const { return fixed_[i]; }
    eng::Vec2 fixedPosition(int i) const { return fixedPositions_[i]; }
    eng::Node* boy() const { return boy_; }
    eng::Node* girl() const { return girl_; }
    eng::Timeline* girlTimeline() const { return girlTimeline_.get(); }
    eng::Timeline* airportTimeline() const { return timeline_.get(); }
    const EyeFollowers& eyes() const { return eyes_; }
    const ActivityFrame& frame() const { return frame_; }

  private:
    void buildContent();
    // Glides item i to its start position (isArriving meanwhile).
    void glideIn(int i);
    void documentRead();
    void bagAccepted(int i);
    void runStampSequence();
    void takeKeys();
    void startGirlBreathing(double delay);

    eng::Node* fixed(int i) const { return fixed_[i]; }

    ActivityFrame frame_;
    ToolSteps tools_;
    int pass_ = 0;  // 0 for the boy's passport, 1 for the girl's

    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    std::array<eng::Node*, kFixedParts> fixed_{};
    std::array<eng::Vec2, kFixedParts> fixedPositions_{};
    eng::Node* boy_ = nullptr;
    eng::Node* girl_ = nullptr;
    std::shared_ptr<eng::Timeline> boyTimeline_;
    std::shared_ptr<eng::Timeline> girlTimeline_;
    eng::Vec2 boyAway_, girlAway_;  // where the couple stood when they left for the bags
    EyeFollowers eyes_;
    eng::ParticleSystem* ink_ = nullptr;
};
