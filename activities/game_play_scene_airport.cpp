// The airport activity.
//
// In this file, in order: the constants table; set-up (buildContent, the intro);
// touches (began, moved, ended); the steps (passport read, stamp sequence, bags, keys);
// the frame's buttons.
//
// A step counter decides which item answers a touch; every other touch only moves
// the eyes and the sparkle. Steps: 0 passport, 1 stamp, 2..4 the bags, 5 keys,
// 6 finished. The passport and stamp steps run twice (pass 0: the boy's, pass 1:
// the girl's).
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate):
//
//   event  | where / state                           | what happens
//   -------+-----------------------------------------+---------------------------------------
//   any    | anywhere, gate open or closed           | the eyes look towards p, the sparkle
//          |                                         | follows p (ended: eyes back at rest)
//   began  | gate closed                             | claimed, nothing else
//   began  | step 0, on "btn0" (passport)            | picked: bobbing stops, "selection.mp3",
//          |                                         | z 10, held, hint at (452, 452)
//   began  | step 1, on "btn1" (stamp)               | gate closes, hint hides, click; the
//          |                                         | stamp sequence T1..T8; not claimed
//   began  | step 5, on "btn5" (keys)                | gate closes, hint hides, click; keys
//          |                                         | fade, girl plays "keys", K2 3.9 s later
//          |                                         | finishes; not claimed
//   began  | step 6, on "btn6"                       | claimed, nothing else
//   began  | steps 2..4, on the bag of the step      | picked: click, z 8, "fixed8" z 11,
//          |                                         | "fixed10" clear, sideways hint
//   began  | anything else (another step's item)     | claimed, nothing else
//   moved  | step 0, passport held, off "fixed4"     | the passport follows the finger
//   moved  | step 0, passport meets "fixed4"         | read: gate closes, step 1, scanning,
//          |                                         | screen shows, stamp glides in (D1..D3)
//   moved  | steps 2..4, bag held, off "fixed9"      | the bag follows the finger
//   moved  | steps 2..4, bag meets "fixed9"          | accepted: lands, checker plays, slides
//          |                                         | away, next step (B1..B5)
//   ended  | gate open, passport or bag held         | glides home and bobs, all effects stop,
//          |                                         | hint hides, freed
//   ended  | anything else                           | sparkle stops, nothing else
//   cancel | any                                     | as ended
#include "activities/game_play_scene_airport.h"

#include <string>

#include "components/couple.h"
#include "components/indication.h"
#include "components/voice_lines.h"
#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/event/event_dispatcher.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneAirport";
constexpr const char* kSceneFile = "airport.csb";

// Timeline animations.
constexpr const char* kStartAnimation = "AnimStart";
constexpr const char* kEnterAnimation = "enter";
constexpr const char* kToFrontAnimation = "toFront";
constexpr const char* kScanAnimation = "scanning";
constexpr const char* kApproveAnimation = "approve";
constexpr const char* kLuggageAnimation = "luggageCheck";
constexpr const char* kBreathing = "breathing";
constexpr const char* kKeysAnimation = "keys";

// Sounds.
constexpr const char* kStartLine = "airport/s-start.mp3";
constexpr const char* kSceneLoadSound = "when-scene-load.mp3";
constexpr const char* kPassportLine = "airport/s-pasprt.mp3";
constexpr const char* kStampSound = "airport/stamp-apply.mp3";
constexpr const char* kBagsLine = "airport/s-bags-checking.mp3";
constexpr const char* kCheckerSound = "airport/bag-checker.mp3";
constexpr const char* kBagDoneLine = "airport/s-bags.mp3";
constexpr const char* kKeysLine = "airport/s-keys.mp3";
constexpr const char* kKeysSound = "airport/while-picking-keys.mp3";

// The fixed parts by role (the class's FixedPart), here without the class name.
using enum GamePlaySceneAirport::FixedPart;

// Local z-orders.
constexpr int kRootZ = 0;
constexpr int kCompleteZ = 12;  // the root's child "complete"
constexpr int kInkZ = 10;
constexpr int kBackZ = 1, kFrontZ = 2;  // intro: scenery behind, couple in front
constexpr int kDocumentHeldZ = 10, kDocumentScannedZ = 8;
constexpr int kScanLightZ = 9;
constexpr int kBagHeldZ = 8, kRailOverBagZ = 11, kRailZ = 6;
constexpr int kParkedZ = 7;

// Places (design points) and times (seconds).
constexpr eng::Vec2 kBagStarts[] = {{192, 554}, {136, 598}, {85, 605}};  // items 2, 3, 4
constexpr eng::Vec2 kFirstBagLanding{464, 615};
constexpr eng::Vec2 kLaterBagLanding{496, 621};
constexpr eng::Vec2 kScanEntry{548, 161};  // where the passport enters and leaves the scanner
constexpr eng::Vec2 kScanPlace{483, 261};  // where it is scanned and stamped
constexpr float kScannedScale = 0.6f;
constexpr float kDocumentScale = 0.84f;  // the passport's look when it comes back in
constexpr float kRightOfScreen = 690;    // the design width and the toolkit's margin
constexpr float kAwayX = -1000;          // the couple waits off screen during the bags

constexpr eng::Vec2 kDocumentHint{452, 452};
constexpr eng::Vec2 kBagHint{351, 643};
constexpr float kBagHintRotation = -90;  // degrees: the hand points at the checker
constexpr float kHintStep = 0.3f;

constexpr float kBobStep = 0.4f;    // seconds each way of a 10-point bob
constexpr double kGlide = 0.5;      // resetPosition's glide
constexpr double kIntroTail = 0.5;  // added to the intro animations' whole seconds
constexpr int kFrameDivisor = 30;   // timeline frames per "second" of the waits
constexpr double kGirlBreathDelay = 0.3;

// Passport read (D1..D3).
constexpr double kToScanner = 0.5, kIntoScanner = 0.7, kScanTime = 2.0, kScreenFade = 0.3,
                 kBeforeStamp = 0.3;
// Stamp sequence T1..T8: the wait after each call.
constexpr double kStampDown = 0.73, kAfterInk = 0.3, kAfterStampLeaves = 1.0,
                 kAfterScreensOff = 0.4, kToScanEntry = 0.7, kAfterDocumentOff = 0.5,
                 kAfterPark = 0.5;
constexpr double kSlide = 0.5;  // slides off an edge
constexpr double kScreenFadeOut = 0.2;
// Bag accepted (B1..B5).
constexpr double kHoodBack = 0.3, kToLanding = 0.3, kAfterBagLine = 0.3, kBeforeReturn = 0.5;
// Keys (K1, K2).
constexpr double kKeysFade = 0.4, kKeysTime = 3.5;

// Local z-orders of the start state.
struct StartZ {
    int index;
    int z;
};
constexpr StartZ kItemStartZ[] = {{0, 7}, {1, 11}, {5, 7}, {6, 7}};
constexpr StartZ kFixedStartZ[] = {{kBoyScreen, 10},   {kGirlScreen, 10},   {kTray, 6},
                                   {kScanner, 9},      {kApprovedMark, 10}, {kBeltRail, kRailZ},
                                   {kChecker, 6},      {kXrayHood, 9},      {kBagSignLeft, 10},
                                   {kBagSignRight, 10}};

constexpr int kArrivingTag = 0x41a1;  // marks an item's glide onto the screen

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneAirport);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneAirport::createScene() {
    return createSceneWith<GamePlaySceneAirport>();
}
std::shared_ptr<GamePlaySceneAirport> GamePlaySceneAirport::create() {
    return createLayer<GamePlaySceneAirport>();
}

eng::Vec2 GamePlaySceneAirport::bagLandingPoint(int step) {
    return step == CheckFirstBag ? kFirstBagLanding : kLaterBagLanding;
}

bool GamePlaySceneAirport::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* sender) { buttonCallback(sender); }, [this] { buildContent(); });
    return true;
}

void GamePlaySceneAirport::buildContent() {
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ, kStartAnimation, false);
    root_ = stage.root;
    timeline_ = stage.timeline;

    tools_.bind(*this, root_, kItems);
    for (int i = FirstBag; i <= LastBag; ++i) tools_.tool(i).home = kBagStarts[i - FirstBag];

    for (int i = 0; i < kFixedParts; ++i) {
        if (i == kNoFixedPart) continue;
        fixed_[i] = root_->getChildByName("fixed" + std::to_string(i));
        if (!fixed_[i]) {
            // A stand-in keeps every call of the steps harmless.
            auto stand_in = eng::Node::create();
            fixed_[i] = stand_in.get();
            root_->addChild(std::move(stand_in));
        }
        fixedPositions_[i] = fixed_[i]->position();
    }

    boy_ = root_->getChildByName("boy");
    girl_ = root_->getChildByName("girl");
    boyTimeline_ = couple::runBoyTimeline(boy_, kBreathing, true);
    girlTimeline_ = couple::runGirlTimeline(girl_);
    startGirlBreathing(kGirlBreathDelay);
    couple::addGirlEyes(eyes_, girl_);
    couple::addBoyEyes(eyes_, boy_);

    ink_ = dynamic_cast<eng::ParticleSystem*>(root_->getChildByName("particleInk"));
    if (ink_) {
        ink_->stopSystem();
        ink_->setLocalZOrder(kInkZ);
    }
    if (eng::Node* complete = root_->getChildByName("complete")) {
        complete->setLocalZOrder(kCompleteZ);
    }

    // Start state: what comes in later waits just outside the screen.
    tools_.slideOffLeft(Document);
    tools_.slideOffRight(Stamp);
    tools_.slideOffLeft(Keys);
    for (int f : {kChecker, kXrayHood}) {
        // Parked at once, like the items, so the first frame drawn shows nothing of it.
        fixed(f)->setPosition(
            {fixed(f)->contentSize().width + kRightOfScreen, fixedPositions_[f].y});
    }
    for (auto [i, z] : kItemStartZ) item(i)->setLocalZOrder(z);
    for (auto [f, z] : kFixedStartZ) fixed(f)->setLocalZOrder(z);
    fixed(kBoyScreen)->setOpacity(0);
    fixed(kGirlScreen)->setOpacity(0);
}

void GamePlaySceneAirport::startGirlBreathing(double delay) {
    runAction(eng::sequence({eng::delay(delay), eng::call([this] {
                                 if (girlTimeline_) girlTimeline_->play(kBreathing, true);
                             })}));
}

void GamePlaySceneAirport::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect(kStartLine, false);
    if (timeline_) timeline_->play(kEnterAnimation, false);
    enableTouch();

    auto i1 = eng::call([this] {
        for (eng::Node* n : {fixed(kQueueLeft), fixed(kQueueRight), root_->getChildByName("bg1")})
            if (n) n->setLocalZOrder(kBackZ);
        for (eng::Node* n : {boy_, girl_, item(2), item(3), item(4)})
            if (n) n->setLocalZOrder(kFrontZ);
    });
    auto i2 = eng::call([this] {
        if (timeline_) timeline_->play(kToFrontAnimation, false);
        playEffect(kSceneLoadSound, false);
    });
    auto i3 = eng::call([this] {
        for (int i = FirstBag; i <= LastBag; ++i) tools_.slideOffLeft(i);
        glideIn(Document);
        tools_.bob(Document, kBobStep);
        playEffect(kPassportLine, false);
        startVoiceLines(*this, couple::kCoupleLines);
    });
    runAction(eng::sequence(
        {eng::delay(timelineWait(timeline_.get(), kEnterAnimation, kFrameDivisor, kIntroTail)), i1,
         i2,
         eng::delay(timelineWait(timeline_.get(), kToFrontAnimation, kFrameDivisor, kIntroTail)),
         i3}));
}

void GamePlaySceneAirport::glideIn(int i) {
    tools_.glideHome(i);
    item(i)->runAction(eng::delay(kGlide), kArrivingTag);
}

bool GamePlaySceneAirport::isArriving(int i) const {
    return item(i)->hasActionWithTag(kArrivingTag);
}

bool GamePlaySceneAirport::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    eyes_.fingerDown(*this, p);
    if (!touchGate) return true;

    const int s = step();
    if (s == ReadDocument && tools_.hits(Document, p)) {
        tools_.pick(Document, kDocumentHeldZ);
        if (hint) hint->showIndication(kDocumentHint, 0, 10, kHintStep);
        return true;
    }
    if (s == StampDocument && tools_.hits(Stamp, p)) {
        disableTouch();
        tools_.setState(Document, ToolState::Resting);
        tools_.setState(Stamp, ToolState::Resting);
        onBtnTouchStatic(item(Stamp), {.hideHint = true, .playSound = true, .lockTouch = true});
        stopSparkle();
        runStampSequence();
        return false;
    }
    if (s == TakeKeys && tools_.hits(Keys, p)) {
        takeKeys();
        return false;
    }
    if (s == Finished && tools_.hits(Ticket, p)) return true;
    if (s >= CheckFirstBag && s <= CheckLastBag && tools_.hits(s, p)) {
        tools_.pick(s, kBagHeldZ);
        fixed(kBeltRail)->setLocalZOrder(kRailOverBagZ);
        fixed(kXrayHood)->setOpacity(0);
        if (hint) {
            hint->hand()->setRotation(kBagHintRotation);
            hint->showIndication(kBagHint, 10, 0, kHintStep);
        }
        return true;
    }
    return true;
}

void GamePlaySceneAirport::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    eyes_.follow(*this, p);
    moveSparkleTo(p);
    if (!touchGate) return;

    const int s = step();
    if (s == ReadDocument && tools_.isHeld(Document)) {
        item(Document)->setPosition(p);
        if (checkCollosion(item(Document), fixed(kTray))) documentRead();
    } else if (s >= CheckFirstBag && s <= CheckLastBag && tools_.isHeld(s)) {
        item(s)->setPosition(p);
        if (checkCollosion(item(s), fixed(kChecker))) bagAccepted(s);
    }
}

void GamePlaySceneAirport::onTouchEnded(const eng::Touch&) {
    eyes_.rest();
    stopSparkle();
    const int s = step();
    const bool dragStep = s == ReadDocument || (s >= CheckFirstBag && s <= CheckLastBag);
    if (!touchGate || !dragStep || !tools_.isHeld(s)) return;
    tools_.release(s, {.shake = true, .stopSounds = true, .hideHint = true});
}

// Passport on the tray: into the scanner, scanned, the screen shows the traveller,
// then the stamp comes in.
void GamePlaySceneAirport::documentRead() {
    stopSparkle();
    disableTouch();
    tools_.setState(Document, ToolState::Resting);
    if (hint) hint->hideIndication(0);
    tools_.setStep(StampDocument);

    auto d1 = eng::call([this] {
        item(Document)->setLocalZOrder(kDocumentScannedZ);
        fixed(kScanBeam)->setLocalZOrder(kScanLightZ);
        fixed(kScanDone)->setLocalZOrder(kScanLightZ);
        fixed(kScanDone)->setOpacity(0);
        if (timeline_) timeline_->play(kScanAnimation, true);
    });
    auto d2 = eng::call([this] {
        fixed(pass_ == 0 ? kBoyScreen : kGirlScreen)->runAction(eng::fadeIn(kScreenFade));
    });
    auto d3 = eng::call([this] {
        glideIn(Stamp);
        tools_.bob(Stamp, kBobStep);
        fixed(kScanDone)->setOpacity(255);
        fixed(kScanBeam)->setOpacity(0);
        enableTouch();
    });
    item(Document)->runAction(eng::sequence(
        {eng::spawn({eng::moveTo(kToScanner, kScanEntry), eng::scaleTo(kToScanner, kScannedScale)}),
         d1, eng::moveTo(kIntoScanner, kScanPlace), eng::delay(kScanTime), d2,
         eng::delay(kBeforeStamp), d3}));
}

// Stamp tapped (T1..T8): the print, the passport leaves; after the boy's a second
// pass begins, after the girl's the couple leaves for the bags.
void GamePlaySceneAirport::runStampSequence() {
    eng::Node* stamp = item(Stamp);
    auto t1 = eng::call([this] {
        if (timeline_) timeline_->play(kApproveAnimation, false);
    });
    auto t2 = eng::call([this] {
        if (ink_) ink_->resetSystem();
        playEffect(kStampSound, false);
    });
    auto t3 = eng::call([this] {
        eng::Node* n = item(step());
        setPositionScreenRight(n, n->position(), kSlide);
    });
    auto t4 = eng::call([this] {
        fixed(kBoyScreen)->runAction(eng::fadeOut(kScreenFadeOut));
        fixed(kGirlScreen)->runAction(eng::fadeOut(kScreenFadeOut));
        fixed(kApprovedMark)->setVisible(false);
    });
    auto t5 =
        eng::call([this] { item(Document)->runAction(eng::moveTo(kToScanEntry, kScanEntry)); });
    auto t6 = eng::call([this] {
        eng::Node* n = item(Document);
        setPositionScreenRight(n, n->position(), kSlide);
        fixed(kScanDone)->setOpacity(0);
    });
    auto t7 = eng::call([this] {
        tools_.slideOffLeft(Document);
        item(Document)->setScale(kDocumentScale);
        if (pass_ == 0) return;
        fixed(kScanBeam)->setOpacity(0);
        tools_.setStep(CheckFirstBag);
        if (boy_) {
            boyAway_ = boy_->position();
            resetPosition(boy_, {kAwayX, boyAway_.y});
        }
        if (girl_) {
            girlAway_ = girl_->position();
            resetPosition(girl_, {kAwayX, girlAway_.y});
        }
        setPositionScreenRight(fixed(kTray), fixedPositions_[kTray], kSlide);
        setPositionScreenRight(fixed(kScanner), fixedPositions_[kScanner], kSlide);
        for (int i = LastBag; i >= FirstBag; --i) {
            tools_.slideOffLeft(i);
            item(i)->setLocalZOrder(kParkedZ);
        }
    });
    auto t8 = eng::call([this] {
        if (pass_ == 0) {
            pass_ = 1;
            tools_.setStep(ReadDocument);
            glideIn(Document);
            tools_.bob(Document, kBobStep);
            enableTouch();
            playEffect(kPassportLine, false);
            return;
        }
        for (int i = FirstBag; i <= LastBag; ++i) glideIn(i);
        resetPosition(fixed(kChecker), fixedPositions_[kChecker]);
        resetPosition(fixed(kXrayHood), fixedPositions_[kXrayHood]);
        fixed(kXrayHood)->setOpacity(0);
        tools_.bob(step(), kBobStep);
        enableTouch();
        playEffect(kBagsLine, false);
    });
    stamp->runAction(eng::sequence({t1, eng::delay(kStampDown), t2, eng::delay(kAfterInk), t3,
                                    eng::delay(kAfterStampLeaves), t4, eng::delay(kAfterScreensOff),
                                    t5, eng::delay(kToScanEntry), t6, eng::delay(kAfterDocumentOff),
                                    t7, eng::delay(kAfterPark), t8}));
}

// Bag on the checker (B1..B5): it lands, is checked and slides away; after the
// third the couple comes back and the keys glide in.
void GamePlaySceneAirport::bagAccepted(int i) {
    fixed(kScanBeam)->setVisible(false);
    fixed(kScanDone)->setVisible(false);
    stopSparkle();
    tools_.setState(i, ToolState::Resting);
    if (hint) hint->hideIndication(0);
    disableTouch();

    auto b1 = eng::call([this] {
        fixed(kXrayHood)->runAction(eng::sequence({eng::delay(kHoodBack), eng::fadeIn(0)}));
    });
    auto b2 = eng::call([this] {
        fixed(kBeltRail)->setLocalZOrder(kRailZ);
        if (timeline_) timeline_->play(kLuggageAnimation, false);
        playEffect(kCheckerSound, false);
    });
    auto b3 = eng::call([] { playEffect(kBagDoneLine, false); });
    auto b4 = eng::call([this, i] {
        fixed(kBagSignLeft)->setVisible(false);
        fixed(kBagSignRight)->setVisible(false);
        setPositionScreenLeft(item(i), item(i)->position(), kSlide);
        tools_.advance();
        enableTouch();
        if (step() == TakeKeys) {
            setPositionScreenRight(fixed(kChecker), fixedPositions_[kChecker], kSlide);
            setPositionScreenRight(fixed(kXrayHood), fixedPositions_[kXrayHood], kSlide);
        } else {
            tools_.bob(step(), kBobStep);
        }
    });
    auto b5 = eng::call([this] {
        if (step() != TakeKeys) return;
        if (boy_) resetPosition(boy_, boyAway_);
        if (girl_) resetPosition(girl_, girlAway_);
        glideIn(Keys);
        tools_.bob(Keys, kBobStep);
        boyTimeline_ = couple::runBoyTimeline(boy_, kBreathing, true);
        girlTimeline_ = couple::runGirlTimeline(girl_);
        runAction(eng::sequence({eng::delay(kGirlBreathDelay), eng::call([this] {
                                     if (girlTimeline_) girlTimeline_->play(kBreathing, true);
                                     playEffect(kKeysLine, false);
                                 })}));
    });
    // The checker's animation is waited for in whole seconds, without the intro's tail.
    const double checkTime = timelineWait(timeline_.get(), kLuggageAnimation, kFrameDivisor);
    item(i)->runAction(
        eng::sequence({b1, eng::moveTo(kToLanding, bagLandingPoint(i)), b2, eng::delay(checkTime),
                       b3, eng::delay(kAfterBagLine), b4, eng::delay(kBeforeReturn), b5}));
}

// Keys tapped: they fade, the girl plays with them, then the activity is done.
void GamePlaySceneAirport::takeKeys() {
    onBtnTouchStatic(item(Keys), {.hideHint = true, .playSound = true, .lockTouch = true});
    stopSparkle();
    if (girl_) {
        girl_->stopAllActions();
        girlTimeline_ = couple::runGirlTimeline(girl_);
    }
    playEffect(kKeysSound, false);
    auto k1 = eng::call([this] {
        if (girlTimeline_) girlTimeline_->play(kKeysAnimation, false);
    });
    auto k2 = eng::call([this] {
        if (girlTimeline_) girlTimeline_->play(kBreathing, true);
        enableTouch();
        tools_.setStep(Finished);
        tools_.bob(Ticket, kBobStep);
        runActivityCompletion(*this, frame_);
    });
    item(Keys)->runAction(eng::sequence({eng::fadeOut(kKeysFade), k1, eng::delay(kKeysTime), k2}));
}

void GamePlaySceneAirport::buttonCallback(eng::MenuItem* sender) {
    if (frame_.row) handleHomeNext(*this, *frame_.row, frame_.buttons, sender);
}
