// The boy spa activity.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate;
// the tool = the current step's tool; face = the face area (215, 361, 206, 272)):
//
//   event  | where / state                          | what happens
//   -------+----------------------------------------+----------------------------------------
//   began  | anywhere, any state                    | pupils follow p, sparkle restarts at p
//   began  | gate closed                            | nothing more; claimed
//   began  | on the tool, foam/razor/shower/towel   | picked: its actions stop,
//          |                                        | "selection.mp3", z 10, held, hint at
//          |                                        | (180, 440) turned -90; razor shows
//          |                                        | "blade1", towel "towel1", the spray
//          |                                        | starts under the shower; its loop
//          |                                        | sound starts; claimed
//   began  | on the face wash (step 2)              | gate closes, the wash goes to the face,
//          |                                        | drips 2 s and comes back (4 s); the
//          |                                        | shower is next; not claimed
//   began  | elsewhere, another step's tool, done   | nothing more; claimed
//   moved  | any                                    | sparkle and pupils follow p
//   moved  | gate open, tool held                   | tool at p (the spray follows the
//          |                                        | shower); over the face: hint hides,
//          |                                        | the step's layers change by one
//   moved  | the step's layer reaches its end       | sparkle and sounds stop, layers set to
//          |                                        | their final opacities, the tool glides
//          |                                        | home, the next tool is offered
//   ended  | any                                    | pupils at rest, sparkle stops
//   ended  | gate open, tool held (not finished)    | tool glides home and bobs, sounds stop,
//          |                                        | hint hides; razor back to "blade0",
//          |                                        | towel to "towel0", the spray stops;
//          |                                        | the layers keep what was reached
//   cancel | any                                    | as ended
#include "activities/game_play_scene_boy_spa.h"

#include "components/couple.h"
#include "components/indication.h"
#include "components/painting.h"
#include "components/voice_lines.h"
#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "engine/scenefile/timeline.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneBoySpa";
constexpr const char* kSceneFile = "boySpa.csb";
constexpr const char* kStartAnimation = "AnimStart";
constexpr const char* kBoyName = "girl";  // the scene file's name for the boy
constexpr const char* kBreathing = "breathing";
constexpr const char* kCompleteName = "complete";
constexpr int kRootZ = 0;
constexpr int kToolZ = 5;   // tools at rest
constexpr int kHeldZ = 10;  // a picked tool, over the face
constexpr int kCompleteZ = 12;
constexpr int kParticleZ = 11;

// Inside the boy's head: the holder of the face layers.
constexpr int kFaceHolderTag = 567;

constexpr eng::Rect kFaceArea{215, 361, 206, 272};

// Sounds.
constexpr const char* kStartLine = "boySpa/s-start.mp3";
constexpr const char* kFoamLine = "boySpa/s-shaving-cream.mp3";
constexpr const char* kRazorLine = "boySpa/s-cutting.mp3";
constexpr const char* kWashLine = "boySpa/s-face-soap.mp3";
constexpr const char* kShowerLine = "boySpa/s-shower.mp3";
constexpr const char* kTowelLine = "boySpa/s-towel.mp3";
constexpr const char* kDropSound = "boySpa/drop-sound.mp3";
constexpr int kExpressionWait = 3, kExpressionSpread = 2;  // seconds: 3 or 4

// Intro.
constexpr double kIntroWait = 0.5;  // seconds from entry to the open gate
constexpr float kBobStep = 0.5f;    // seconds each way, the offered tool's bob
constexpr float kShowerBob = 0.4f;  // seconds each way, the shower's bob after the wash

// The hint while a tool is held.
constexpr eng::Vec2 kHintPosition{180, 440};
constexpr int kHintDx = 10, kHintDy = 0;
constexpr float kHintStep = 0.3f;     // seconds each way
constexpr float kHintRotation = -90;  // degrees: the hand points at the face

// The face wash's trip.
constexpr double kWashTrip = 1.0;  // seconds to the face and back again
constexpr float kWashTilt = 36;    // degrees at the face
constexpr eng::Vec2 kWashAtFace{214, 593};
constexpr double kDripTime = 2.0;  // seconds of dripping; the soap fades in meanwhile
constexpr eng::Vec2 kDropsAtFace{301, 618};

// Between the shave and the wash.
constexpr double kToolChangeWait = 0.8;  // seconds
constexpr float kToolSlide = 0.5f;       // seconds off the screen

// The shower spray under the shower head.
constexpr eng::Vec2 kSprayOffset{-60, 65};

// Particles.
constexpr const char* kSprayFile = "particles/shower.plist";
constexpr eng::Vec2 kSprayRest{-200, -200};
constexpr const char* kDropsFile = "particles/drops2.plist";
constexpr eng::Vec2 kDropsRest{250, 731};
constexpr const char* kSteamFile = "particles/steam1.plist";
constexpr eng::Vec2 kSteamRest{321, 311};

// The face layers: 0-3 stubble, 4 foam, 5 soap, 6 wet.
constexpr int kFoamLayer = 4, kSoapLayer = 5, kWetLayer = 6;
constexpr uint8_t kFoamDone = 236;  // opacity reached by the foam
constexpr uint8_t kGoneBelow = 19;  // opacity at which a fading layer counts as gone

// What each step's tool does while held (tapped steps have none).
struct ToolRow {
    const char* loopSound;  // while held
    const char* heldImage;  // the tool's picture while held, or null
    const char* restImage;  // its picture again when let go early, or null
};
constexpr ToolRow kToolRows[GamePlaySceneBoySpa::Done] = {
    {"boySpa/foam-apply.mp3", nullptr, nullptr},
    {"boySpa/razor-loop.mp3", "scene_boySpa/blade1.png", "scene_boySpa/blade0.png"},
    {nullptr, nullptr, nullptr},  // the face wash is tapped
    {"boySpa/shower.mp3", nullptr, nullptr},
    {"boySpa/towel.mp3", "scene_boySpa/towel1.png", "scene_boySpa/towel0.png"},
};
constexpr const char* kTowelAtRest = "scene_boySpa/towel0.png";

bool isDragged(int step) {
    using S = GamePlaySceneBoySpa;
    return step == S::Foam || step == S::Razor || step == S::Shower || step == S::Towel;
}

eng::ParticleSystem* addParticles(eng::Node* layer, const char* file, eng::Vec2 at) {
    auto system = eng::ParticleSystem::create(file);
    eng::ParticleSystem* raw = system.get();
    raw->setPosition(at);
    layer->addChild(std::move(system), kParticleZ);
    raw->stopSystem();
    return raw;
}

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneBoySpa);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneBoySpa::createScene() {
    return createSceneWith<GamePlaySceneBoySpa>();
}
std::shared_ptr<GamePlaySceneBoySpa> GamePlaySceneBoySpa::create() {
    return createLayer<GamePlaySceneBoySpa>();
}

eng::Rect GamePlaySceneBoySpa::faceArea() {
    return kFaceArea;
}

bool GamePlaySceneBoySpa::init() {
    if (!loadAd::init()) return false;
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* sender) { buttonCallback(sender); }, [this] { buildContent(); });
    return true;
}

void GamePlaySceneBoySpa::buildContent() {
    // 1. The spa, its timeline, the scenery and the breathing boy.
    const SceneStage stage = addSceneStage(this, kSceneFile, kRootZ);
    root_ = stage.root;
    timeline_ = stage.timeline;
    startScenery(root_);
    boy_ = root_->getChildByName(kBoyName);
    if (boy_) boyTimeline_ = couple::runBoyTimeline(boy_, kBreathing, true);

    // 2. The tools and their homes, step 0.
    tools_.bind(*this, root_, kTools);
    for (int i = 0; i < kTools; ++i) tools_.node(i)->setLocalZOrder(kToolZ);

    // 3. Everything off the screen at once; the entry brings the foam and the razor.
    for (int i : {0, 2, 3, 5}) tools_.slideOffLeft(i);
    for (int i : {1, 4}) tools_.slideOffRight(i);

    // 4. The face layers and the pupils, deep in the boy.
    eng::Node* head = couple::boyHead(boy_);
    eng::Node* faceHolder = head ? head->getChildByTag(kFaceHolderTag) : nullptr;
    for (int i = 0; i < kFaceLayers; ++i) {
        const std::string name = "face" + std::to_string(i);
        eng::Node* face = faceHolder ? faceHolder->getChildByName(name) : nullptr;
        if (!face) {
            // A stand-in keeps the steps countable without the picture.
            eng::log("boy spa: %s has no %s", kSceneFile, name.c_str());
            auto standIn = eng::Node::create();
            face = standIn.get();
            root_->addChild(std::move(standIn));
        }
        face->setVisible(true);
        faces_[i] = face;
    }
    couple::addBoyEyes(eyes_, boy_);

    // 5. Particles, the completion's place in the scene, the opening animation.
    spray_ = addParticles(this, kSprayFile, kSprayRest);
    drops_ = addParticles(this, kDropsFile, kDropsRest);
    steam_ = addParticles(this, kSteamFile, kSteamRest);
    if (eng::Node* complete = root_->getChildByName(kCompleteName)) {
        complete->setLocalZOrder(kCompleteZ);
    }
    if (timeline_) timeline_->play(kStartAnimation, false);
}

void GamePlaySceneBoySpa::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    tools_.glideHome(Foam);
    tools_.glideHome(Razor);
    playEffect(kStartLine, false);
    playEffectWithDelay(kFoamLine, 0, this);
    runAction(eng::sequence({eng::delay(kIntroWait), eng::call([this] {
                                 tools_.bob(Foam, kBobStep);
                                 enableTouch();
                                 startVoiceLines(*this, couple::kBoyLines, kExpressionWait,
                                                 kExpressionSpread);
                             })}));
}

// ---- touches ----

bool GamePlaySceneBoySpa::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    eyes_.fingerDown(*this, p);
    if (!touchGate) return true;
    const int step = tools_.step();
    if (step >= Done || !tools_.hits(step, p)) return true;
    if (step == FaceWash) {
        tapFaceWash();
        return false;
    }
    pickTool(step);
    return true;
}

void GamePlaySceneBoySpa::pickTool(int step) {
    tools_.pick(step, kHeldZ);
    if (hint) {
        hint->hand()->setRotation(kHintRotation);
        hint->showIndication(kHintPosition, kHintDx, kHintDy, kHintStep);
    }
    const ToolRow& row = kToolRows[step];
    if (row.heldImage) changeTexture(dynamic_cast<eng::Sprite*>(tools_.node(step)), row.heldImage);
    if (step == Shower) {
        spray_->setPosition(tools_.node(step)->position() + kSprayOffset);
        spray_->resetSystem();
    }
    playEffect(row.loopSound, true);
}

void GamePlaySceneBoySpa::tapFaceWash() {
    eng::Node* wash = tools_.node(FaceWash);
    disableTouch();
    onBtnTouchStatic(wash, {.hideHint = true, .playSound = true, .lockTouch = true});
    stopSparkle();
    wash->runAction(eng::sequence(
        {eng::spawn({eng::rotateTo(kWashTrip, kWashTilt), eng::moveTo(kWashTrip, kWashAtFace)}),
         eng::call([this] { washArrived(); }), eng::delay(kDripTime),
         eng::call([this] { washDripped(); }),
         eng::spawn({eng::rotateTo(kWashTrip, 0), eng::moveTo(kWashTrip, tools_.home(FaceWash))}),
         eng::call([this] { washReturned(); })}));
}

void GamePlaySceneBoySpa::washArrived() {
    playEffect(kDropSound, true);
    drops_->setPosition(kDropsAtFace);
    drops_->resetSystem();
    faces_[kSoapLayer]->runAction(eng::fadeIn(kDripTime));
}

void GamePlaySceneBoySpa::washDripped() {
    stopAllEffect();
    drops_->stopSystem();
}

void GamePlaySceneBoySpa::washReturned() {
    tools_.setStep(Shower);
    tools_.bob(Shower, kShowerBob);
    enableTouch();
    playEffect(kShowerLine, false);
}

void GamePlaySceneBoySpa::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    eyes_.follow(*this, p);
    const int step = tools_.step();
    if (!touchGate || step >= Done || !tools_.isHeld(step)) return;
    eng::Node* tool = tools_.node(step);
    tool->setPosition(p);
    if (step == Shower) spray_->setPosition(tool->position() + kSprayOffset);
    if (!rubsOver(tool, kFaceArea)) return;
    if (hint) hint->hideIndication(0);
    if (paintStep(step)) endStep(step);
}

bool GamePlaySceneBoySpa::paintStep(int step) {
    switch (step) {
        case Foam:
            return raiseOpacity(faces_[kFoamLayer]) >= kFoamDone;
        case Razor: {
            const uint8_t foam = lowerOpacity(faces_[kFoamLayer]);
            for (int i = 0; i < kFoamLayer; ++i) lowerOpacity(faces_[i]);
            return foam <= kGoneBelow;
        }
        case Shower:
            raiseOpacity(faces_[kWetLayer]);
            return lowerOpacity(faces_[kSoapLayer]) <= kGoneBelow;
        case Towel:
            return lowerOpacity(faces_[kWetLayer]) <= kGoneBelow;
        default:
            return false;
    }
}

void GamePlaySceneBoySpa::endStep(int step) {
    stopSparkle();
    stopAllEffect();
    tools_.setState(step, ToolState::Resting);
    switch (step) {
        case Foam:
            faces_[kFoamLayer]->setOpacity(255);
            break;
        case Razor:
            for (int i = 0; i <= kFoamLayer; ++i) faces_[i]->setOpacity(0);
            break;
        case Shower:
            faces_[kWetLayer]->setOpacity(255);
            faces_[kSoapLayer]->setOpacity(0);
            break;
        case Towel:
            faces_[kWetLayer]->setOpacity(0);
            break;
        default:
            break;
    }
    tools_.glideHome(step);

    switch (step) {
        case Foam:
            tools_.setStep(Razor);
            tools_.glideHome(Razor);
            tools_.bob(Razor, kBobStep);
            playEffect(kRazorLine, false);
            break;
        case Razor:
            tools_.setStep(FaceWash);
            runAction(eng::sequence({eng::delay(kToolChangeWait), eng::call([this] {
                                         tools_.slideOffLeft(Foam, kToolSlide);
                                         tools_.slideOffRight(Razor, kToolSlide);
                                         for (int i : {FaceWash, Shower, Towel}) {
                                             tools_.glideHome(i);
                                         }
                                         tools_.bob(FaceWash, kBobStep);
                                         playEffect(kWashLine, false);
                                     })}));
            break;
        case Shower:
            spray_->stopSystem();
            tools_.setStep(Towel);
            tools_.bob(Towel, kBobStep);
            playEffect(kTowelLine, false);
            break;
        case Towel:
            changeTexture(dynamic_cast<eng::Sprite*>(tools_.node(Towel)), kTowelAtRest);
            tools_.setStep(Done);
            tools_.slideOffLeft(FaceWash, kToolSlide);
            tools_.slideOffLeft(Shower, kToolSlide);
            tools_.slideOffRight(Towel, kToolSlide);
            runActivityCompletion(*this, frame_);
            break;
        default:
            break;
    }
}

void GamePlaySceneBoySpa::onTouchEnded(const eng::Touch&) {
    eyes_.rest();
    stopSparkle();
    const int step = tools_.step();
    if (!touchGate || !isDragged(step) || !tools_.isHeld(step)) return;
    tools_.release(step, {.shake = true, .stopSounds = true, .hideHint = true});
    const ToolRow& row = kToolRows[step];
    if (row.restImage) changeTexture(dynamic_cast<eng::Sprite*>(tools_.node(step)), row.restImage);
    if (step == Shower) spray_->stopSystem();
}

void GamePlaySceneBoySpa::buttonCallback(eng::MenuItem* sender) {
    if (frame_.row) handleHomeNext(*this, *frame_.row, frame_.buttons, sender);
}
