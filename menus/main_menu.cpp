// The main menu scene.
#include "menus/main_menu.h"

#include <cstdlib>
#include <vector>

#include "components/couple.h"
#include "engine/action/action.h"
#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "menus/game_play_scene_story.h"
#include "promotion/main_ad.h"
#include "shell/ndk_helper.h"
#include "shell/scene_create.h"
#include "shell/scene_frame.h"
#include "shell/scene_kit.h"

namespace {

// Scene files and their animations.
constexpr const char* kRootFile = "main.csb";
constexpr const char* kRootAnimation = "morefun";
constexpr const char* kSunFile = "sun.csb";
constexpr const char* kSunAnimation = "rotate";
constexpr const char* kCoupleFile = "main/girl.csb";
constexpr const char* kTitleFile = "main/title.csb";
constexpr const char* kTreeFile = "main/tree.csb";
constexpr const char* kShipFile = "main/ship.csb";
constexpr const char* kMovement = "movement";  // tree and ship
constexpr const char* kBreathing = "breathing";
constexpr const char* kHandMovement = "handmovement";
constexpr const char* kTitleIn = "bg";
constexpr const char* kBalloonFloat = "baloon";
constexpr const char* kBalloonFly = "baloonFly";
constexpr const char* kBalloonReset = "baloonReset";

// Tags under the root of "main.csb".
constexpr int kCoupleTag = 417;
constexpr int kTitleTag = 320;
constexpr int kTreeTag = 1271;
constexpr int kSparklesTag = 609;
constexpr int kShipTag = 689;
constexpr int kRootZ = 1;

// The eyes inside the couple: each a chain of child tags.
const std::vector<int> kEyeChains[3] = {
    {std::begin(couple::kGirlEye), std::end(couple::kGirlEye)},  // the girl's eye
    {718, 719, 720, 721, 735, 747, 749},                         // the boy's first eye
    {718, 719, 720, 721, 735, 747, 750},                         // the boy's second eye
};

// Buttons.
constexpr const char* kPlayImage = "mainMenu/play-button.png";
constexpr const char* kMoreFunImage = "mainMenu/morefun.png";
constexpr eng::Vec2 kPlayStart{940, 520};  // right of the screen until it slides in
constexpr eng::Vec2 kPlayAnchor{0.5f, 0};
constexpr eng::Vec2 kPlayEnd{519, 435};
constexpr eng::Vec2 kMoreFunPosition{550, 81};
constexpr float kButtonScale = 0.8f;
constexpr eng::Vec2 kSoundPosition{80, 860};
constexpr int kMenuZ = 3;
constexpr int kEffectsZ = 13;
constexpr int kPanelZ = 30;  // the more-games panel
constexpr const char* kStoreUrl = "market://search?q=pub:BrindleFox";

// Sounds.
constexpr const char* kMusic = "bg.mp3";
constexpr const char* kWelcome = "welcome.mp3";
constexpr const char* kButtonSound = "selection.mp3";

// Times, seconds.
constexpr double kBreathingDelay = 0.3;  // after set-up
constexpr double kTitleStep = 1.0;       // each of the title's four moves
constexpr float kTitleShift = 7.0f;      // points
constexpr double kPlaySlide = 0.5;       // the Play button's slide in
constexpr double kShipDelay = 1.0;       // after the slide
constexpr double kRockStep = 1.0;        // each way
constexpr float kRockDegrees = 5.0f;
constexpr double kIdleWave = 3.0;        // idle cycle: wait before the hand movement
constexpr double kIdleSparklesIn = 0.6;  // hand movement -> sparkles on
constexpr double kIdleSparklesOn = 4.0;  // hand movement -> sparkles off
constexpr double kIdleBreathIn = 0.3;    // sparkles off -> breathing
constexpr double kIdleRest = 3.0;        // sparkles off -> next cycle
constexpr double kSquash1 = 0.2, kSquash2 = 0.15, kSquash3 = 0.1;
constexpr int kBalloonFloatCycles = 3;  // the float lasts three of "baloon"'s own waits
constexpr long kBalloonExtraWait = 3;   // 0, 1 or 2 more seconds after the flight

}  // namespace

VOYAGE_SCENE_FACTORY(MainMenu);  // its row of the activity table names it

std::shared_ptr<eng::Scene> MainMenu::createScene() {
    return createSceneWith<MainMenu>();
}
std::shared_ptr<MainMenu> MainMenu::create() {
    return createLayer<MainMenu>();
}

bool MainMenu::init() {
    if (!loadAd::init()) return false;
    eng::textureCache().removeAll();

    buildMenu();
    bigBurst = renderExplosion(this, kEffectsZ);
    touchSparkle = renderLittleExplosion(this, kEffectsZ);
    loadContent();
    resolveEyes();
    registerSceneTouch(this, {[this](const eng::Touch& t) { return onTouchBegan(t); },
                              [this](const eng::Touch& t) { onTouchMoved(t); },
                              [this](const eng::Touch& t) { onTouchEnded(t); },
                              [this](const eng::Touch& t) { onTouchCancelled(t); }});
    addBlackBand(this);
    eng::settings().setBool("bannerAllowed", true);
    attachMoreGamesPanel();
    eng::settings().setBool("isAdShowing", false);
    eng::settings().setBool("isOnMain", true);
    SendMessageWithParams("hideAd");
    // No banner squeeze on the main menu.
    setScaleY(1.0f);
    if (moreGamesPanel_) addChild(std::move(moreGamesPanel_), kPanelZ);
    return true;
}

void MainMenu::buildMenu() {
    auto handler = [this](eng::MenuItem* sender) { buttonHandler(sender); };
    auto play = eng::MenuItem::create(eng::Sprite::create(kPlayImage),
                                      eng::Sprite::create(kPlayImage), handler);
    play->setPosition(kPlayStart);
    play->setScale(kButtonScale);
    play->setAnchorPoint(kPlayAnchor);
    play->setName("menuPlay");  // for scripts, as the frame's buttons are named
    playButton_ = play.get();

    auto moreFun = eng::MenuItem::create(eng::Sprite::create(kMoreFunImage),
                                         eng::Sprite::create(kMoreFunImage), handler);
    moreFun->setPosition(kMoreFunPosition);
    moreFun->setScale(kButtonScale);
    moreFunButton_ = moreFun.get();

    auto sound = getSoundButton(kSoundPosition);
    setSoundButton(sound.get());

    auto menu = eng::Menu::create({play, moreFun, sound});
    menu->setPosition(0, 0);
    menu_ = menu.get();
    addChild(menu, kMenuZ);
}

void MainMenu::loadContent() {
    const SceneStage stage = addSceneStage(this, kRootFile, kRootZ, kRootAnimation, true);
    root_ = stage.root;
    rootTimeline_ = stage.timeline;

    runTimeline(root_->getChildByName("sun"), kSunFile, kSunAnimation);

    couple_ = root_->getChildByTag(kCoupleTag);
    coupleTimeline_ = runTimeline(couple_, kCoupleFile);
    if (couple_ && coupleTimeline_) {
        couple_->runAction(eng::sequence({eng::delay(kBreathingDelay), eng::call([this] {
                                              coupleTimeline_->play(kBreathing, true);
                                          })}));
    }

    title_ = root_->getChildByTag(kTitleTag);
    titleTimeline_ = runTimeline(title_, kTitleFile);

    runTimeline(root_->getChildByTag(kTreeTag), kTreeFile, kMovement);

    sparkles_ = dynamic_cast<eng::ParticleSystem*>(root_->getChildByTag(kSparklesTag));
    if (sparkles_) sparkles_->stopSystem();

    ship_ = root_->getChildByTag(kShipTag);
}

void MainMenu::resolveEyes() {
    for (int i = 0; i < 3; ++i) {
        eyes_[i] = followTagChain(couple_, kEyeChains[i]);
        // A damaged file loses the eye, never the menu: that eye just stays still.
        if (!eyes_[i]) eng::log("main menu: main/girl.csb lacks eye chain %d of the couple", i);
        eyeRest_[i] = eyes_[i] ? eyes_[i]->position() : eng::Vec2{};
    }
}

void MainMenu::attachMoreGamesPanel() {
    // Promoted apps, the privacy notice, the back key and the main menu's exit dialog.
    // Created before "isOnMain" is written, which it reads as the previous scene left it.
    // It joins the layer at the very end of the set-up.
    moreGamesPanel_ = mainAd::createmainAd(menu_, this);
}

void MainMenu::onEnter() {
    if (soundOn) playbackGroundMusic(kMusic);
    loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect(kWelcome, false);

    if (title_) {
        title_->runAction(eng::forever(eng::sequence({
            eng::moveBy(kTitleStep, {-kTitleShift, -kTitleShift}),
            eng::moveBy(kTitleStep, {kTitleShift, 0}),
            eng::moveBy(kTitleStep, {-kTitleShift, kTitleShift}),
            eng::moveBy(kTitleStep, {kTitleShift, 0}),
        })));
    }

    // B: the title's entry, after which the balloons start and the Play button comes.
    const double b = timelineWait(titleTimeline_.get(), kTitleIn);
    runAction(eng::sequence({eng::call([this] {
                                 if (titleTimeline_) titleTimeline_->play(kTitleIn, false);
                             }),
                             eng::delay(b), eng::call([this] { startBalloonCycle(); })}));

    playButton_->runAction(eng::sequence({
        eng::delay(b),
        eng::easeBackOut(eng::moveTo(kPlaySlide, kPlayEnd)),
        eng::delay(kShipDelay),
        eng::call([this] { shipTimeline_ = runTimeline(ship_, kShipFile, kMovement); }),
    }));
    playButton_->runAction(eng::forever(eng::sequence(
        {eng::rotateBy(kRockStep, kRockDegrees), eng::rotateBy(kRockStep, -kRockDegrees)})));

    startIdleCycle();
}

void MainMenu::startIdleCycle() {
    runAction(eng::forever(eng::sequence({
        eng::delay(kIdleWave),
        eng::call([this] {
            if (coupleTimeline_) coupleTimeline_->play(kHandMovement, false);
        }),
        eng::delay(kIdleSparklesIn),
        eng::call([this] {
            if (sparkles_) sparkles_->resetSystem();
        }),
        eng::delay(kIdleSparklesOn - kIdleSparklesIn),
        eng::call([this] {
            if (sparkles_) sparkles_->stopSystem();
        }),
        eng::delay(kIdleBreathIn),
        eng::call([this] {
            if (coupleTimeline_) coupleTimeline_->play(kBreathing, true);
        }),
        eng::delay(kIdleRest - kIdleBreathIn),
    })));
}

void MainMenu::startBalloonCycle() {
    eng::Timeline* t = titleTimeline_.get();
    const double floatWait = kBalloonFloatCycles * timelineWait(t, kBalloonFloat);
    // One random draw for the life of the cycle: its waits are fixed when it is made.
    const double flightWait = timelineWait(t, kBalloonFly) + lrand48() % kBalloonExtraWait;
    const double resetWait = timelineWait(t, kBalloonReset);
    auto play = [t](const char* name, bool loop) {
        return eng::call([t, name, loop] {
            if (t) t->play(name, loop);
        });
    };
    // The float of every later pass starts in the update where the reset's wait
    // ends, so each pass lasts exactly its three waits.
    runAction(eng::sequence({
        play(kBalloonFloat, true),
        eng::forever(eng::sequence({
            eng::delay(floatWait),
            play(kBalloonFly, false),
            eng::delay(flightWait),
            play(kBalloonReset, false),
            eng::delay(resetWait),
            play(kBalloonFloat, true),
        })),
    }));
}

void MainMenu::buttonHandler(eng::MenuItem* sender) {
    // Ends the idle cycle, the balloon cycle and the title's entry sequence.
    stopAllActions();
    stopAllEffect();
    playEffect(kButtonSound, false);

    if (sender == moreFunButton_) {
        eng::application().openUrl(kStoreUrl);
        return;
    }
    if (sender != playButton_) return;

    playButton_->stopAllActions();
    eng::eventDispatcher().removeAllListeners();
    playButton_->setEnabled(false);
    playButton_->runAction(eng::sequence({
        eng::scaleTo(kSquash1, 0.6f, 0.8f),
        eng::scaleTo(kSquash2, 0.8f, 0.6f),
        eng::scaleTo(kSquash3, 0.7f),
        eng::call([this] {
            loadBannerAd(this);
            eng::settings().setBool("isOnMain", false);
        }),
        eng::call([] { SendMessageWithParams("showAd"); }),
        eng::call([this] { runScene(GamePlaySceneStory::createScene()); }),
    }));
}

// ---- touches: the sparkle trail and the eyes that follow the finger ----

void MainMenu::moveEyes(eng::Vec2 touchPoint) {
    for (int i = 0; i < 3; ++i) iMover(couple::kEyeReach, eyes_[i], eyeRest_[i], touchPoint);
}

void MainMenu::restEyes() {
    for (int i = 0; i < 3; ++i) {
        if (eyes_[i]) eyes_[i]->setPosition(eyeRest_[i]);
    }
}

bool MainMenu::onTouchBegan(const eng::Touch& touch) {
    eng::Vec2 p = convertToNodeSpace(touch.location);
    startSparkleAt(p);
    moveEyes(p);
    return true;
}

void MainMenu::onTouchMoved(const eng::Touch& touch) {
    eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    moveEyes(p);
}

void MainMenu::onTouchEnded(const eng::Touch&) {
    stopSparkle();
    restEyes();
}

void MainMenu::onTouchCancelled(const eng::Touch& touch) {
    onTouchEnded(touch);
}
