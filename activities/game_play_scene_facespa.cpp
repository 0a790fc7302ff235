// The Face spa.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate;
// every touch first moves the girl's eye towards p and the sparkle to p):
//
//   event  | where / state                                | what happens
//   -------+----------------------------------------------+----------------------------------
//   began  | gate closed                                  | eye and sparkle only; claimed
//   began  | on "btn0" at step 0, or "btn4" at step 4     | the applicator dips (4 s); gate
//          |                                              | closed till then; step 1 (pass
//          |                                              | 1 after "btn4"); not claimed
//   began  | on the tool of step 1, 2, 3, 6 or 7, or in   | picked: "selection.mp3", z 10,
//          | the "c1" rectangle of "btn6" at step 6       | held, hint at (195, 453); its
//          |                                              | loop sound (mask, shower, towel)
//   began  | on "btn5" at step 5                          | steams 3 s, then step 6; not
//          |                                              | claimed
//   began  | anywhere else                                | nothing; claimed
//   moved  | gate open, the step's tool held              | it follows p; over the zone from
//          |                                              | "face6": step 1 raises the mask
//          |                                              | of the pass, 2 lowers the masks
//          |                                              | and raises "face10", 3 lowers
//          |                                              | "face10" (one per move); 6 rests
//          |                                              | the lemons 4 s, 7 removes the
//          |                                              | pimples (gate closed meanwhile)
//   ended  | gate open, the step's tool held (1 2 3 6 7)  | glides home bobbing, sounds stop,
//          |                                              | hint hides; painted opacity kept
//   ended  | otherwise                                    | eye back at rest, sparkle stops
//   cancel | any                                          | as ended
#include "activities/game_play_scene_facespa.h"

#include <array>

#include "components/indication.h"
#include "components/painting.h"
#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneFacespa";
constexpr const char* kSceneFile = "faceSpa.csb";
constexpr std::initializer_list<int> kFaceChain = {339, 53, 54, 63, 68};

// Sounds.
constexpr const char* kStartLine = "girlSpa/s-start.mp3";
constexpr const char* kFirstMaskLine = "girlSpa/s-1st-mask.mp3";
constexpr double kFirstMaskLineDelay = 3.3;  // seconds after the start line
constexpr const char* kSecondMaskLine = "girlSpa/s-2nd-mask.mp3";
constexpr const char* kMaskRubLoop = "girlSpa/mask-rub.mp3";
constexpr const char* kShowerLine = "girlSpa/s-shower.mp3";
constexpr const char* kShowerLoop = "girlSpa/shower.mp3";
constexpr const char* kTowelLine = "girlSpa/s-towel.mp3";
constexpr const char* kTowelLoop = "girlSpa/towel.mp3";  // also under the dip
constexpr const char* kTowelDoneLine = "girlSpa/s-when-towel-done.mp3";
constexpr const char* kSteamerLoop = "girlSpa/steamer.mp3";
constexpr const char* kLemonLine = "girlSpa/s-eyes-lemon.mp3";
constexpr const char* kPimplesLine = "girlSpa/s-pimples.mp3";
constexpr const char* kPimpleRemoved = "girlSpa/pimple-remover.mp3";

// Pictures and particles.
constexpr const char* kTowelDry = "faceSpa/towel0.png";
constexpr const char* kTowelWet = "faceSpa/towel1.png";
constexpr const char* kShowerFile = "particles/shower.plist";
constexpr eng::Vec2 kShowerParked{-200, -200};
constexpr const char* kSteamFile = "particles/steam1.plist";
constexpr eng::Vec2 kSteamAt{321, 311};

// Tools: "btn" + number; the mask sources are 0 and 4, the applicator 1.
constexpr int kApplicator = 1, kShower = 2, kTowel = 3, kSecondSource = 4, kSteamer = 5,
              kLemons = 6, kRemover = 7;
constexpr int kSecondSourceZ = 6;  // over the first mask source
constexpr std::array kParkedLeft = {0, 1, 4, 5, 8};
constexpr std::array kParkedRight = {2, 3, 6, 7};
constexpr std::array kIntroTools = {0, 1, 2, 3};
constexpr float kApplicatorBob = 0.4f;  // seconds each way, after a dip

constexpr eng::Vec2 kHintAt{195, 453};

// Painting thresholds (8-bit opacities).
constexpr int kMaskDone = 235;  // the mask is on once it exceeds this
constexpr int kRinsed = 20;     // off or dry once below this

// The dip of the applicator into a mask source.
constexpr eng::Vec2 kDipAt{67, 180};
constexpr float kDipRotation = 123;  // degrees
constexpr double kDipReach = 0.4;    // seconds there and back
constexpr eng::Vec2 kStir{30, 0};    // points to and fro
constexpr double kStirStep = 0.8;    // seconds each way
constexpr int kStirs = 2;
constexpr float kWobble = 8;         // degrees
constexpr double kWobbleStep = 0.3;  // seconds each way
constexpr int kWobbles = 5;
constexpr double kSlideOff = 0.5;  // seconds off an edge

// The steamer.
constexpr eng::Vec2 kSteamerAt{336, 287};
constexpr double kSteamerReach = 1.0;  // seconds
constexpr double kSteaming = 3.0;      // seconds
constexpr double kSteamerBack = 0.5;   // seconds

// The lemon slices.
constexpr double kLemonFade = 0.4;  // seconds, tool and "c1"
constexpr eng::Vec2 kLemonsParked{320, 418};
constexpr double kEyeSliceFade = 0.3;     // seconds, "face8" and "face9"
constexpr double kLemonRest = 4.0;        // seconds on the eyes
constexpr double kLemonReturnWait = 0.3;  // seconds
constexpr double kLemonBack = 0.5;        // seconds
constexpr double kLemonShow = 0.3;        // seconds

// The pimple remover's path: pimple k is gone when it reaches kPimplePath[k].
constexpr std::array<eng::Vec2, 6> kPimplePath = {
    {{460, 406}, {421, 430}, {475, 504}, {429, 528}, {379, 516}, {359, 401}}};
constexpr double kPimpleMove = 0.5;    // seconds per leg
constexpr double kPimpleWait = 0.3;    // seconds at each pimple
constexpr double kPimpleShrink = 0.3;  // seconds

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneFacespa);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneFacespa::createScene() {
    return createSceneWith<GamePlaySceneFacespa>();
}
std::shared_ptr<GamePlaySceneFacespa> GamePlaySceneFacespa::create() {
    return createLayer<GamePlaySceneFacespa>();
}

bool GamePlaySceneFacespa::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* sender) { buttonCallback(sender); }, [this] { buildContent(); });
    return true;
}

void GamePlaySceneFacespa::buildContent() {
    stage_ = buildSpaStage(*this, kSceneFile);
    eng::Node* root = stage_.root;

    pass_ = 0;
    tools_.bind(*this, root, kTools);
    tools_.setStep(FirstMaskTap);
    for (int i = 0; i < kTools; ++i) tools_.node(i)->setLocalZOrder(spa::kToolZ);
    tools_.node(kSecondSource)->setLocalZOrder(kSecondSourceZ);

    face_ = findGirlLayers(stage_.girl, kFaceChain, "face", kFaceLayers, *root);
    for (int k = 0; k < kFirstMask; ++k) face_[k]->setOpacity(255);
    face_[kSecondMask]->setOpacity(0);

    plate_ = root->getChildByName("plate");
    if (plate_) {
        plateHome_ = plate_->position();
        setPositionScreenRight(plate_, plateHome_, 0);
    }
    for (int i : kParkedLeft) tools_.slideOffLeft(i);
    for (int i : kParkedRight) tools_.slideOffRight(i);

    shower_ = addStoppedParticles(*this, kShowerFile, kShowerParked);
    steam_ = addStoppedParticles(*this, kSteamFile, kSteamAt);
}

void GamePlaySceneFacespa::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect(kStartLine, false);
    playEffectWithDelay(kFirstMaskLine, kFirstMaskLineDelay, this);
    for (int i : kIntroTools) tools_.glideHome(i);
    startSpaPlay(*this, tools_, FirstMaskTap);
}

eng::Rect GamePlaySceneFacespa::paintingZone() const {
    return zoneFromOwnPosition(face_[kFirstMask], spa::kZoneSize);
}

eng::Sprite* GamePlaySceneFacespa::towel() const {
    return dynamic_cast<eng::Sprite*>(tools_.node(kTowel));
}

eng::Node* GamePlaySceneFacespa::lemonPair() const {
    return tools_.node(kLemons)->getChildByName("c1");
}

bool GamePlaySceneFacespa::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    stage_.eyes.follow(*this, p);
    startSparkleAt(p);
    if (!touchGate) return true;
    const int s = tools_.step();

    // A mask source: the applicator dips.
    for (int source : {FirstMaskTap, SecondMaskTap}) {
        if (s == source && tools_.hits(source, p)) {
            dipApplicator(source);
            return false;
        }
    }

    // A tool to drag or rub with; the lemons also answer on their second slice.
    eng::Node* pair = lemonPair();
    const bool onPair = pair && getChildRect(tools_.node(kLemons), pair).contains(p);
    const bool dragStep =
        s == MaskRub || s == ShowerRub || s == TowelRub || s == LemonDrag || s == PimpleDrag;
    if (dragStep && (tools_.hits(s, p) || (s == LemonDrag && onPair))) {
        if (onPair) tools_.setStep(LemonDrag);
        const int i = tools_.step();
        pickSpaTool(tools_, i, hint, kHintAt);
        if (i == ShowerRub) {
            placeSpray(shower_, tools_.node(kShower));
            if (shower_) shower_->resetSystem();
            playEffect(kShowerLoop, true);
        } else if (i == TowelRub) {
            changeTexture(towel(), kTowelWet);
            playEffect(kTowelLoop, true);
        } else if (i == MaskRub) {
            playEffect(kMaskRubLoop, true);
        }
        return true;
    }

    if (s == SteamerTap && tools_.hits(kSteamer, p)) {
        steam();
        return false;
    }
    return true;
}

void GamePlaySceneFacespa::dipApplicator(int source) {
    disableTouch();
    onBtnTouchStatic(tools_.node(source), {.hideHint = true, .playSound = true, .lockTouch = true});
    if (tools_.step() == SecondMaskTap) {
        ++pass_;
        tools_.setStep(MaskRub);
    } else {
        tools_.advance();
    }
    stopSparkle();
    playEffect(kTowelLoop, true);

    eng::Node* applicator = tools_.node(kApplicator);
    const eng::Vec2 home = tools_.home(kApplicator);
    auto j1 = eng::call([applicator] {
        applicator->runAction(eng::repeat(eng::sequence({eng::rotateBy(kWobbleStep, -kWobble),
                                                         eng::rotateBy(kWobbleStep, kWobble)}),
                                          kWobbles));
    });
    auto j2 = eng::call([this] {
        stopAllEffect();
        tools_.slideOffLeft(FirstMaskTap, kSlideOff);
        tools_.slideOffLeft(kSecondSource, kSlideOff);
    });
    auto j3 = eng::call([this] {
        tools_.bob(kApplicator, kApplicatorBob);
        enableTouch();
    });
    applicator->runAction(eng::sequence(
        {eng::spawn({eng::moveTo(kDipReach, kDipAt), eng::rotateTo(kDipReach, kDipRotation)}), j1,
         eng::repeat(eng::sequence({eng::moveBy(kStirStep, kStir),
                                    eng::moveBy(kStirStep, {-kStir.x, -kStir.y})}),
                     kStirs),
         j2, eng::spawn({eng::moveTo(kDipReach, home), eng::rotateTo(kDipReach, 0)}), j3}));
}

void GamePlaySceneFacespa::steam() {
    disableTouch();
    eng::Node* steamer = tools_.node(kSteamer);
    onBtnTouchStatic(steamer, {.hideHint = true, .playSound = true, .lockTouch = true});
    stopSparkle();
    auto s1 = eng::call([this] {
        if (steam_) steam_->resetSystem();
        playEffect(kSteamerLoop, true);
    });
    auto s2 = eng::call([this] {
        if (steam_) steam_->stopSystem();
        stopAllEffect();
    });
    auto s3 = eng::call([this] {
        tools_.advance();  // LemonDrag
        tools_.bob(kLemons, spa::kBobTime);
        enableTouch();
        playEffect(kLemonLine, false);
    });
    steamer->runAction(
        eng::sequence({eng::moveTo(kSteamerReach, kSteamerAt), s1, eng::delay(kSteaming), s2,
                       eng::moveTo(kSteamerBack, tools_.home(kSteamer)), s3}));
}

void GamePlaySceneFacespa::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    stage_.eyes.follow(*this, p);
    if (!touchGate) return;
    const int s = tools_.step();
    if (s != MaskRub && s != ShowerRub && s != TowelRub && s != LemonDrag && s != PimpleDrag)
        return;
    if (!tools_.isHeld(s)) return;
    tools_.node(s)->setPosition(p);
    const eng::Rect zone = paintingZone();
    switch (s) {
        case MaskRub:
            rubMask(zone);
            break;
        case ShowerRub:
            rubShower(zone);
            break;
        case TowelRub:
            rubTowel(zone);
            break;
        case LemonDrag:
            if (rubsOver(tools_.node(kLemons), zone)) restLemons();
            break;
        case PimpleDrag:
            if (rubsOver(tools_.node(kRemover), zone)) removePimples();
            break;
        default:
            break;
    }
}

void GamePlaySceneFacespa::rubMask(const eng::Rect& zone) {
    if (!rubsOver(tools_.node(kApplicator), zone)) return;
    if (hint) hint->hideIndication(0);
    raiseOpacity(maskOfPass());
    if (face_[kFirstMask]->opacity() <= kMaskDone && face_[kSecondMask]->opacity() <= kMaskDone)
        return;
    stopSparkle();
    stopAllEffect();
    tools_.setState(kApplicator, ToolState::Resting);
    maskOfPass()->setOpacity(255);
    tools_.advance();  // ShowerRub
    tools_.glideHome(kApplicator);
    tools_.bob(kShower, spa::kBobTime);
    playEffect(kShowerLine, false);
}

void GamePlaySceneFacespa::rubShower(const eng::Rect& zone) {
    eng::Node* shower = tools_.node(kShower);
    placeSpray(shower_, shower);
    if (!rubsOver(shower, zone)) return;
    if (hint) hint->hideIndication(0);
    lowerOpacityToZero(face_[kFirstMask]);
    lowerOpacityToZero(face_[kSecondMask]);
    raiseOpacity(face_[kWetLayer]);
    if (maskOfPass()->opacity() >= kRinsed) return;
    stopAllEffect();
    stopSparkle();
    tools_.setState(kShower, ToolState::Resting);
    if (shower_) shower_->stopSystem();
    face_[kFirstMask]->setOpacity(0);
    face_[kSecondMask]->setOpacity(0);
    face_[kWetLayer]->setOpacity(255);
    tools_.glideHome(kShower);
    tools_.advance();  // TowelRub
    tools_.bob(kTowel, spa::kBobTime);
    playEffect(kTowelLine, false);
}

void GamePlaySceneFacespa::rubTowel(const eng::Rect& zone) {
    if (!rubsOver(tools_.node(kTowel), zone)) return;
    if (hint) hint->hideIndication(0);
    if (lowerOpacity(face_[kWetLayer]) < kRinsed) towelDone();
}

void GamePlaySceneFacespa::towelDone() {
    stopAllEffect();
    stopSparkle();
    tools_.setState(kTowel, ToolState::Resting);
    face_[kWetLayer]->setOpacity(0);
    changeTexture(towel(), kTowelDry);
    tools_.glideHome(kTowel);
    if (pass() == 0) {
        tools_.advance();  // SecondMaskTap
        tools_.glideHome(kSecondSource, false);
        playEffect(kSecondMaskLine, false);
    } else {
        tools_.setStep(SteamerTap);
        for (int i : {0, 1, 4}) tools_.slideOffLeft(i, kSlideOff);
        for (int i : {kShower, kTowel}) tools_.slideOffRight(i, kSlideOff);
        if (plate_) resetPosition(plate_, plateHome_);
        for (int i : {kSteamer, kLemons, kRemover}) tools_.glideHome(i, false);
        pass_ = 0;
        playEffect(kTowelDoneLine, false);
    }
    tools_.bob(tools_.step(), spa::kBobTime);
}

void GamePlaySceneFacespa::restLemons() {
    stopSparkle();
    if (hint) hint->hideIndication(0);
    tools_.setState(kLemons, ToolState::Resting);
    disableTouch();
    eng::Node* lemons = tools_.node(kLemons);
    eng::Node* pair = lemonPair();
    if (pair) pair->runAction(eng::fadeOut(kLemonFade));
    auto l1 = eng::call([this, lemons] {
        lemons->setPosition(kLemonsParked);
        face_[kLemonLeft]->runAction(eng::fadeIn(kEyeSliceFade));
        face_[kLemonRight]->runAction(eng::fadeIn(kEyeSliceFade));
    });
    auto l2 = eng::call([this, lemons, pair] {
        face_[kLemonLeft]->runAction(eng::fadeOut(kEyeSliceFade));
        face_[kLemonRight]->runAction(eng::fadeOut(kEyeSliceFade));
        if (pair) pair->runAction(eng::fadeIn(kLemonShow));
        lemons->runAction(eng::fadeIn(kLemonShow));
    });
    auto l3 = eng::call([this] {
        tools_.advance();  // PimpleDrag
        tools_.bob(kRemover, spa::kBobTime);
        enableTouch();
        playEffect(kPimplesLine, false);
    });
    lemons->runAction(eng::sequence({eng::fadeOut(kLemonFade), l1, eng::delay(kLemonRest), l2,
                                     eng::delay(kLemonReturnWait),
                                     eng::moveTo(kLemonBack, tools_.home(kLemons)), l3}));
}

void GamePlaySceneFacespa::removePimples() {
    stopSparkle();
    if (hint) hint->hideIndication(0);
    tools_.setState(kRemover, ToolState::Resting);
    disableTouch();
    std::vector<eng::Action> path;
    for (int k = 0; k < static_cast<int>(kPimplePath.size()); ++k) {
        path.push_back(eng::moveTo(kPimpleMove, kPimplePath[k]));
        path.push_back(eng::call([this, k] {  // Rk
            face_[k]->runAction(eng::scaleTo(kPimpleShrink, 0));
            if (k % 2 == 1) playEffect(kPimpleRemoved, false);
        }));
        path.push_back(eng::delay(kPimpleWait));
    }
    path.push_back(eng::moveTo(kPimpleMove, tools_.home(kRemover)));
    path.push_back(eng::call([this] {  // R6
        tools_.slideOffLeft(kSteamer, kSlideOff);
        tools_.slideOffRight(kLemons, kSlideOff);
        tools_.slideOffRight(kRemover, kSlideOff);
        if (plate_) setPositionScreenRight(plate_, plateHome_, kSlideOff);
        tools_.advance();  // Finished
        enableTouch();
        runActivityCompletion(*this, frame_);
    }));
    tools_.node(kRemover)->runAction(eng::sequence(std::move(path)));
}

void GamePlaySceneFacespa::onTouchEnded(const eng::Touch&) {
    stage_.eyes.rest();
    stopSparkle();
    const int s = tools_.step();
    const bool dragStep =
        s == MaskRub || s == ShowerRub || s == TowelRub || s == LemonDrag || s == PimpleDrag;
    if (!touchGate || !dragStep || !tools_.isHeld(s)) return;
    tools_.release(s, {.shake = true, .stopSounds = true, .hideHint = true});
    if (shower_) shower_->stopSystem();
    if (s == TowelRub) changeTexture(towel(), kTowelDry);
}

void GamePlaySceneFacespa::buttonCallback(eng::MenuItem* sender) {
    if (frame_.row) handleHomeNext(*this, *frame_.row, frame_.buttons, sender);
}
