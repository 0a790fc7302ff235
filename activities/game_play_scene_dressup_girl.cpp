// The girl's dress-up activity.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate;
// the first row that matches decides):
//
//   event  | where / state                              | what happens
//   -------+--------------------------------------------+------------------------------------
//   began  | any                                        | eyes look at p, sparkle starts at p
//   began  | gate closed                                | nothing more; claimed
//   began  | on category button c (in "grid_left")      | grid opens on c (page kept),
//          |                                            | "selection.mp3"; not claimed
//   began  | on the up / down arrow                     | page turns in the ring; not claimed
//   began  | on a thumbnail n of the current category   | "selection.mp3", burst,
//          |                                            | "completion.mp3", camera shown, item
//          |                                            | n worn, grid closes; a dress hides
//          |                                            | the dress cover; "girlDressup/s<1..4>
//          |                                            | .mp3"; the fifth category worn
//          |                                            | starts the completion sequence
//          |                                            | (once); claimed
//   began  | elsewhere                                  | claimed
//   moved  | any                                        | sparkle and eyes follow
//   ended  | any                                        | eyes rest, sparkle stops
//   cancel | any                                        | as ended
#include "activities/game_play_scene_dressup_girl.h"

#include "components/coins.h"
#include "components/couple.h"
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

constexpr const char* kSceneName = "GamePlaySceneDressupGirl";
constexpr const char* kSceneFile = "dressupGirl.csb";
constexpr const char* kEnterAnimation = "enter";
constexpr const char* kGirlName = "girl";
constexpr const char* kGirlAnimation = "breathing1";

constexpr const char* kStartLine = "girlDressup/start.mp3";
constexpr const char* kPickLinePrefix = "girlDressup/s";  // + 1..4 + ".mp3"
constexpr int kPickFirst = 1, kPickLines = 4;

constexpr int kRootZ = 0;

// Below the girl's body, the couple's 339 -> 53 -> 54.
struct Chain {
    int tags[5];
    int length;
};
constexpr Chain kTargets[GamePlaySceneDressupGirl::kCategories] = {
    {{2001}, 1},                  // necklace
    {{55, 56, 57, 58, 2086}, 5},  // bag, in the hand
    {{71, 2007}, 2},              // dress
    {{63, 68, 2003}, 3},          // earrings
    {{71, 2006}, 2},              // shoes
};
constexpr Chain kDressCover{{71, 339}, 2};

eng::Node* follow(eng::Node* body, const Chain& chain) {
    return followTagChain(body, std::span<const int>(chain.tags, chain.length));
}

// Its item grid: the picture folder, the categories in button order, those whose
// thumbnails are drawn large, and a burst on every pick.
const GridParams kGrid = {
    .scene = kSceneName,
    .folder = "scene_dressupGirl/",
    .categories = {"0-neckless/", "1-bag/", "2-dress/", "3-earing/", "4-shoes/"},
    .largeThumbnails = {2, 4},
    .burstOnPick = true,
};

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneDressupGirl);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneDressupGirl::createScene() {
    return createSceneWith<GamePlaySceneDressupGirl>();
}
std::shared_ptr<GamePlaySceneDressupGirl> GamePlaySceneDressupGirl::create() {
    return createLayer<GamePlaySceneDressupGirl>();
}

bool GamePlaySceneDressupGirl::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* sender) { buttonCallback(sender); }, [this] { buildContent(); });
    return true;
}

void GamePlaySceneDressupGirl::buildContent() {
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ);
    root_ = stage.root;
    timeline_ = stage.timeline;
    startScenery(root_);
    eng::Node* girl = root_->getChildByName(kGirlName);
    if (girl) couple::runGirlTimeline(girl, kGirlAnimation, true);

    // The hint (z 9) is the frame's; this activity never shows it.
    grid_.build(*this, root_, kGrid);

    eng::Node* body = couple::girlBody(girl);
    for (int c = 0; c < kCategories; ++c) {
        targets_[c] = dynamic_cast<eng::Sprite*>(body ? follow(body, kTargets[c]) : nullptr);
        if (!targets_[c]) eng::log("dressupGirl: %s has no sprite for category %d", kSceneFile, c);
        grid_.setTarget(c, targets_[c]);
    }
    dressCover_ = body ? follow(body, kDressCover) : nullptr;
    couple::addGirlEyes(eyes_, body ? girl : nullptr);
}

void GamePlaySceneDressupGirl::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    enterSpeaking(*this, couple::kGirlLines, kStartLine, timeline_.get(), kEnterAnimation);
}

bool GamePlaySceneDressupGirl::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    eyes_.fingerDown(*this, p);
    if (!touchGate) return true;
    const int n = grid_.touchRules(p);
    if (n == ItemGrid::kTaken) return false;
    if (n >= 0) pickItem(n);
    return true;
}

void GamePlaySceneDressupGirl::pickItem(int n) {
    const int c = grid_.pickAndClose(n, frame_.buttons.camera);
    // The dress replaces the girl's own clothes for the rest of the visit.
    if (c == kDress && dressCover_) dressCover_->setVisible(false);
    playRandomExpression(kPickLinePrefix, kPickFirst, kPickLines);
    if (grid_.markDone(c)) runActivityCompletion(*this, frame_);
}

void GamePlaySceneDressupGirl::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    eyes_.follow(*this, p);
}

void GamePlaySceneDressupGirl::onTouchEnded(const eng::Touch&) {
    eyes_.rest();
    stopSparkle();
}

void GamePlaySceneDressupGirl::buttonCallback(eng::MenuItem* sender) {
    if (!frame_.row || handleHomeNext(*this, *frame_.row, frame_.buttons, sender)) return;
    CaptureNodes nodes;
    nodes.hidden = {frame_.buttons.menu.get(), frame_.coins, grid_.gridPanel(),
                    grid_.categoryPanel(),     bigBurst,     touchSparkle};
    nodes.notRestored = {grid_.gridPanel()};
    photo_.onCameraPressed(*this, sender, frame_.buttons.camera, std::move(nodes));
}
