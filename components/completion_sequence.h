// The end of every activity: the completion sound, the activity's own panel
// ("complete<N>.csb", animation "showCompletion"), the level-up badge
// ("levelUp.csb", animation "starAnimation") growing in over it with the big
// burst, then 10 coins paid into the basket and the Next button set shaking.
//
// Timing from the call (d = the activity's frame divisor, F = the panel's
// "showCompletion" length in timeline frames):
//   wait w = F / d (integer division) + 0.5 s
//   w          the burst restarts, the badge grows in 0.3 s
//   w + 0.3    the badge plays "starAnimation"
//   w + 2.3    updateCoins(10), Next starts shaking (10 points right and back, 0.5 s each)
//   w + 2.6    the badge has shrunk back to nothing
#pragma once

#include <memory>

namespace eng {
class Node;
}
class Animations;
class Coins;

// Names of the two pop-ups under the scene layer.
inline constexpr const char* kCompletionPanelName = "completionPanel";
inline constexpr const char* kLevelUpBadgeName = "levelUpBadge";

// The coins a started sequence still owes. A scene left by a way the player did not
// choose to leave by (Eating's camera, which is its only way on) settles them first;
// Home and Next simply drop them with the scene.
class CompletionPayment {
  public:
    CompletionPayment(Animations& layer, Coins* coins, eng::Node* nextButton)
        : layer_(&layer), coins_(coins), next_(nextButton) {}
    bool owed() const { return !paid_; }
    // The award and the shaking Next, once: the sequence's own step pays nothing after.
    void payNow();

  private:
    Animations* layer_;
    Coins* coins_;
    eng::Node* next_;
    bool paid_ = false;
};

// Starts the sequence on `layer` and returns at once; the rest runs as actions of
// the badge, so leaving the scene drops it. `coins` and `nextButton` may be null
// (then that step is skipped). The caller runs it once per visit; the handle lives as
// long as the caller keeps it or the badge's steps are pending, and belongs to the
// scene (its pointers are the scene's nodes).
std::shared_ptr<CompletionPayment> runCompletionSequence(Animations& layer, Coins* coins,
                                                         eng::Node* nextButton, int panelNumber,
                                                         int frameDivisor);
