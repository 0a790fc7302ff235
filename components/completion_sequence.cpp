// The activity completion sequence and its table of panels.
#include "components/completion_sequence.h"

#include <memory>

#include "components/coins.h"
#include "engine/action/action.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "shell/animations.h"
#include "shell/music.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSound = "apply-on-completion-popup.mp3";
constexpr const char* kBadgeFile = "levelUp.csb";
constexpr const char* kPanelAnimation = "showCompletion";
constexpr const char* kBadgeAnimation = "starAnimation";
constexpr eng::Vec2 kCentre{320, 480};
constexpr float kPanelScale = 0.8f;
constexpr int kPopupZ = 12;
constexpr int kBadgeRestFrame = 1;
constexpr double kExtraWait = 0.5;  // seconds after the panel's whole seconds
constexpr double kBadgeGrow = 0.3;  // seconds, in and out
constexpr double kPayDelay = 2.0;   // seconds after the star animation starts
constexpr int kCoinsPaid = 10;
constexpr float kShakeX = 10, kShakeTime = 0.5f;  // points, seconds each way

// The file's tree placed at the centre, or an empty node when the file is missing,
// so the timing still holds.
eng::Node* addPopup(Animations& layer, const std::string& file, float scale, const char* name) {
    auto node = eng::loadSceneFile(file);
    if (!node) node = eng::Node::create();
    node->setName(name);
    node->setPosition(kCentre);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setScale(scale);
    eng::Node* raw = node.get();
    layer.addChild(std::move(node), kPopupZ);
    return raw;
}

}  // namespace

void CompletionPayment::payNow() {
    if (paid_) return;
    // Set before the work, so the sequence's step and an early call by the scene pay once between
    // them. It is set even when there is no basket or button, and owed() is then false too.
    paid_ = true;
    if (coins_) coins_->updateCoins(kCoinsPaid);
    if (next_) layer_->shakeNode(next_, kShakeX, 0, kShakeTime);
}

std::shared_ptr<CompletionPayment> runCompletionSequence(Animations& layer, Coins* coins,
                                                         eng::Node* nextButton, int panelNumber,
                                                         int frameDivisor) {
    Music::playEffect(kSound, false);

    const std::string panelFile = "complete" + std::to_string(panelNumber) + ".csb";
    eng::Node* panel = addPopup(layer, panelFile, kPanelScale, kCompletionPanelName);
    std::shared_ptr<eng::Timeline> panelTimeline = eng::loadTimeline(panelFile);
    if (panelTimeline) {
        // The timeline advances as an action of the panel, so it has to be running there before
        // play() can show anything.
        panel->runAction(panelTimeline->action());
        // A call of its own, so the animation starts with the next frame.
        panel->runAction(eng::sequence(
            {eng::call([panelTimeline] { panelTimeline->play(kPanelAnimation, false); })}));
    }

    // Scale 0 keeps the badge invisible until the sequence below grows it.
    eng::Node* badge = addPopup(layer, kBadgeFile, 0, kLevelUpBadgeName);
    std::shared_ptr<eng::Timeline> badgeTimeline = eng::loadTimeline(kBadgeFile);
    if (badgeTimeline) {
        badge->runAction(badgeTimeline->action());
        badgeTimeline->gotoFrameAndPause(kBadgeRestFrame);
    }

    const int frames = layer.getAnimationTotalFrames(panelTimeline.get(), kPanelAnimation);
    // With 150 frames and a divisor of 60 this is 2 + 0.5 = 2.5 s.
    const double wait = timelineWait(frames, frameDivisor, kExtraWait);

    Animations* scene = &layer;
    // Shared by the caller and the pending step, so whichever pays first is seen by the other.
    auto payment = std::make_shared<CompletionPayment>(layer, coins, nextButton);
    // Everything hangs on the badge, which exists even without its file, so the coins are paid
    // either way. For a wait of 2.5 s the burst comes at 2.5, the star animation at 2.8, the
    // payment at 4.8, and the badge is gone at 5.1.
    badge->runAction(eng::sequence({
        eng::delay(wait),
        eng::call([scene] { scene->startExplosion(0); }),
        eng::easeCubicInOut(eng::scaleTo(kBadgeGrow, 1.0f)),
        eng::call([badgeTimeline] {
            // The captured pointer keeps the timeline alive until this step; without one the badge
            // only grows and shrinks.
            if (badgeTimeline) badgeTimeline->play(kBadgeAnimation, false);
        }),
        eng::delay(kPayDelay),
        eng::call([payment] { payment->payNow(); }),
        eng::easeCubicInOut(eng::scaleTo(kBadgeGrow, 0.0f)),
    }));
    return payment;
}
