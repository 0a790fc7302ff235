// The story scene.
#include "menus/game_play_scene_story.h"

#include <cassert>

#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "menus/run_timeline.h"
#include "promotion/exit_menu.h"
#include "shell/scene_create.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneStory";  // its row of the frame table
constexpr const char* kRootFile = "going.csb";
constexpr const char* kStoryAnimation = "main";
constexpr const char* kBoyFile = "main/boy.csb";
constexpr const char* kGirlFile = "main/girl1.csb";
constexpr const char* kBreathing = "breathing";
constexpr int kBoyTag = 429;
constexpr int kGirlTag = 391;
constexpr int kRootZ = 1;
constexpr int kEffectsZ = 13;
constexpr float kExitDialogGlobalZ = 10.0f;
constexpr int kExitDialogZ = 100;

constexpr const char* kVoiceLine = "story/start.mp3";
constexpr double kGirlBreathingDelay = 0.3;  // seconds after set-up
// The Next button's wiggle once the story has played: points right, seconds each way.
constexpr float kNextShakeX = 10.0f;
constexpr float kNextShakeTime = 0.4f;

const SceneFrameValues& frame() {
    static const SceneFrameValues* values = frameValues(kSceneName);
    assert(values && "GamePlaySceneStory has no row in the frame table");
    return *values;
}

}  // namespace

std::shared_ptr<eng::Scene> GamePlaySceneStory::createScene() {
    return createSceneWith<GamePlaySceneStory>();
}
std::shared_ptr<GamePlaySceneStory> GamePlaySceneStory::create() {
    return createLayer<GamePlaySceneStory>();
}

bool GamePlaySceneStory::init() {
    if (!loadAd::init()) return false;
    eng::textureCache().removeAll();

    registerSceneTouch(this, {[this](const eng::Touch& t) { return onTouchBegan(t); },
                              [this](const eng::Touch& t) { onTouchMoved(t); },
                              [this](const eng::Touch& t) { onTouchEnded(t); },
                              [this](const eng::Touch& t) { onTouchCancelled(t); }});
    buttons_ =
        buildFrameButtons(*this, frame(), [this](eng::MenuItem* sender) { buttonHandler(sender); });
    bigBurst = renderExplosion(this, kEffectsZ);
    touchSparkle = renderLittleExplosion(this, kEffectsZ);
    loadContent();
    attachExitDialog();
    addBlackBand(this);
    return true;
}

void GamePlaySceneStory::loadContent() {
    auto root = eng::loadSceneFile(kRootFile);
    if (!root) root = eng::Node::create();
    root->setPosition(0, 0);
    root->setAnchorPoint({0, 0});
    root_ = root.get();
    addChild(root, kRootZ);
    // Nothing plays until the entry is complete.
    rootTimeline_ = runTimeline(root_, kRootFile);

    boy_ = root_->getChildByTag(kBoyTag);
    boyTimeline_ = runTimeline(boy_, kBoyFile, kBreathing);

    girl_ = root_->getChildByTag(kGirlTag);
    girlTimeline_ = runTimeline(girl_, kGirlFile);
    if (girl_ && girlTimeline_) {
        girl_->runAction(eng::sequence({eng::delay(kGirlBreathingDelay), eng::call([this] {
                                            girlTimeline_->play(kBreathing, true);
                                        })}));
    }
}

void GamePlaySceneStory::attachExitDialog() {
    auto dialog = exitMenu::createExitMenu(buttons_.menu.get(), this);
    if (!dialog) return;
    dialog->setGlobalZOrder(kExitDialogGlobalZ);
    addChild(dialog, kExitDialogZ);
}

void GamePlaySceneStory::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect(kVoiceLine, false);
    if (rootTimeline_) rootTimeline_->play(kStoryAnimation, false);
    const double story =
        framesWaitSeconds(getAnimationTotalFrames(rootTimeline_.get(), kStoryAnimation));
    runAction(eng::sequence({eng::delay(story), eng::call([this] {
                                 startExplosion(0);
                                 shakeNode(buttons_.next, kNextShakeX, 0, kNextShakeTime);
                             })}));
}

void GamePlaySceneStory::buttonHandler(eng::MenuItem* sender) {
    handleHomeNext(*this, frame(), buttons_, sender);
}

// ---- touches: the sparkle trail ----

bool GamePlaySceneStory::onTouchBegan(const eng::Touch& touch) {
    startSparkleAt(convertToNodeSpace(touch.location));
    return true;
}

void GamePlaySceneStory::onTouchMoved(const eng::Touch& touch) {
    moveSparkleTo(convertToNodeSpace(touch.location));
}

void GamePlaySceneStory::onTouchEnded(const eng::Touch&) {
    stopSparkle();
}

void GamePlaySceneStory::onTouchCancelled(const eng::Touch& touch) {
    onTouchEnded(touch);
}
