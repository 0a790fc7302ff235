// The makeup activity.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate;
// the first row that matches decides):
//
//   event  | where / state                              | what happens
//   -------+--------------------------------------------+------------------------------------
//   began  | any                                        | eyes look at p, sparkle starts at p
//   began  | gate closed                                | nothing more; claimed
//   began  | on category button c (in "grid_left")      | grid opens on c (page kept),
//          |                                            | "selection.mp3"; every brush on
//          |                                            | screen leaves right in 0.5 s; the
//          |                                            | current brush is let go; not claimed
//   began  | in brush i's box (lowest index first)      | brush i grabbed: its actions stop
//          |                                            | (also a brush gliding away),
//          |                                            | "selection.mp3", z 10; hint swings
//          |                                            | left of the face; claimed
//   began  | on the up / down arrow                     | page turns in the ring; not claimed
//   began  | on a thumbnail n of the current category   | look n put on the girl at opacity 0,
//          |                                            | its brush glides home and bobs,
//          |                                            | grid closes; claimed
//   began  | elsewhere                                  | claimed
//   moved  | any                                        | sparkle and eyes follow
//   moved  | gate open, current brush held              | the brush follows the finger; over
//          |                                            | the face: hint hides, look +1 opacity
//          |                                            | (8 bits: 255 + 1 = 0)
//   moved  | ... and the look's opacity passes 235      | look at 255, brush leaves right,
//          |                                            | burst, "makeup/s<1..4>.mp3", painted;
//          |                                            | fourth painted: completion sequence
//   ended  | any                                        | eyes rest, sparkle stops
//   ended  | gate open, current brush held              | brush glides home and bobs, sounds
//          |                                            | stop, hint hides
//   cancel | any                                        | as ended
#include "activities/game_play_scene_makeup.h"

#include "components/coins.h"
#include "components/couple.h"
#include "components/indication.h"
#include "components/painting.h"
#include "components/voice_lines.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/log.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneMakeup";
constexpr const char* kSceneFile = "makeup.csb";
constexpr const char* kEnterAnimation = "enter";
constexpr const char* kGirlName = "girl";
constexpr const char* kGirlAnimation = "breathing";
constexpr const char* kBrushPrefix = "btnBrush";

constexpr const char* kStartLine = "makeup/s-start.mp3";
constexpr const char* kPaintedLinePrefix = "makeup/s";  // + 1..4 + ".mp3"
constexpr int kPaintedFirst = 1, kPaintedLines = 4;

constexpr int kRootZ = 0;
constexpr int kHeldBrushZ = 10;
constexpr float kOnScreenBelowX = 640;  // points: a brush left of this is on screen
constexpr float kLeaveTime = 0.5f;      // seconds, a brush sliding off to the right
constexpr float kBobTime = 0.5f;        // seconds each way, a picked look's brush
constexpr uint8_t kFullOpacity = 255;

constexpr float kHintRotation = -90;  // degrees: the hand swings sideways
constexpr eng::Vec2 kHintPosition{180, 354};
constexpr int kHintDx = 10, kHintDy = 0;
constexpr float kHintStep = 0.3f;  // seconds each way

// Below the girl's head (the couple's 339 -> 53 -> 54 -> 63), per node.
struct TargetChain {
    int group;  // child of the face node
    int tag;
};
constexpr TargetChain kTargets[GamePlaySceneMakeup::kCategories] = {
    {68, 1762},  // eyelashes
    {65, 1928},  // lips
    {68, 343},   // tattoo
    {68, 344},   // eye make-up
};
constexpr int kMouthGroup = 65;
constexpr int kHiddenPart = 50;  // beside the lips target
constexpr int kShownPart = 1927;

// Its item grid: the picture folder, the categories in button order, those whose
// thumbnails are drawn large.
const GridParams kGrid = {
    .scene = kSceneName,
    .folder = "scene_makeup/",
    .categories = {"0-eyeLash/", "1-lips/", "2-tattos/", "3-eyeMakup/"},
    .largeThumbnails = {2},
};

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneMakeup);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneMakeup::createScene() {
    return createSceneWith<GamePlaySceneMakeup>();
}
std::shared_ptr<GamePlaySceneMakeup> GamePlaySceneMakeup::create() {
    return createLayer<GamePlaySceneMakeup>();
}

bool GamePlaySceneMakeup::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* sender) { buttonCallback(sender); }, [this] { buildContent(); });
    return true;
}

eng::Node* GamePlaySceneMakeup::girlPart(int tag) const {
    eng::Node* face = couple::girlHead(girl_);
    if (!face) return nullptr;
    return followTagChain(face, {kMouthGroup, tag});
}

void GamePlaySceneMakeup::buildContent() {
    // 1. The scene, its timeline, the scenery and the girl's breathing.
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ);
    root_ = stage.root;
    timeline_ = stage.timeline;
    startScenery(root_);
    girl_ = root_->getChildByName(kGirlName);
    if (girl_) couple::runGirlTimeline(girl_, kGirlAnimation, true);

    // 2. The hint is the frame's (z 9). 3. The grid.
    grid_.build(*this, root_, kGrid);

    // 4. The brushes wait off screen to the right until their look is picked.
    brushes_.bind(*this, root_, kCategories, kBrushPrefix);
    for (int i = 0; i < kCategories; ++i) brushes_.slideOffRight(i, 0);

    // 5. Targets, eyes and the two parts beside the lips.
    eng::Node* face = couple::girlHead(girl_);
    for (int c = 0; c < kCategories; ++c) {
        eng::Node* node =
            face ? followTagChain(face, {kTargets[c].group, kTargets[c].tag}) : nullptr;
        targets_[c] = dynamic_cast<eng::Sprite*>(node);
        if (!targets_[c]) eng::log("makeup: %s has no sprite for look %d", kSceneFile, c);
        if (targets_[c]) targets_[c]->setVisible(true);
        grid_.setTarget(c, targets_[c]);
    }
    if (eng::Node* part = girlPart(kHiddenPart)) part->setVisible(false);
    if (eng::Node* part = girlPart(kShownPart)) part->setVisible(true);
    couple::addGirlEyes(eyes_, face ? girl_ : nullptr);
}

void GamePlaySceneMakeup::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    enterSpeaking(*this, couple::kGirlLines, kStartLine, timeline_.get(), kEnterAnimation);
}

bool GamePlaySceneMakeup::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    eyes_.fingerDown(*this, p);
    if (!touchGate) return true;

    if (grid_.touchCategory(p)) {
        sendBrushesAway();
        brushes_.setState(currentBrush_, ToolState::Resting);
        stopSparkle();
        return false;
    }
    for (int i = 0; i < kCategories; ++i) {
        if (brushes_.hits(i, p)) {
            grabBrush(i);
            return true;
        }
    }
    if (grid_.touchArrows(p)) return false;
    const int n = grid_.thumbnailAt(p);
    if (n >= 0) pickLook(n);
    return true;
}

void GamePlaySceneMakeup::sendBrushesAway() {
    for (int i = 0; i < kCategories; ++i) {
        eng::Node* b = brushes_.node(i);
        if (b->positionX() >= kOnScreenBelowX) continue;
        b->stopAllActions();
        brushes_.slideOffRight(i, kLeaveTime);
    }
}

void GamePlaySceneMakeup::grabBrush(int i) {
    grid_.setCurrentCategory(i);
    currentBrush_ = i;
    brushes_.pick(i, kHeldBrushZ);
    if (hint) {
        if (hint->hand()) hint->hand()->setRotation(kHintRotation);
        hint->showIndication(kHintPosition, kHintDx, kHintDy, kHintStep);
    }
}

void GamePlaySceneMakeup::pickLook(int n) {
    const int c = grid_.currentCategory();
    grid_.pick(n, frame_.buttons.camera);
    // The look fades in while the player brushes; its brush comes back to hand.
    if (eng::Sprite* t = grid_.target(c)) t->setOpacity(0);
    brushes_.glideHome(c, false);
    brushes_.bob(c, kBobTime);
    grid_.gridFunOut();
}

void GamePlaySceneMakeup::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    eyes_.follow(*this, p);
    if (!touchGate || currentBrush_ >= kCategories || !brushes_.isHeld(currentBrush_)) return;
    eng::Node* b = brushes_.node(currentBrush_);
    b->setPosition(p);
    if (rubsOver(b, kFaceRect)) paintStep();
}

void GamePlaySceneMakeup::paintStep() {
    if (hint) hint->hideIndication(0);
    // One step per move event, whatever the distance: 236 moves finish a look.
    eng::Sprite* look = targets_[currentBrush_];
    if (raiseOpacity(look) > kPaintedOpacity) lookPainted();
}

void GamePlaySceneMakeup::lookPainted() {
    stopSparkle();
    brushes_.setState(currentBrush_, ToolState::Resting);
    if (eng::Sprite* look = targets_[currentBrush_]) look->setOpacity(kFullOpacity);
    brushes_.slideOffRight(currentBrush_, kLeaveTime);
    startExplosion(0);
    playRandomExpression(kPaintedLinePrefix, kPaintedFirst, kPaintedLines);
    if (grid_.markDone(grid_.currentCategory())) runActivityCompletion(*this, frame_);
}

void GamePlaySceneMakeup::onTouchEnded(const eng::Touch&) {
    eyes_.rest();
    stopSparkle();
    if (!touchGate || currentBrush_ >= kCategories || !brushes_.isHeld(currentBrush_)) return;
    brushes_.release(currentBrush_, {.shake = true, .stopSounds = true});
    if (hint) hint->hideIndication(0);
}

void GamePlaySceneMakeup::buttonCallback(eng::MenuItem* sender) {
    if (!frame_.row || handleHomeNext(*this, *frame_.row, frame_.buttons, sender)) return;
    CaptureNodes nodes;
    nodes.hidden = {frame_.buttons.menu.get(), frame_.coins, grid_.gridPanel(),
                    grid_.categoryPanel()};
    for (int i = 0; i < kCategories; ++i) nodes.hidden.push_back(brushes_.node(i));
    nodes.hidden.push_back(bigBurst);
    nodes.hidden.push_back(touchSparkle);
    nodes.notRestored = {grid_.gridPanel()};
    photo_.onCameraPressed(*this, sender, frame_.buttons.camera, std::move(nodes));
}
