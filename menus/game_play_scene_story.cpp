// The story scene.
#include "menus/game_play_scene_story.h"

#include "components/couple.h"

#include "engine/action/action.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneStory";  // its row of the activity table
constexpr const char* kRootFile = "going.csb";
constexpr const char* kStoryAnimation = "main";
constexpr const char* kBreathing = "breathing";
// Tags looked up on the root of "going.csb", so they have to match the numbers stored in that
// file.
constexpr int kBoyTag = 429;
constexpr int kGirlTag = 391;
constexpr int kRootZ = 1;

constexpr const char* kVoiceLine = "story/start.mp3";
constexpr double kGirlBreathingDelay = 0.3;  // seconds after set-up
// The Next button's wiggle once the story has played: points right, seconds each way.
constexpr float kNextShakeX = 10.0f;
constexpr float kNextShakeTime = 0.4f;

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneStory);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneStory::createScene() {
    return createSceneWith<GamePlaySceneStory>();
}
std::shared_ptr<GamePlaySceneStory> GamePlaySceneStory::create() {
    return createLayer<GamePlaySceneStory>();
}

bool GamePlaySceneStory::init() {
    // A failed base set-up ends here, before the frame or any story content is built.
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, sparkleTouchHandlers(*this),
        [this](eng::MenuItem* sender) { buttonHandler(sender); }, [this] { loadContent(); });
    return true;
}

void GamePlaySceneStory::loadContent() {
    const SceneStage stage = addSceneStage(this, kRootFile, kRootZ);
    // Nothing plays until the entry is complete.
    root_ = stage.root;
    rootTimeline_ = stage.timeline;

    boy_ = root_->getChildByTag(kBoyTag);
    // The boy starts breathing at once; the girl's timeline is made without an animation and gets
    // hers after the delay below, so the two breathe out of step.
    boyTimeline_ = couple::runBoyTimeline(boy_, kBreathing);

    girl_ = root_->getChildByTag(kGirlTag);
    girlTimeline_ = couple::runGirlTimeline(girl_);
    // The delayed call uses girlTimeline_ without a check of its own, so both pointers are tested
    // before it is queued. Lacking either, only her breathing is lost.
    if (girl_ && girlTimeline_) {
        girl_->runAction(eng::sequence({eng::delay(kGirlBreathingDelay), eng::call([this] {
                                            girlTimeline_->play(kBreathing, true);
                                        })}));
    }
}

void GamePlaySceneStory::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect(kVoiceLine, false);
    if (rootTimeline_) rootTimeline_->play(kStoryAnimation, false);
    // The wait comes from the frame count of "main", not from the voice line, so a longer or
    // shorter animation moves the burst and the wiggle with it.
    const double story =
        timelineWait(getAnimationTotalFrames(rootTimeline_.get(), kStoryAnimation));
    runAction(eng::sequence({eng::delay(story), eng::call([this] {
                                 startExplosion(0);
                                 // The sideways offset is 10 points and the vertical one 0; at 0.4
                                 // s each way, one swing out and back takes 0.8 s.
                                 shakeNode(frame_.buttons.next, kNextShakeX, 0, kNextShakeTime);
                             })}));
}

void GamePlaySceneStory::buttonHandler(eng::MenuItem* sender) {
    // Needs frame_.row to be set, since it is dereferenced here.
    handleHomeNext(*this, *frame_.row, frame_.buttons, sender);
}
