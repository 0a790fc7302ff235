// The cleaning activity.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch
// gate; the first row that applies decides):
//
//   event  | where / state                          | what happens                          |
//   claimed
//   -------+----------------------------------------+---------------------------------------+--------
//   began  | gate closed                            | sparkle only                          | yes
//   began  | step 2 on the brush / 3 on the sponge  | picked up (z 10), hint at its place,  | yes
//          |                                        | its cleaning sound loops              |
//   began  | step 4 on the stone holder             | gate closes; holder to the centre,    | no
//          |                                        | grows, stones fade in; step 5; gate   |
//          |                                        | opens 0.3 s later                     |
//   began  | step 5 on btn3 (inside the holder)     | gate closes; stones spread, holder    | no
//          |                                        | shrinks home; "halfDone1"; step 0;    |
//          |                                        | category buttons come in              |
//   began  | btn4 / btn5 (own box)                  | holder stops; grid opens on bed /     | no
//          |                                        | carpet                                |
//   began  | grid arrow                             | page turns                            | no
//   began  | visible thumbnail                      | pick: bed cover / carpet changes,     | yes
//          |                                        | its line; both chosen: completion     |
//          |                                        | (once), otherwise the burst           |
//   began  | anything else (holder in steps 2-3,    | nothing                               | yes
//          | btn3 in step 4, ...)                   |                                       |
//   moved  | held tool over its node (gate open)    | the node's opacity drops by one; below|
//          |                                        | 150 the hint hides; below 20 the step |
//          |                                        | ends: the tool leaves downward        |
//   moved  | held tool elsewhere                    | the tool follows the finger           |
//   ended  | held tool, step not done               | glides home and bobs, sounds stop,    |
//          |                                        | hint hides; the node keeps its opacity|
//   cancel | any                                    | as ended                              |
#include "activities/game_play_scene_cleaning.h"

#include "components/coins.h"
#include "components/indication.h"
#include "components/painting.h"
#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/log.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneCleaning";
constexpr const char* kSceneFile = "cleaning.csb";
constexpr const char* kEnterAnimation = "enter";
constexpr const char* kGirlAnimation = "halfDone";
constexpr const char* kBoyAnimation = "halfDone1";

constexpr const char* kStartLine = "cleaning/s-start.mp3";
constexpr const char* kDustLine = "cleaning/s-clean-dust.mp3";
constexpr double kDustLineDelay = 2.3;  // seconds after the start line
constexpr const char* kGirlLine = "cleaning/s-girl-come.mp3";
constexpr const char* kBoyLine = "cleaning/s-boy-come.mp3";
constexpr double kArrivalLineDelay = 0.5;  // seconds after the arrival starts
constexpr double kArrivalTail = 0.2;       // seconds after the arrival's whole seconds
constexpr int kArrivalDivisor = 30;        // frames a second of the arrivals' length
constexpr const char* kSpongeLine = "cleaning/s-water-clean.mp3";
constexpr const char* kHolderLine = "cleaning/s-stones-apply.mp3";
constexpr const char* kStonesSound = "cleaning/stones-apply.mp3";
constexpr const char* kPickLines[2] = {"cleaning/s-bed-colour.mp3", "cleaning/s-carpet-colour.mp3"};

constexpr int kRootZ = 0;
constexpr int kCoupleZ = 11;
constexpr int kToolZ = 3;
constexpr int kHeldToolZ = 10;

// The two cleaning steps, by step number.
struct CleaningStep {
    int cleaned;            // index of the fixed node it cleans
    eng::Vec2 hint;         // where the hint hand points
    const char* loopSound;  // plays while the tool is held
};
constexpr CleaningStep kBrushStep{1, {361, 236}, "cleaning/hand-brush-cleaning.mp3"};
constexpr CleaningStep kSpongeStep{0, {142, 183}, "cleaning/sponge-sound.mp3"};
constexpr int kHintDx = 0, kHintDy = 10;
constexpr float kHintStep = 0.3f;  // seconds each way

constexpr uint8_t kHintHidesBelow = 150;  // opacity
constexpr uint8_t kStepDoneBelow = 20;    // opacity

constexpr float kToolBob = 0.5f;    // seconds each way
constexpr float kStoneBob = 0.4f;   // seconds each way
constexpr double kLeaveDown = 0.5;  // seconds for a finished tool to drop away

constexpr eng::Vec2 kHolderOpen{320, 400};  // layer points
constexpr float kHolderOpenScale = 0.75f;
constexpr double kHolderOpenTime = 0.4;  // seconds
constexpr double kStonesFadeIn = 0.3;    // seconds, also the wait before the gate opens
constexpr float kHolderRestScale = 0.17f;
constexpr double kHolderCloseTime = 0.3;  // seconds
constexpr double kSpreadTime = 0.5;       // seconds, stones and btn3
constexpr double kAfterSpread = 0.5;      // seconds from the stones' sound to step 0
// Stone places and btn3's, in the holder's space.
constexpr eng::Vec2 kStonePlaces[GamePlaySceneCleaning::kStones] = {
    {139, 190}, {201, 162}, {267, 157}, {326, 157}, {389, 170}};
constexpr eng::Vec2 kSpreadPlace{453, 191};

const CleaningStep& cleaningStep(int step) {
    return step == GamePlaySceneCleaning::Brush ? kBrushStep : kSpongeStep;
}

// A required child, or an empty stand-in (logged) so the play order still holds.
eng::Node* childOrStandIn(eng::Node* parent, const std::string& name) {
    if (eng::Node* n = parent->getChildByName(name)) return n;
    eng::log("cleaning: %s has no %s", kSceneFile, name.c_str());
    auto standIn = eng::Node::create();
    eng::Node* raw = standIn.get();
    parent->addChild(std::move(standIn));
    return raw;
}

// Its item grid: the bed and carpet covers, whose buttons stand under the root.
const GridParams kGrid = {
    .scene = kSceneName,
    .folder = "scene_cleaning/",
    .categories = {"0-bed/", "1-carpit/"},
    .buttonsInPanel = false,  // "btn4" and "btn5" under the root
    .firstButton = 4,
    .panelZ = 3,
};

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneCleaning);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneCleaning::createScene() {
    return createSceneWith<GamePlaySceneCleaning>();
}
std::shared_ptr<GamePlaySceneCleaning> GamePlaySceneCleaning::create() {
    return createLayer<GamePlaySceneCleaning>();
}

bool GamePlaySceneCleaning::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* s) { buttonCallback(s); }, [this] { buildContent(); });
    return true;
}

void GamePlaySceneCleaning::buildContent() {
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ);
    root_ = stage.root;
    timeline_ = stage.timeline;
    for (const char* who : {"girl", "boy"}) {
        if (eng::Node* n = root_->getChildByName(who)) n->setLocalZOrder(kCoupleZ);
    }

    // The tools, in index order; their homes are their places as loaded.
    tools_.bind(*this, root_, 0);
    eng::Node* holder = childOrStandIn(root_, "btn2");
    for (eng::Node* n : {childOrStandIn(root_, "btn4"), childOrStandIn(root_, "btn5"),
                         childOrStandIn(root_, "btn0"), childOrStandIn(root_, "btn1"), holder,
                         childOrStandIn(holder, "btn3")}) {
        const int i = tools_.add(n);
        tools_.setState(i, ToolState::Resting);
        n->setLocalZOrder(kToolZ);
    }
    tools_.slideOffLeft(BedButton);
    tools_.slideOffLeft(CarpetButton);
    tools_.slideOffLeft(BrushTool);
    tools_.slideOffRight(SpongeTool);

    for (size_t k = 0; k < fixed_.size(); ++k) {
        fixed_[k] = childOrStandIn(root_, "fixed" + std::to_string(k));
    }

    grid_.build(*this, root_, kGrid);
    grid_.setTarget(0, dynamic_cast<eng::Sprite*>(fixed_[3]));  // the bed cover
    grid_.setTarget(1, dynamic_cast<eng::Sprite*>(fixed_[2]));  // the carpet
}

void GamePlaySceneCleaning::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    stopAllEffect();
    enableTouch();
    playEffect(kStartLine, false);
    playEffectWithDelay(kDustLine, kDustLineDelay, this);
    if (timeline_) timeline_->play(kEnterAnimation, false);
    tools_.setStep(Brush);
    tools_.glideHome(BrushTool);
    tools_.bob(BrushTool, kToolBob);
}

eng::Node* GamePlaySceneCleaning::cleanedNode(int step) const {
    return fixed_[cleaningStep(step).cleaned];
}

bool GamePlaySceneCleaning::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    startSparkleAt(p);
    if (!touchGate) return true;
    // Each rule answers whether the touch lives on; the first that applies decides.
    if (grabTool(p)) return true;
    if (openHolder(p) || spreadStones(p)) return false;
    return touchGrid(p);
}

bool GamePlaySceneCleaning::grabTool(eng::Vec2 p) {
    const int s = tools_.step();
    if (s != Brush && s != Sponge) return false;
    if (!tools_.hits(s, p)) return false;
    tools_.pick(s, kHeldToolZ);
    const CleaningStep& cs = cleaningStep(s);
    if (hint) hint->showIndication(cs.hint, kHintDx, kHintDy, kHintStep);
    playEffect(cs.loopSound, true);
    return true;
}

bool GamePlaySceneCleaning::openHolder(eng::Vec2 p) {
    if (tools_.step() != StoneHolder || !tools_.hits(HolderTool, p)) return false;
    eng::Node* holder = tools_.node(HolderTool);
    eng::Node* spread = tools_.node(SpreadTool);
    onBtnTouchStatic(holder, {.playSound = true, .lockTouch = true});
    stopSparkle();
    for (int i = 0; i < kStones; ++i) {
        stones_[i] = childOrStandIn(holder, "stone" + std::to_string(i));
        shakeNode(stones_[i], 0, ToolSteps::kBobHeight, kStoneBob);
    }
    shakeNode(spread, 0, ToolSteps::kBobHeight, kToolBob);
    holder->runAction(eng::sequence({
        eng::easeCubicInOut(eng::spawn({eng::moveTo(kHolderOpenTime, kHolderOpen),
                                        eng::scaleTo(kHolderOpenTime, kHolderOpenScale)})),
        eng::call([this] {
            tools_.setStep(Stones);
            tools_.node(SpreadTool)->runAction(eng::fadeIn(kStonesFadeIn));
            for (eng::Node* stone : stones_) stone->runAction(eng::fadeIn(kStonesFadeIn));
        }),
        eng::delay(kStonesFadeIn),
        eng::call([this] { enableTouch(); }),
    }));
    return true;
}

bool GamePlaySceneCleaning::spreadStones(eng::Vec2 p) {
    eng::Node* holder = tools_.node(HolderTool);
    eng::Node* spread = tools_.node(SpreadTool);
    if (tools_.step() != Stones || !getChildRect(holder, spread).contains(p)) return false;
    onBtnTouchStatic(spread, {.playSound = true, .lockTouch = true});
    stopSparkle();
    for (int i = 0; i < kStones; ++i) {
        stones_[i]->stopAllActions();
        stones_[i]->runAction(eng::easeCubicOut(eng::moveTo(kSpreadTime, kStonePlaces[i])));
    }
    spread->runAction(eng::sequence({
        eng::easeCubicOut(eng::moveTo(kSpreadTime, kSpreadPlace)),
        eng::call([this] {
            playEffect(kStonesSound, false);
            tools_.node(HolderTool)
                ->runAction(eng::easeCubicInOut(
                    eng::spawn({eng::moveTo(kHolderCloseTime, tools_.home(HolderTool)),
                                eng::scaleTo(kHolderCloseTime, kHolderRestScale)})));
        }),
        eng::delay(kAfterSpread),
        eng::call([this] {
            tools_.setStep(Decorating);
            stepTimeline_ = replayRoomAnimation(kBoyAnimation);
            playEffectWithDelay(kBoyLine, kArrivalLineDelay, this);
            const double wait =
                timelineWait(stepTimeline_.get(), kBoyAnimation, kArrivalDivisor, kArrivalTail);
            runAction(eng::sequence({eng::delay(wait), eng::call([this] {
                                         tools_.glideHome(BedButton);
                                         tools_.glideHome(CarpetButton);
                                     })}));
            enableTouch();
            tools_.node(HolderTool)->stopAllActions();
        }),
    }));
    return true;
}

bool GamePlaySceneCleaning::touchGrid(eng::Vec2 p) {
    for (int c : {BedButton, CarpetButton}) {
        if (tools_.hits(c, p)) tools_.node(HolderTool)->stopAllActions();
    }
    if (grid_.touchCategory(p)) return false;
    if (grid_.touchArrows(p)) return false;
    const int n = grid_.thumbnailAt(p);
    if (n >= 0) picked(grid_.pickAndClose(n, frame_.buttons.camera));
    return true;
}

void GamePlaySceneCleaning::picked(int category) {
    playEffect(kPickLines[category == 0 ? 0 : 1], false);
    // A pick after the completion bursts like any other.
    if (grid_.markDone(category) && !frame_.completed) {
        runActivityCompletion(*this, frame_);
    } else {
        startExplosion(0);
    }
}

std::shared_ptr<eng::Timeline> GamePlaySceneCleaning::replayRoomAnimation(const char* animation) {
    return runTimeline(root_, kSceneFile, animation, false);
}

void GamePlaySceneCleaning::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    const int s = tools_.step();
    if (!touchGate || (s != Brush && s != Sponge) || !tools_.isHeld(s)) return;
    eng::Node* tool = tools_.node(s);
    eng::Node* node = cleanedNode(s);
    tool->setPosition(p);
    if (!rubsOver(tool, node->boundingBox())) return;
    const uint8_t opacity = lowerOpacity(node);
    if (opacity < kHintHidesBelow && hint) hint->hideIndication(0);
    if (opacity < kStepDoneBelow) finishCleaningStep(s);
}

void GamePlaySceneCleaning::finishCleaningStep(int s) {
    stopAllEffect();
    stopSparkle();
    tools_.setState(s, ToolState::Placed);
    cleanedNode(s)->setOpacity(0);
    tools_.slideOffBottom(s, kLeaveDown);
    const int next = tools_.advance();
    if (next == Sponge) {
        disableTouch();
        stepTimeline_ = replayRoomAnimation(kGirlAnimation);
        playEffectWithDelay(kGirlLine, kArrivalLineDelay, this);
        const double wait =
            timelineWait(stepTimeline_.get(), kGirlAnimation, kArrivalDivisor, kArrivalTail);
        runAction(eng::sequence({eng::delay(wait), eng::call([this] {
                                     tools_.glideHome(SpongeTool);
                                     playEffect(kSpongeLine, false);
                                     tools_.bob(SpongeTool, kToolBob);
                                     enableTouch();
                                 })}));
    } else if (next == StoneHolder) {
        playEffect(kHolderLine, false);
        tools_.bob(HolderTool, kToolBob);
    }
}

void GamePlaySceneCleaning::onTouchEnded(const eng::Touch&) {
    stopSparkle();
    const int s = tools_.step();
    if (!touchGate || (s != Brush && s != Sponge) || !tools_.isHeld(s)) return;
    tools_.release(s, {.shake = true, .stopSounds = true});
    if (hint) hint->hideIndication(0);
}

void GamePlaySceneCleaning::buttonCallback(eng::MenuItem* sender) {
    if (!frame_.row) return;
    if (handleHomeNext(*this, *frame_.row, frame_.buttons, sender)) return;
    if (sender != frame_.buttons.camera) return;
    eng::Node* panel = grid_.gridPanel();
    CaptureNodes nodes;
    nodes.hidden = {frame_.buttons.menu.get(), frame_.coins, panel,       tools_.node(BedButton),
                    tools_.node(CarpetButton), bigBurst,     touchSparkle};
    nodes.notRestored = {panel};
    photo_.onCameraPressed(*this, sender, frame_.buttons.camera, nodes);
}
