// The eating activity.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate;
// the eyes follow p and the sparkle starts under it on every began, gate or not):
//
//   event  | where / state                              | what happens
//   -------+--------------------------------------------+------------------------------------
//   began  | gate closed                                | eyes and sparkle only; claimed
//   began  | step 0, on the container (btn0)            | gate closes; it tips over the jar,
//          |                                            | empties (P1), fills the jar (P2),
//          |                                            | swings back; P3: step 3, the hint
//          |                                            | points at the blender, gate opens
//   began  | step 3, on the blender or its "c1"         | gate closes; it runs 2.25 s, both
//          |                                            | leave, the couple and the food
//          |                                            | come in (gate opens), then the
//          |                                            | camera shows
//   began  | step >= 4, on food (overlap: highest index)| step = that index; gate closes;
//          |   not eaten yet                            | it flies to a mouth, is eaten (E1),
//          |                                            | gate opens 2 s after the tap (E2);
//          |                                            | the fifth dish starts completion
//   began  |   eaten before (only the drink is left)    | the pick sound; gate opens again
//   began  | anything else                              | nothing; claimed
//   moved  | any                                        | eyes and sparkle follow
//   ended  | any                                        | eyes back at rest, sparkle stops
//   cancel | any                                        | as ended
//
// The camera (visible once the food is served) removes every listener, frames the
// table and captures it; a good capture fades into the photo result, a failed one
// gives the scene back as it was before the press.
#include "activities/game_play_scene_eating.h"

#include <string>

#include "components/coins.h"
#include "components/completion_sequence.h"
#include "components/couple.h"
#include "components/indication.h"
#include "components/photo_capture.h"
#include "components/voice_lines.h"
#include "engine/action/action.h"
#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/render/capture.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_frame.h"
#include "shell/scene_kit.h"
#include "shell/scene_registry.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneEating";
constexpr const char* kPhotoResultScene = "GamePlaySceneSnapShot";
constexpr const char* kSceneFile = "eating.csb";
constexpr const char* kStartAnimation = "AnimStart";
constexpr const char* kGirlBreathing = "breathing1";
constexpr const char* kBoyBreathing = "breathing";
constexpr const char* kCompleteChild = "complete";

constexpr const char* kStartLine = "eating/s-start.mp3";
constexpr const char* kBlenderSound = "eating/grander.mp3";
constexpr const char* kEatPrefix = "eating/eat";  // + 1..3 + ".mp3"
constexpr int kFirstEat = 1, kEatCount = 3;
constexpr const char* kCameraSound = "camera.mp3";
constexpr const char* kFrameImage = "frame.png";
constexpr const char* kJarImages[] = {"scene_eating/m1.png", "scene_eating/m2.png",
                                      "scene_eating/m3.png"};
constexpr const char* kMachineRunning = "scene_eating/machine0.png";
constexpr const char* kMachineStopped = "scene_eating/machine1.png";

constexpr int kRootZ = 0;
constexpr int kCompleteZ = 12;
constexpr int kItemZ = 5;
constexpr int kBlenderZ = 8;
constexpr int kDrinkChildZ = -1;  // the drink, straw and ice sit behind the glass
constexpr int kPhotoFrameZ = 12;
constexpr uint8_t kDrinkOpacity = 220;
constexpr uint8_t kFullOpacity = 255;
constexpr uint8_t kFilledJarOpacity = 190;

constexpr int kGirlTag = 3939, kBoyTag = 3878;
constexpr float kGirlAwayX = 2640, kBoyAwayX = -2000;  // off screen right, left

constexpr double kBoyBreathDelay = 0.3;   // seconds after set-up
constexpr double kStartDelay = 0.5;       // seconds from entry to the gate opening
constexpr float kContainerBobStep = 0.5;  // seconds each way

constexpr eng::Vec2 kPourPosition{344, 592};
constexpr float kPourAngle = 38;    // degrees, clockwise
constexpr double kTipTime = 0.8;    // seconds over the jar
constexpr double kEmptyTime = 0.3;  // seconds: contents fade, jar fills
constexpr double kPourPause = 0.3;  // seconds between P1 and P2
constexpr double kSwingBack = 0.5;  // seconds back home, upright
constexpr int kContents = 6;        // "c1".."c6" of the container
constexpr eng::Vec2 kBlenderHint{330, 237};
constexpr float kHintAngle = -90;  // degrees
constexpr int kHintDx = 10, kHintDy = 0;
constexpr float kHintStep = 0.3f;  // seconds each way

constexpr int kBlendRounds = 5;
constexpr double kJarFrame = 0.15;        // seconds per jar picture (2.25 s in all)
constexpr double kLeaveDelay = 0.3;       // seconds after the motor stops
constexpr float kLeaveTime = 0.5;         // seconds off screen
constexpr double kCounterDelay = 0.5;     // seconds, then "fixed1" fades
constexpr double kCounterFade = 0.3;      // seconds
constexpr double kCoupleDelay = 0.5;      // seconds, then the couple and the food come
constexpr double kCoupleTime = 0.5;       // seconds to the table
constexpr double kCameraDelay = 0.5;      // seconds, then the camera shows
constexpr double kFlightTime = 1.0;       // seconds to the mouth
constexpr double kEatTime = 1.0;          // seconds of eating
constexpr double kDrinkReturnTime = 0.4;  // seconds back to the table
constexpr double kPhotoFade = 0.8;        // seconds into the photo result

constexpr eng::Vec2 kGirlMouth{179, 641};    // btn4..btn6
constexpr eng::Vec2 kBoyMouth{482, 575};     // btn7
constexpr eng::Vec2 kDrinkTarget{504, 475};  // btn8

// Which edge each item waits behind; items 1 and 2 never come in.
enum class Edge { Left, Right };
constexpr Edge kItemEdge[GamePlaySceneEating::kItems] = {
    Edge::Left, Edge::Left, Edge::Left, Edge::Right, Edge::Left,
    Edge::Left, Edge::Left, Edge::Left, Edge::Left,
};

eng::Node* childOrStandIn(eng::Node* root, int tag, const char* what) {
    if (eng::Node* n = root->getChildByTag(tag)) return n;
    eng::log("eating: %s has no %s (tag %d)", kSceneFile, what, tag);
    auto standIn = eng::Node::create();
    eng::Node* n = standIn.get();
    root->addChild(std::move(standIn));
    return n;
}

eng::Action easedMove(double t, eng::Vec2 to) {
    return eng::easeCubicInOut(eng::moveTo(t, to));
}

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneEating);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneEating::createScene() {
    return createSceneWith<GamePlaySceneEating>();
}
std::shared_ptr<GamePlaySceneEating> GamePlaySceneEating::create() {
    return createLayer<GamePlaySceneEating>();
}

eng::Vec2 GamePlaySceneEating::servingTarget(int i) {
    if (i == kBoyFood) return kBoyMouth;
    if (i == kDrink) return kDrinkTarget;
    return kGirlMouth;
}

bool GamePlaySceneEating::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* s) { buttonCallback(s); }, [this] { buildContent(); });
    // The last activity has no Next: hidden and dead, even once completion shakes it.
    if (eng::MenuItem* next = frame_.buttons.next) {
        next->setVisible(false);
        next->setEnabled(false);
    }
    return true;
}

void GamePlaySceneEating::buildContent() {
    // 1. The dining room, its timeline and the scenery.
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ);
    root_ = stage.root;
    timeline_ = stage.timeline;
    startScenery(root_);
    if (eng::Node* complete = root_->getChildByName(kCompleteChild))
        complete->setLocalZOrder(kCompleteZ);

    // 2. The couple, breathing.
    girl_ = childOrStandIn(root_, kGirlTag, "girl");
    boy_ = childOrStandIn(root_, kBoyTag, "boy");
    girlRest_ = girl_->position();
    boyRest_ = boy_->position();
    girlTimeline_ = couple::runGirlTimeline(girl_, kGirlBreathing, true);
    boyTimeline_ = couple::runBoyTimeline(boy_);
    runAction(eng::sequence({eng::delay(kBoyBreathDelay), eng::call([this] {
                                 if (boyTimeline_) boyTimeline_->play(kBoyBreathing, true);
                             })}));

    // 3. Fresh play state; the couple waits off screen.
    items_.setStep(kContainer);
    eaten_.fill(false);
    boy_->setPosition(kBoyAwayX, boyRest_.y);
    girl_->setPosition(kGirlAwayX, girlRest_.y);

    // 4. The items behind their edges.
    items_.bind(*this, root_, kItems, "btn");
    for (int i = 0; i < kItems; ++i) {
        items_.node(i)->setLocalZOrder(kItemZ);
        if (kItemEdge[i] == Edge::Left) {
            items_.slideOffLeft(i);
        } else {
            items_.slideOffRight(i);
        }
    }
    items_.node(kBlender)->setLocalZOrder(kBlenderZ);
    eng::Node* drink = items_.node(kDrink);
    drink->setOpacity(kDrinkOpacity);
    for (const char* part : {"c1", "c2", "c3"}) {
        if (eng::Node* c = drink->getChildByName(part)) c->setLocalZOrder(kDrinkChildZ);
    }

    // 5. The fixed parts: the counter shows, the tray waits off screen.
    for (int k = 0; k < 3; ++k) {
        fixed_[k] = root_->getChildByName("fixed" + std::to_string(k));
        if (fixed_[k]) fixedPositions_[k] = fixed_[k]->position();
    }
    if (fixed_[1]) fixed_[1]->setOpacity(kFullOpacity);
    if (fixed_[2]) setPositionScreenLeft(fixed_[2], fixedPositions_[2], 0);

    // 6. The eyes, then the opening animation.
    couple::addGirlEyes(eyes_, girl_);
    couple::addBoyEyes(eyes_, boy_);
    if (timeline_) timeline_->play(kStartAnimation, false);
}

void GamePlaySceneEating::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    items_.setStep(kContainer);
    items_.glideHome(kContainer);
    items_.glideHome(kBlender);
    playEffect(kStartLine, false);
    runAction(eng::sequence({eng::delay(kStartDelay), eng::call([this] {
                                 items_.bob(kContainer, kContainerBobStep);
                                 enableTouch();
                                 startVoiceLines(*this, couple::kCoupleLines);
                             })}));
}

bool GamePlaySceneEating::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    eyes_.fingerDown(*this, p);
    if (!touchGate) return true;

    const int step = items_.step();
    if (step == kContainer && items_.hits(kContainer, p)) {
        pour();
        return false;
    }
    if (step == kBlender && onBlender(p)) {
        blend();
        return false;
    }
    if (step >= kFirstFood) {
        const int i = foodAt(p);
        if (i >= 0) {
            serve(i);
            return false;
        }
    }
    return true;
}

void GamePlaySceneEating::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    eyes_.follow(*this, p);
}

void GamePlaySceneEating::onTouchEnded(const eng::Touch&) {
    eyes_.rest();
    stopSparkle();
}

void GamePlaySceneEating::pour() {
    eng::Node* container = items_.node(kContainer);
    disableTouch();
    onBtnTouchStatic(container, {.hideHint = true, .playSound = true, .lockTouch = true});
    stopSparkle();
    auto p1 = eng::call([container] {
        for (int c = 1; c <= kContents; ++c) {
            if (eng::Node* part = container->getChildByName("c" + std::to_string(c)))
                part->runAction(eng::fadeOut(kEmptyTime));
        }
    });
    auto p2 = eng::call([this] {
        if (eng::Node* jar = items_.node(kBlender)->getChildByName("c2"))
            jar->runAction(eng::fadeTo(kEmptyTime, kFilledJarOpacity));
    });
    auto p3 = eng::call([this] {
        items_.setStep(kBlender);
        if (hint) {
            if (hint->hand()) hint->hand()->setRotation(kHintAngle);
            hint->showIndication(kBlenderHint, kHintDx, kHintDy, kHintStep);
        }
        enableTouch();
    });
    container->runAction(eng::sequence(
        {eng::spawn({eng::moveTo(kTipTime, kPourPosition), eng::rotateTo(kTipTime, kPourAngle)}),
         p1, eng::delay(kPourPause), p2,
         eng::spawn(
             {eng::moveTo(kSwingBack, items_.home(kContainer)), eng::rotateTo(kSwingBack, 0)}),
         p3}));
}

bool GamePlaySceneEating::onBlender(eng::Vec2 p) {
    if (items_.hits(kBlender, p)) return true;
    eng::Node* blender = items_.node(kBlender);
    eng::Node* area = blender->getChildByName("c1");
    return area && getChildRect(blender, area).contains(p);
}

void GamePlaySceneEating::blend() {
    eng::Node* blender = items_.node(kBlender);
    disableTouch();
    onBtnTouchStatic(blender, {.hideHint = true, .playSound = true, .lockTouch = true});
    if (hint) hint->hideIndication(0);
    stopSparkle();
    if (eng::Node* running = blender->getChildByName("c3")) running->setVisible(true);
    auto* machine = dynamic_cast<eng::Sprite*>(blender->getChildByName("c4"));
    auto* jar = dynamic_cast<eng::Sprite*>(blender->getChildByName("c2"));
    if (machine) changeTexture(machine, kMachineRunning);
    playEffect(kBlenderSound, true);
    items_.setStep(kFirstFood);

    std::vector<eng::Action> round;
    for (const char* image : kJarImages) {
        round.push_back(eng::call([this, jar, image] {
            if (jar) changeTexture(jar, image);
        }));
        round.push_back(eng::delay(kJarFrame));
    }
    runAction(eng::sequence({
        eng::repeat(eng::sequence(std::move(round)), kBlendRounds),
        eng::call([this, machine] {
            stopAllEffect();
            if (machine) changeTexture(machine, kMachineStopped);
        }),
        eng::delay(kLeaveDelay),
        eng::call([this] {
            setPositionScreenLeft(items_.node(kContainer), items_.home(kContainer), kLeaveTime);
            setPositionScreenRight(items_.node(kBlender), items_.home(kBlender), kLeaveTime);
        }),
        eng::delay(kCounterDelay),
        eng::call([this] {
            if (fixed_[1]) fixed_[1]->runAction(eng::fadeOut(kCounterFade));
        }),
        eng::delay(kCoupleDelay),
        eng::call([this] {
            // Joins the breathing, which keeps going.
            boy_->runAction(easedMove(kCoupleTime, boyRest_));
            girl_->runAction(easedMove(kCoupleTime, girlRest_));
            if (fixed_[2]) resetPosition(fixed_[2], fixedPositions_[2]);
            for (int i = kFirstFood; i < kItems; ++i) items_.glideHome(i);
            enableTouch();
        }),
        eng::delay(kCameraDelay),
        eng::call([this] {
            if (frame_.buttons.camera) frame_.buttons.camera->setVisible(true);
        }),
    }));
}

int GamePlaySceneEating::foodAt(eng::Vec2 p) const {
    for (int i = kItems - 1; i >= kFirstFood; --i) {
        if (items_.hits(i, p)) return i;
    }
    return -1;
}

void GamePlaySceneEating::serve(int i) {
    eng::Node* food = items_.node(i);
    items_.setStep(i);
    disableTouch();
    onBtnTouchStatic(food, {.hideHint = true, .playSound = true, .lockTouch = true});
    if (eaten_[i]) {
        // Only the drink is left to tap. If the tap caught it on its way back, it
        // carries on home rather than stopping in mid-air.
        if (food->position() != items_.home(i))
            food->runAction(eng::moveTo(kDrinkReturnTime, items_.home(i)));
        enableTouch();
        return;
    }
    eaten_[i] = true;
    bool allEaten = true;
    for (int k = kFirstFood; k < kItems; ++k) allEaten = allEaten && eaten_[k];
    if (allEaten) runActivityCompletion(*this, frame_);
    stopSparkle();
    auto e1 = eng::call([this, food, i] {
        playRandomExpression(kEatPrefix, kFirstEat, kEatCount);
        if (i != kDrink) {
            food->runAction(eng::scaleTo(kEatTime, 0));
        } else if (eng::Node* drink = food->getChildByName("c1")) {
            drink->runAction(eng::scaleTo(kEatTime, 0));
        }
    });
    auto e2 = eng::call([this, food, i] {
        if (i == kDrink) food->runAction(eng::moveTo(kDrinkReturnTime, items_.home(i)));
        enableTouch();
    });
    food->runAction(
        eng::sequence({eng::moveTo(kFlightTime, servingTarget(i)), e1, eng::delay(kEatTime), e2}));
}

void GamePlaySceneEating::buttonCallback(eng::MenuItem* sender) {
    if (!frame_.row) return;
    if (handleHomeNext(*this, *frame_.row, frame_.buttons, sender)) return;
    if (sender && sender == frame_.buttons.camera) pressCamera();
}

void GamePlaySceneEating::pressCamera() {
    eng::MenuItem* camera = frame_.buttons.camera;
    if (!camera || !camera->isVisible()) return;
    camera->setEnabled(false);
    savedListeners_ = eng::eventDispatcher().saveListeners();
    eng::eventDispatcher().removeAllListeners();
    playEffect(kCameraSound, false);
    if (frame_.buttons.menu) frame_.buttons.menu->setVisible(false);
    if (bigBurst) bigBurst->setVisible(false);
    if (frame_.coins) frame_.coins->setVisible(false);
    eyes_.rest();
    auto photoFrame = eng::Sprite::create(kFrameImage);
    photoFrame->setPosition(320, 480);
    photoFrame_ = photoFrame.get();
    addChild(std::move(photoFrame), kPhotoFrameZ);
    handWasVisible_ = hint && hint->hand() && hint->hand()->isVisible();
    if (hint && hint->hand()) hint->hand()->setVisible(false);
    std::weak_ptr<eng::Node> self = weak_from_this();
    eng::captureScreen(kGalleryImageName, [self](bool ok, const std::string& path) {
        if (auto layer = self.lock())
            static_cast<GamePlaySceneEating*>(layer.get())->captureCallback(ok, path);
    });
}

void GamePlaySceneEating::captureCallback(bool success, const std::string&) {
    if (!success) {
        captureFailed("the capture failed");
        return;
    }
    // The camera is the only way on from here: coins the completion still owes are
    // paid before the photo result reads the total.
    if (frame_.payment) frame_.payment->payNow();
    auto photoResult = createSceneByName(kPhotoResultScene);
    if (!photoResult) {
        captureFailed("no photo result to show");
        return;
    }
    eng::director().replaceSceneWithFade(std::move(photoResult), kPhotoFade);
    if (frame_.buttons.menu) frame_.buttons.menu->setVisible(true);
}

void GamePlaySceneEating::captureFailed(const char* why) {
    if (photoFrame_) {
        photoFrame_->removeFromParent();
        photoFrame_ = nullptr;
    }
    if (frame_.buttons.menu) frame_.buttons.menu->setVisible(true);
    if (bigBurst) bigBurst->setVisible(true);
    if (frame_.coins) frame_.coins->setVisible(true);
    if (hint && hint->hand()) hint->hand()->setVisible(handWasVisible_);
    // The scene's own touch, the menus and the exit dialog's back key.
    eng::eventDispatcher().restoreListeners(savedListeners_);
    savedListeners_ = {};
    if (frame_.buttons.camera) frame_.buttons.camera->setEnabled(true);
    eng::log("eating: %s; the scene plays on", why);
}
