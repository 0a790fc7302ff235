// The packing activity.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate):
//
//   event  | where / state                              | what happens
//   -------+--------------------------------------------+------------------------------------
//   began  | gate closed                                | sparkle only; the touch is claimed
//   began  | on unplaced items (overlap: lowest index)  | picked: its actions stop,
//          |                                            | "selection.mp3", z 5, held, hint
//          |                                            | at (406, 375), dragging
//   began  | on a placed item only, or empty ground     | nothing picked; claimed
//   began  | no item box; in "fixed1".."fixed3"         | item 12 picked (unless placed)
//   began  | no item box; in "fixed0"                   | item 9 picked (unless placed)
//   began  | nothing picked, inside "btn13"             | not claimed (returns false)
//   moved  | held item, gate open, not over "fixed5"    | the item follows the finger
//   moved  | held item's box meets "fixed5"             | dropped: hint hides, gate closes,
//          |                                            | flies over its place and settles;
//          |                                            | gate opens on landing (0.8 s), or
//          |                                            | 3 s later for the 6th and the 13th
//   ended  | held item, gate open (not dropped)         | glides back to its start in 0.5 s,
//          |                                            | z 2, hint hides, freed
//   ended  | after a drop, or nothing held              | sparkle stops, nothing else
//   cancel | any                                        | as ended
#include "activities/game_play_scene_packing.h"

#include "components/coins.h"
#include "components/completion_sequence.h"
#include "components/indication.h"
#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/log.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlayScenePacking";
constexpr const char* kSceneFile = "packing.csb";
constexpr const char* kStartAnimation = "AnimStart";
constexpr const char* kBagAnimation = "bag";
constexpr const char* kHalfAnimation = "halfDone";
constexpr const char* kFinalAnimation = "halfDone1";
constexpr const char* kStartLine = "packing/s-start.mp3";
constexpr const char* kLinePrefix = "packing/s";  // + 1..3 + ".mp3"
constexpr int kFirstLine = 1, kLineCount = 3;
constexpr const char* kGirlLine = "packing/girl-speak.mp3";
constexpr const char* kBoyLine = "packing/boy-speak.mp3";
constexpr const char* kReminderKey = "packingReminder";

constexpr int kRootZ = 1;

constexpr int kDropZoneZ = 4;
constexpr int kHeldZ = 5;     // a picked item, over the drop zone
constexpr int kRestZ = 2;     // a landed or released item, behind the drop zone
constexpr int kSpeakerZ = 6;  // the speaking character comes to the front
constexpr int kGirlTag = 23, kBoyTag = 62;
constexpr int kBtn12 = 12, kBtn9 = 9;

constexpr eng::Vec2 kHintPosition{406, 375};
constexpr int kHintDx = 0, kHintDy = 10;
constexpr float kHintStep = 0.3f;  // seconds each way

constexpr float kHopHeight = 10;  // points
constexpr float kHopStep = 0.3f;  // seconds up, the same down
constexpr int kHops = 2;
constexpr double kReminderEvery = 3.5;  // seconds
constexpr double kIntroTail = 0.5;      // seconds after the "bag" animation's whole seconds
constexpr int kFramesPerSecond = 30;    // the divisor of the "bag" animation's length

constexpr float kRiseAbove = 100;         // points above the target where the flight pauses
constexpr double kFlyUp = 0.5;            // seconds to the point above the target
constexpr double kSettle = 0.3;           // seconds down into place, turning
constexpr double kSpeechWait = 3.0;       // seconds after landing before call C
constexpr double kSpeakDelay = 0.5;       // seconds before the character's line
constexpr double kCompletionDelay = 2.0;  // seconds after the last landing

struct Target {
    eng::Vec2 position;
    float rotation;  // degrees
};
constexpr Target kTargets[GamePlayScenePacking::kItems] = {
    {{477, 130}, 90}, {{347, 112}, 0}, {{397, 110}, 0},  {{526, 132}, 0}, {{388, 95}, 0},
    {{452, 108}, 0},  {{472, 105}, 0}, {{532, 126}, 74}, {{456, 100}, 0}, {{465, 122}, 0},
    {{342, 111}, 0},  {{431, 115}, 0}, {{428, 129}, 0},
};

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlayScenePacking);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlayScenePacking::createScene() {
    return createSceneWith<GamePlayScenePacking>();
}
std::shared_ptr<GamePlayScenePacking> GamePlayScenePacking::create() {
    return createLayer<GamePlayScenePacking>();
}

eng::Vec2 GamePlayScenePacking::targetPosition(int i) {
    return kTargets[i].position;
}
float GamePlayScenePacking::landingRotation(int i) {
    return kTargets[i].rotation;
}

bool GamePlayScenePacking::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* sender) { buttonCallback(sender); }, [this] { loadRoom(); });
    return true;
}

void GamePlayScenePacking::loadRoom() {
    // 1. The room and its timeline.
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ, kStartAnimation, false);
    root_ = stage.root;
    timeline_ = stage.timeline;

    // 2-5. Items, their start places, the extra touch areas and the drop zone.
    itemCount_ = kItems;
    dragging_ = false;
    for (int i = 0; i < kItems; ++i) {
        items_[i] = root_->getChildByName("btn" + std::to_string(i));
        if (!items_[i]) {
            eng::log("packing: %s has no btn%d", kSceneFile, i);
            auto stand_in = eng::Node::create();
            items_[i] = stand_in.get();
            root_->addChild(std::move(stand_in));
        }
        startPositions_[i] = items_[i]->position();
        held_[i] = false;
        placed_[i] = false;
    }
    btn13_ = root_->getChildByName("btn13");
    extraAreas_[0] = items_[kBtn9]->getChildByName("fixed0");
    for (int k = 1; k <= 3; ++k) {
        extraAreas_[k] = items_[kBtn12]->getChildByName("fixed" + std::to_string(k));
    }
    dropZone_ = root_->getChildByName("fixed5");
    if (dropZone_) dropZone_->setLocalZOrder(kDropZoneZ);
}

void GamePlayScenePacking::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect(kStartLine, false);
    if (timeline_) timeline_->play(kBagAnimation, false);
    enableTouch();
    const double wait = timelineWait(getAnimationTotalFrames(timeline_.get(), kBagAnimation),
                                     kFramesPerSecond, kIntroTail);
    auto startReminder = eng::call([this] {
        // Every item schedules the same reminder; once everything is packed it has
        // nothing left to point at.
        if (placedCount() == itemCount_) return;
        schedule(kReminderKey, kReminderEvery, [this](double dt) { timerCallback(dt); });
    });
    runAction(eng::sequence({eng::delay(wait), eng::call([this, startReminder] {
                                 for (eng::Node* it : items_) {
                                     it->runAction(eng::sequence({hopAction(), startReminder}));
                                 }
                             })}));
}

eng::Action GamePlayScenePacking::hopAction() {
    return eng::repeat(eng::sequence({eng::moveBy(kHopStep, {0, kHopHeight}),
                                      eng::moveBy(kHopStep, {0, -kHopHeight})}),
                       kHops);
}

void GamePlayScenePacking::timerCallback(double) {
    if (dragging_) return;
    for (int i = 0; i < itemCount_; ++i) {
        if (!placed_[i]) {
            items_[i]->runAction(hopAction());
            return;
        }
    }
}

int GamePlayScenePacking::placedCount() const {
    int c = 0;
    for (int i = 0; i < itemCount_; ++i) c += placed_[i] ? 1 : 0;
    return c;
}

bool GamePlayScenePacking::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    startSparkleAt(p);
    if (!touchGate) return true;

    int taken = -1;
    for (int i = 0; i < itemCount_ && taken < 0; ++i) {
        if (!placed_[i] && items_[i]->boundingBox().contains(p)) taken = i;
    }
    if (taken < 0) {
        bool onBag = false;
        for (int k = 1; k <= 3; ++k) {
            if (extraAreas_[k] && getChildRect(items_[kBtn12], extraAreas_[k]).contains(p))
                onBag = true;
        }
        if (onBag && !placed_[kBtn12]) {
            taken = kBtn12;
        } else if (extraAreas_[0] && getChildRect(items_[kBtn9], extraAreas_[0]).contains(p) &&
                   !placed_[kBtn9]) {
            taken = kBtn9;
        }
    }
    if (taken < 0) return !(btn13_ && btn13_->boundingBox().contains(p));

    eng::Node* it = items_[taken];
    currentItem_ = taken;
    onBtnTouchDrag(it, true);
    it->setLocalZOrder(kHeldZ);
    held_[taken] = true;
    if (hint) hint->showIndication(kHintPosition, kHintDx, kHintDy, kHintStep);
    dragging_ = true;
    return true;
}

void GamePlayScenePacking::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    const int i = currentItem_;
    if (!touchGate || i < 0 || i >= itemCount_ || !held_[i]) return;
    items_[i]->setPosition(p);
    if (dropZone_ && checkCollosion(items_[i], dropZone_)) dropItem(i);
}

void GamePlayScenePacking::dropItem(int i) {
    stopSparkle();
    placed_[i] = true;
    held_[i] = false;
    if (hint) hint->hideIndication(0);
    disableTouch();
    const eng::Vec2 target = kTargets[i].position;
    auto callA = eng::call([this, i] {
        playRandomExpression(kLinePrefix, kFirstLine, kLineCount);
        items_[i]->setLocalZOrder(kRestZ);  // behind the drop zone
    });
    auto callB = eng::call([this, i] { landed(i); });
    auto callC = eng::call([this, i] { afterLanding(i); });
    items_[i]->runAction(eng::sequence(
        {eng::moveTo(kFlyUp, {target.x, target.y + kRiseAbove}), callA,
         eng::spawn({eng::moveTo(kSettle, target), eng::rotateTo(kSettle, kTargets[i].rotation)}),
         callB, eng::delay(kSpeechWait), callC}));
}

void GamePlayScenePacking::landed(int i) {
    const int c = placedCount();
    countAtLanding_[i] = c;
    auto playOnRoot = [this](int speakerTag, const char* animation, const char* line) {
        if (eng::Node* speaker = root_->getChildByTag(speakerTag))
            speaker->setLocalZOrder(kSpeakerZ);
        endTimeline_ = runTimeline(root_, kSceneFile, animation, false);
        playEffectWithDelay(line, kSpeakDelay, this);
    };
    if (c == itemCount_ / 2) {
        playOnRoot(kGirlTag, kHalfAnimation, kGirlLine);  // touch stays off until call C
    } else if (c == itemCount_) {
        playOnRoot(kBoyTag, kFinalAnimation, kBoyLine);
        unschedule(kReminderKey);
        runAction(eng::sequence({eng::delay(kCompletionDelay), eng::call([this] {
                                     runCompletionSequence(frame_.row->panel, frame_.row->divisor);
                                 })}));
    } else {
        enableTouch();
        dragging_ = false;
    }
}

void GamePlayScenePacking::afterLanding(int i) {
    // Only the item whose landing paused the play gives the touch back: an earlier
    // item's call C, 3 s after its own landing, may fall while the sixth is still in
    // the air, and recounting then would open the touch too soon.
    const int c = countAtLanding_[i];
    if (c == itemCount_ / 2 || c == itemCount_) {
        enableTouch();
        dragging_ = false;
    }
}

void GamePlayScenePacking::onTouchEnded(const eng::Touch&) {
    stopSparkle();
    const int i = currentItem_;
    if (!touchGate || i < 0 || i >= itemCount_ || !held_[i]) return;
    onBtnTouchEnded(items_[i], startPositions_[i], {.hideHint = true});
    items_[i]->setLocalZOrder(kRestZ);
    held_[i] = false;
    dragging_ = false;
}

void GamePlayScenePacking::buttonCallback(eng::MenuItem* sender) {
    handleHomeNext(*this, *frame_.row, frame_.buttons, sender);
}

void GamePlayScenePacking::runCompletionSequence(int panelNumber, int frameDivisor) {
    ::runCompletionSequence(*this, frame_.coins, frame_.buttons.next, panelNumber, frameDivisor);
}
