// The Hair spa.
//
// Touch behaviour (p = the touch in layer coordinates; gate = the toolkit's touch gate;
// every touch first moves the girl's eye towards p and the sparkle to p):
//
//   event  | where / state                              | what happens
//   -------+--------------------------------------------+------------------------------------
//   began  | gate closed                                | eye and sparkle only; claimed
//   began  | on "btn0" at step 0                        | the bottle pours twice (6.7 s),
//          |                                            | gate closed; then step 1; not
//          |                                            | claimed
//   began  | on the tool of step 1, 2, 4 or 5           | picked: "selection.mp3", z 10,
//          |                                            | held, hint at (158, 630); the
//          |                                            | scissors come along with the comb;
//          |                                            | sponge and shower loop their sound
//   began  | on "btn3" at step 3                        | the dryer blows (7.5 s), gate
//          |                                            | closed; then step 4; not claimed
//   began  | on "btn6" at step 6                        | not claimed
//   began  | anywhere else                              | nothing; claimed
//   moved  | gate open, the step's tool held            | it follows p (the scissors too);
//          |                                            | over the zone (198, 518, 202 x
//          |                                            | 265): step 1 raises "hair7", 2
//          |                                            | lowers it and raises "hair6" (one
//          |                                            | per move); 4 cuts the strands, 5
//          |                                            | steams (gate closed meanwhile)
//   ended  | gate open, the step's tool held (1 2 4 5)  | glides home bobbing, sounds stop,
//          |                                            | hint hides; the scissors glide
//          |                                            | back bobbing too; opacity kept
//   ended  | otherwise                                  | eye back at rest, sparkle stops
//   cancel | any                                        | as ended
#include "activities/game_play_scene_hairspa.h"

#include <array>

#include "components/indication.h"
#include "components/painting.h"
#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "frame/scene_factory.h"
#include "shell/scene_create.h"
#include "shell/scene_kit.h"

namespace {

constexpr const char* kSceneName = "GamePlaySceneHairspa";
constexpr const char* kSceneFile = "hairSpa.csb";
// Child tags to follow one after another from the girl's node down to the node that holds the hair
// layers. buildContent() walks the chain to collect "hair0" to "hair7", and steam() walks it again
// for the steam layer, so both depend on the same path in the scene file.
constexpr std::initializer_list<int> kHairChain = {339, 53, 54, 63, 64};
// This layer lies outside hair_, which ends at "hair7" because kHairLayers is 8, so steam() looks
// it up by name when it needs it.
constexpr const char* kSteamLayerName = "hair8";

// Sounds.
constexpr const char* kStartLine = "hairsCutting/s-start.mp3";
constexpr const char* kShampooLine = "hairsCutting/s-shampoo.mp3";
constexpr double kShampooLineDelay = 2.3;  // seconds after the start line
constexpr const char* kDropLoop = "hairsCutting/drop-sound.mp3";
constexpr const char* kSpongeLoop = "hairsCutting/sponge.mp3";
constexpr const char* kShowerLine = "hairsCutting/s-shower.mp3";
constexpr const char* kShowerLoop = "hairsCutting/shower.mp3";
constexpr const char* kDryerLine = "hairsCutting/s-dryer.mp3";
constexpr const char* kDryerLoop = "hairsCutting/hair-dryer.mp3";
constexpr const char* kCuttingLine = "hairsCutting/s-cutting.mp3";
constexpr const char* kScissorLoop = "hairsCutting/scissor-loop.mp3";
constexpr const char* kSteamerLine = "hairsCutting/s-steamer.mp3";
constexpr const char* kSteamerLoop = "hairsCutting/steamer.mp3";

// Particles.
constexpr const char* kShowerFile = "particles/shower.plist";
constexpr eng::Vec2 kShowerParked{-200, -200};
constexpr const char* kDropsFile = "particles/drops2.plist";
constexpr eng::Vec2 kDropsAt{250, 731};
constexpr int kDryerAirZ = -1;  // behind the dryer

// Tools: "btn" + number, then the scissors.
constexpr int kBottle = 0, kSponge = 1, kShower = 2, kDryer = 3, kComb = 4, kSteamer = 5,
              kLastTool = 6;
// Even tools wait beyond the left edge and odd ones beyond the right. The scissors have index 7
// but are parked on the left with the comb, which is why buildContent() slides them off
// separately.
constexpr std::array kParkedLeft = {0, 2, 4, 6};
constexpr std::array kParkedRight = {1, 3, 5};
// Tags for the endless actions, which have to be stopped while another action on the same node
// runs on. The bottle and the comb share the first tag, which works because they are different
// nodes and shake in different steps.
constexpr int kKeptShakeTag = 7101, kKeptScissorsTag = 7102;

// Spans x 198 to 400 and y 518 to 783 in layer coordinates. It is constant, so the four dragged
// tools are tested against the same area whatever the girl's layers do.
constexpr eng::Rect kZone{198, 518, spa::kZoneSize.width, spa::kZoneSize.height};
constexpr eng::Vec2 kHintAt{158, 630};

// Painting thresholds (8-bit opacities).
constexpr int kFoamed = 236;          // the sponge is done once "hair7" reaches this
// Kept above 0 so that the rinse ends before the last faint foam has been rubbed away; rubShower()
// then sets the foam to exactly 0.
constexpr int kRinsed = 20;           // the shower is done once "hair7" is below this
constexpr double kAfterSponge = 0.8;  // seconds before the shower and dryer come in
constexpr double kSlideOff = 0.5;     // seconds off an edge

// The shampoo bottle.
constexpr eng::Vec2 kPourLeft{150, 753}, kPourRight{290, 753};
constexpr float kPourRotation = 102;  // degrees
constexpr double kPourReach = 0.7;    // seconds
constexpr double kPourSweep = 1.5;    // seconds each way
constexpr int kPourSweeps = 2;
constexpr double kBottleBack = 0.5;  // seconds
constexpr eng::Vec2 kShake{0, -15};  // points, 0.3 s each way
constexpr double kShakeStep = 0.3;
// The drops stay about 100 points to the right of the bottle: 250 against 150 at the left end of
// the sweep, 391 against 290 at the right end. If the pour points move, these have to move with
// them.
constexpr eng::Vec2 kDropsRight{391, 733};  // the drops follow the bottle

// The dryer.
constexpr eng::Vec2 kDryerLow{585, 753}, kDryerHigh{585, 498};
constexpr double kDryerReach = 0.7;  // seconds
constexpr double kDryerSweep = 1.5;  // seconds each way
constexpr float kDryerTilt = 34;     // degrees
constexpr int kDryerSweeps = 2;
constexpr double kDryerBack = 0.5;    // seconds home
constexpr double kDryerUntilt = 0.8;  // seconds back to upright
// Equals the sweeping time, 2 sweeps of 1.5 s up and 1.5 s down, so the wet layer is gone just as
// the dryer stops blowing. Change it together with kDryerSweep and kDryerSweeps.
constexpr double kDryFade = 6.0;      // seconds of "hair6" fading

// The comb and the scissors: they cut along these points.
constexpr std::array<eng::Vec2, 4> kCombPath = {{{444, 621}, {368, 635}, {285, 630}, {200, 575}}};
constexpr double kCombReach = 0.5;  // seconds to the first point, and home
constexpr double kCombLeg = 1.0;    // seconds per leg
constexpr float kCombWobble = 10;   // degrees, 0.15 s each way
constexpr double kCombWobbleStep = 0.15;
// Two gaps have to fit into one comb leg: the strands leave 0.4 s and 0.8 s into a leg of 1.0 s.
// With gaps above 0.5 s the second strand would leave after the next pair had been started.
constexpr double kStrandGap = 0.4;  // seconds before each strand flies
constexpr eng::Vec2 kStrandFlight{0, 900};
constexpr float kStrandTurn = 120;   // degrees
constexpr double kStrandTime = 0.5;  // seconds

// The steamer.
constexpr double kSteamerFade = 0.4;  // seconds out
constexpr double kSteaming = 3.3;     // seconds
constexpr double kSteamLayerFade = 0.3;
constexpr double kSteamerWait = 0.3;       // seconds, before showing again and after coming home
constexpr double kSteamerShow = 0.3;       // seconds
constexpr double kSteamerBack = 0.5;       // seconds
constexpr double kBeforeCompletion = 0.5;  // seconds

}  // namespace

VOYAGE_SCENE_FACTORY(GamePlaySceneHairspa);  // its row of the activity table names it

std::shared_ptr<eng::Scene> GamePlaySceneHairspa::createScene() {
    return createSceneWith<GamePlaySceneHairspa>();
}
std::shared_ptr<GamePlaySceneHairspa> GamePlaySceneHairspa::create() {
    return createLayer<GamePlaySceneHairspa>();
}

eng::Rect GamePlaySceneHairspa::paintingZone() {
    return kZone;
}

// Remembers just the latest node. An action still running on an earlier node could no longer be
// stopped through this object, so stop() has to come before run() is used on another node, as
// pour() does before cut() reuses keptShake_.
void GamePlaySceneHairspa::KeptAction::run(eng::Node* on, const eng::Action& action) {
    node = on;
    node->runAction(action, tag);
}
// Stops by tag rather than stopping everything on the node, because the node's main sequence is
// usually the caller and must go on. Before the first run() the node is null and nothing happens.
void GamePlaySceneHairspa::KeptAction::stop() {
    if (node) node->stopActionByTag(tag);
}

bool GamePlaySceneHairspa::init() {
    if (!loadAd::init()) return false;
    // The content builder is passed as a callback, so setUpSceneFrame() decides at which point of
    // the frame's set-up the scene file is loaded and the tools are bound.
    setUpSceneFrame(
        frame_, *this, kSceneName, touchHandlersOf(this),
        [this](eng::MenuItem* sender) { buttonCallback(sender); }, [this] { buildContent(); });
    return true;
}

// The order matters: the stage supplies the root and the girl, bind() fills tool indices 0 to 6,
// and add() then gives the scissors index 7, which is kScissors. Parking comes after that because
// it addresses the tools by index.
void GamePlaySceneHairspa::buildContent() {
    stage_ = buildSpaStage(*this, kSceneFile);
    eng::Node* root = stage_.root;

    tools_.bind(*this, root, kTools);
    tools_.setStep(ShampooTap);
    for (int i = 0; i < kTools; ++i) tools_.node(i)->setLocalZOrder(spa::kToolZ);
    eng::Node* scissors = root->getChildByName("scissor");
    // Without a "scissor" node in the scene file an empty node takes its place, so that index
    // kScissors stays valid and the comb step can run unchanged. The raw pointer is taken before
    // the move and stays good because the root now owns the node.
    if (!scissors) {
        auto standIn = eng::Node::create();
        scissors = standIn.get();
        root->addChild(std::move(standIn));
    }
    tools_.add(scissors);  // kScissors

    hair_ = findGirlLayers(stage_.girl, kHairChain, "hair", kHairLayers, *root);
    // From here on the foam and the wet hair are shown or hidden through opacity alone, so the
    // layers themselves must be visible or the rubbing would change nothing on screen. The entries
    // are used without a null check here and in the later steps.
    for (eng::Node* layer : hair_) layer->setVisible(true);

    for (int i : kParkedLeft) tools_.slideOffLeft(i);
    for (int i : kParkedRight) tools_.slideOffRight(i);
    tools_.slideOffLeft(kScissors);

    shower_ = addStoppedParticles(*this, kShowerFile, kShowerParked);
    drops_ = addStoppedParticles(*this, kDropsFile, kDropsAt);
    // The air is a child of the dryer, so it moves and tilts with it and needs no placing of its
    // own, unlike the shower's spray. If "c1" is absent or is no particle system the pointer is
    // null, and the uses in blowDry() check for that.
    dryerAir_ = dynamic_cast<eng::ParticleSystem*>(tools_.node(kDryer)->getChildByName("c1"));
    if (dryerAir_) {
        dryerAir_->setLocalZOrder(kDryerAirZ);
        dryerAir_->stopSystem();
    }
    // The tags must be set before the first run(), since a KeptAction starts with tag 0 and the
    // two would not be told apart.
    keptShake_.tag = kKeptShakeTag;
    keptScissors_.tag = kKeptScissorsTag;
}

// Only the bottle and the sponge come in at the start. The other tools stay parked until
// rubSponge() and blowDry() bring them in, two steps' tools at a time.
void GamePlaySceneHairspa::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect(kStartLine, false);
    playEffectWithDelay(kShampooLine, kShampooLineDelay, this);
    tools_.glideHome(kBottle);
    tools_.glideHome(kSponge);
    startSpaPlay(*this, tools_, kBottle);
}

// In these steps the tool follows the finger; the other two working steps are single taps that
// start a timed sequence. The step number doubles as the tool index, so callers pass the same
// value to hits(), isHeld() and release().
bool GamePlaySceneHairspa::isDragStep(int s) const {
    return s == SpongeRub || s == ShowerRub || s == CombDrag || s == SteamerDrag;
}

bool GamePlaySceneHairspa::onTouchBegan(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    stage_.eyes.follow(*this, p);
    startSparkleAt(p);
    // The gate is tested after the eye and the sparkle have reacted, so the girl still responds
    // while a sequence plays, but no tool can be picked or tapped then.
    if (!touchGate) return true;
    const int s = tools_.step();

    if (s == ShampooTap && tools_.hits(kBottle, p)) {
        pour();
        return false;
    }
    if (isDragStep(s) && tools_.hits(s, p)) {
        pickSpaTool(tools_, s, hint, kHintAt);
        if (s == ShowerRub) {
            // The spray is placed before it is restarted; otherwise it would begin at its parked
            // point (-200, -200) or wherever the last drag left it.
            placeSpray(shower_, tools_.node(kShower));
            if (shower_) shower_->resetSystem();
        }
        // tools_ tracks the tool of the current step, here the comb. The scissors are therefore
        // picked, moved and sent home by separate calls beside it, here and in onTouchMoved() and
        // onTouchEnded().
        if (s == CombDrag) onBtnTouchDrag(tools_.node(kScissors), true);
        if (s == SpongeRub) playEffect(kSpongeLoop, true);
        if (s == ShowerRub) playEffect(kShowerLoop, true);
        return true;
    }
    if (s == DryerTap && tools_.hits(kDryer, p)) {
        blowDry();
        return false;
    }
    return !(s == Finished && tools_.hits(kLastTool, p));
}

// The whole pour is one sequence on the bottle, with calls between the movements for sound,
// shaking and drops. The gate closes first and opens in the last call, so no second tap can start
// another pour. The time is 0.7 s to reach the head, two rounds of 3.0 s and 0.5 s back, 7.2 s in
// all.
void GamePlaySceneHairspa::pour() {
    disableTouch();
    eng::Node* bottle = tools_.node(kBottle);
    onBtnTouchStatic(bottle, {.hideHint = true, .playSound = true, .lockTouch = true});
    stopSparkle();
    eng::Node* cap = bottle->getChildByName("c1");
    if (cap) cap->setVisible(false);

    auto p1 = eng::call([this, bottle] {
        playEffect(kDropLoop, true);
        // The shake never ends by itself, so it cannot be a member of the bottle's sequence. It
        // runs beside the sweeps until p4 stops it by its tag, before the bottle moves home.
        keptShake_.run(
            bottle, eng::forever(eng::sequence({eng::moveBy(kShakeStep, kShake),
                                                eng::moveBy(kShakeStep, {-kShake.x, -kShake.y})})));
        if (drops_) drops_->resetSystem();
    });
    // A call takes no time in the sequence, so the drops set off together with the bottle's next
    // sweep and need the same 1.5 s to stay under it. p3 does the same for the way back.
    auto p2 = eng::call([this] {
        if (drops_) drops_->runAction(eng::moveTo(kPourSweep, kDropsRight));
    });
    auto p3 = eng::call([this] {
        if (drops_) drops_->runAction(eng::moveTo(kPourSweep, kDropsAt));
    });
    auto p4 = eng::call([this] {
        stopAllEffect();
        keptShake_.stop();
        if (drops_) drops_->stopSystem();
    });
    // The step advances before the gate opens, so the first touch that gets through already finds
    // the sponge as the current tool and cannot start the bottle again.
    auto p5 = eng::call([this, cap] {
        if (cap) cap->setVisible(true);
        tools_.advance();  // SpongeRub
        tools_.bob(kSponge, spa::kBobTime);
        enableTouch();
    });
    bottle->runAction(eng::sequence(
        {eng::spawn({eng::moveTo(kPourReach, kPourLeft), eng::rotateTo(kPourReach, kPourRotation)}),
         p1,
         eng::repeat(eng::sequence({p2, eng::moveTo(kPourSweep, kPourRight), p3,
                                    eng::moveTo(kPourSweep, kPourLeft)}),
                     kPourSweeps),
         p4,
         eng::spawn(
             {eng::moveTo(kBottleBack, tools_.home(kBottle)), eng::rotateTo(kBottleBack, 0)}),
         p5}));
}

// Built like pour(), as one sequence on the tool with the gate closed throughout. rubShower() has
// left the wet layer at 255, so the fade started in d1 runs from fully wet to dry.
void GamePlaySceneHairspa::blowDry() {
    disableTouch();
    eng::Node* dryer = tools_.node(kDryer);
    onBtnTouchStatic(dryer, {.hideHint = true, .playSound = true, .lockTouch = true});
    stopSparkle();
    auto d1 = eng::call([this] {
        playEffect(kDryerLoop, true);
        hair_[kWetLayer]->runAction(eng::fadeOut(kDryFade));
        if (dryerAir_) dryerAir_->resetSystem();
    });
    auto d2 = eng::call([this] {
        stopAllEffect();
        if (dryerAir_) dryerAir_->stopSystem();
    });
    // Changes the set of tools once the dryer is home: shower and dryer leave, and the comb, the
    // scissors and the steamer come in. The scissors bob with the comb because both are used in
    // this one step.
    auto d3 = eng::call([this] {
        tools_.advance();  // CombDrag
        tools_.slideOffLeft(kShower, kSlideOff);
        tools_.slideOffRight(kDryer, kSlideOff);
        tools_.glideHome(kComb, true);
        tools_.glideHome(kSteamer);
        tools_.glideHome(kScissors, true);
        tools_.bob(kComb, spa::kBobTime);
        tools_.bob(kScissors, spa::kBobTime);
        enableTouch();
        playEffect(kCuttingLine, false);
    });
    // The last spawn lasts as long as its longer member, 0.8 s rather than 0.5 s, so d3 comes 0.7
    // + 2 x 3.0 + 0.8 = 7.5 s after the tap.
    dryer->runAction(eng::sequence(
        {eng::moveTo(kDryerReach, kDryerLow), d1,
         eng::repeat(eng::sequence({eng::spawn({eng::moveTo(kDryerSweep, kDryerHigh),
                                                eng::rotateTo(kDryerSweep, kDryerTilt)}),
                                    eng::spawn({eng::moveTo(kDryerSweep, kDryerLow),
                                                eng::rotateTo(kDryerSweep, 0)})}),
                     kDryerSweeps),
         d2,
         eng::spawn({eng::moveTo(kDryerBack, tools_.home(kDryer)), eng::rotateTo(kDryerUntilt, 0)}),
         d3}));
}

void GamePlaySceneHairspa::onTouchMoved(const eng::Touch& touch) {
    const eng::Vec2 p = convertToNodeSpace(touch.location);
    moveSparkleTo(p);
    stage_.eyes.follow(*this, p);
    if (!touchGate) return;
    const int s = tools_.step();
    // A touch that began beside the tool is claimed too and its moves arrive here, so the step
    // alone is not enough: the tool must really have been picked.
    if (!isDragStep(s) || !tools_.isHeld(s)) return;
    eng::Node* held = tools_.node(s);
    held->setPosition(p);
    switch (s) {
        case SpongeRub:
            rubSponge(kZone);
            break;
        case ShowerRub:
            rubShower(kZone);
            break;
        case CombDrag:
            tools_.node(kScissors)->setPosition(p);
            if (rubsOver(held, kZone)) cut();
            break;
        case SteamerDrag:
            if (rubsOver(held, kZone)) steam();
            break;
        default:
            break;
    }
}

void GamePlaySceneHairspa::rubSponge(const eng::Rect& zone) {
    if (!rubsOver(tools_.node(kSponge), zone)) return;
    if (hint) hint->hideIndication(0);
    if (raiseOpacity(hair_[kFoamLayer]) < kFoamed) return;
    stopAllEffect();
    stopSparkle();
    // The finger is still down at this point. Letting go of the sponge and advancing the step make
    // its further moves, and its release, find a tool that is not held, so onTouchEnded() does not
    // send the sponge home a second time.
    tools_.setState(kSponge, ToolState::Resting);
    // Fills in what the rubbing left out: at 235 the sponge has to go on, at 236 the step ends and
    // the foam jumps to 255, the full value from which the shower lowers it.
    hair_[kFoamLayer]->setOpacity(255);
    tools_.advance();  // ShowerRub
    tools_.glideHome(kSponge);
    runAction(eng::sequence({eng::delay(kAfterSponge), eng::call([this] {
                                 tools_.slideOffLeft(kBottle, kSlideOff);
                                 tools_.slideOffRight(kSponge, kSlideOff);
                                 tools_.glideHome(kShower, false);
                                 tools_.glideHome(kDryer, false);
                                 tools_.bob(kShower, spa::kBobTime);
                                 playEffect(kShowerLine, false);
                             })}));
}

void GamePlaySceneHairspa::rubShower(const eng::Rect& zone) {
    eng::Node* shower = tools_.node(kShower);
    // Done before the zone test, so the spray stays with the shower head when it is dragged
    // outside the zone as well.
    placeSpray(shower_, shower);
    if (!rubsOver(shower, zone)) return;
    if (hint) hint->hideIndication(0);
    lowerOpacity(hair_[kFoamLayer]);
    raiseOpacity(hair_[kWetLayer]);
    // The foam alone decides: at 20 the rinse goes on, at 19 it is done. Both layers are then set
    // to their end values, so the wet layer is complete however far its own steps had brought it.
    if (hair_[kFoamLayer]->opacity() >= kRinsed) return;
    stopAllEffect();
    stopSparkle();
    tools_.setState(kShower, ToolState::Resting);
    // Needed here because the tool is no longer held, so onTouchEnded() returns before it gets to
    // its own stopSystem() call.
    if (shower_) shower_->stopSystem();
    hair_[kWetLayer]->setOpacity(255);
    hair_[kFoamLayer]->setOpacity(0);
    tools_.glideHome(kShower);
    tools_.advance();  // DryerTap
    tools_.bob(kDryer, spa::kBobTime);
    playEffect(kDryerLine, false);
}

// Runs on the layer and returns at once, so the strands fly while the comb and the scissors carry
// on along their path. Each flight is an action of the strand itself, which lets a strand still be
// in the air when the next one leaves.
void GamePlaySceneHairspa::cutPair(int first, int second) {
    auto flight = [this](int strand) {
        return eng::call([this, strand] {
            hair_[strand]->runAction(eng::spawn({eng::moveBy(kStrandTime, kStrandFlight),
                                                 eng::rotateBy(kStrandTime, kStrandTurn)}));
        });
    };
    runAction(eng::sequence(
        {eng::delay(kStrandGap), flight(first), eng::delay(kStrandGap), flight(second)}));
}

// The comb's sequence is the clock, and its calls start the matching scissors movement for each
// leg. With c2 at 0.5 s, strands 1, 0, 5, 4, 3 and 2 leave at 0.9, 1.3, 1.9, 2.3, 2.9 and 3.3 s;
// the comb is home at 4.0 s.
void GamePlaySceneHairspa::cut() {
    stopSparkle();
    if (hint) hint->hideIndication(0);
    disableTouch();
    tools_.setState(kComb, ToolState::Resting);
    eng::Node* comb = tools_.node(kComb);
    eng::Node* scissors = tools_.node(kScissors);

    auto c1 = eng::call([scissors] { scissors->runAction(eng::moveTo(kCombReach, kCombPath[0])); });
    auto c2 = eng::call([this, comb, scissors] {
        playEffect(kScissorLoop, true);
        // Comb and scissors swing in opposite directions. The three legs last 3.0 s, which is ten
        // full swings of 0.3 s, so both are about back at their starting angle when c5 stops them;
        // a new leg time should keep a whole number of swings.
        keptShake_.run(comb,
                       eng::forever(eng::sequence({eng::rotateBy(kCombWobbleStep, -kCombWobble),
                                                   eng::rotateBy(kCombWobbleStep, kCombWobble)})));
        keptScissors_.run(
            scissors, eng::forever(eng::sequence({eng::rotateBy(kCombWobbleStep, kCombWobble),
                                                  eng::rotateBy(kCombWobbleStep, -kCombWobble)})));
        cutPair(kStrandOrder[0], kStrandOrder[1]);
        scissors->runAction(eng::moveTo(kCombLeg, kCombPath[1]));
    });
    auto c3 = eng::call([this, scissors] {
        cutPair(kStrandOrder[2], kStrandOrder[3]);
        scissors->runAction(eng::moveTo(kCombLeg, kCombPath[2]));
    });
    auto c4 = eng::call([this, scissors] {
        cutPair(kStrandOrder[4], kStrandOrder[5]);
        stopAllEffect();
        scissors->runAction(eng::moveTo(kCombLeg, kCombPath[3]));
    });
    auto c5 = eng::call([this, scissors] {
        keptShake_.stop();
        keptScissors_.stop();
        scissors->runAction(eng::moveTo(kCombReach, tools_.home(kScissors)));
    });
    // The step stays at CombDrag until both tools are home. The closed gate is what keeps the
    // finger's moves and release from disturbing the sequence until then.
    auto c6 = eng::call([this] {
        tools_.advance();  // SteamerDrag
        tools_.bob(kSteamer, spa::kBobTime);
        enableTouch();
        playEffect(kSteamerLine, false);
    });
    comb->runAction(eng::sequence(
        {c1, eng::moveTo(kCombReach, kCombPath[0]), c2, eng::moveTo(kCombLeg, kCombPath[1]), c3,
         eng::moveTo(kCombLeg, kCombPath[2]), c4, eng::moveTo(kCombLeg, kCombPath[3]), c5,
         eng::moveTo(kCombReach, tools_.home(kComb)), c6}));
}

// Dropping the steamer into the zone starts one sequence: the tool fades out where it is, the
// steam layer shows for 3.3 s, and the tool reappears on the same spot and goes home. None of its
// calls opens the gate again; the sequence ends by handing over to runActivityCompletion().
void GamePlaySceneHairspa::steam() {
    stopSparkle();
    if (hint) hint->hideIndication(0);
    disableTouch();
    tools_.setState(kSteamer, ToolState::Resting);
    eng::Node* steamer = tools_.node(kSteamer);
    auto s1 = eng::call([this] {
        playEffect(kSteamerLoop, true);
        eng::Node* hood = followTagChain(stage_.girl, kHairChain);
        eng::Node* layer = hood ? hood->getChildByName(kSteamLayerName) : nullptr;
        // Without the layer just the picture of the steam is left out. The sound and the sequence
        // go on, so the activity can still be completed.
        if (!layer) return;
        layer->setVisible(true);
        layer->runAction(eng::fadeIn(kSteamLayerFade));
    });
    auto s2 = eng::call([this] {
        stopAllEffect();
        eng::Node* hood = followTagChain(stage_.girl, kHairChain);
        if (eng::Node* layer = hood ? hood->getChildByName(kSteamLayerName) : nullptr)
            layer->runAction(eng::fadeOut(kSteamLayerFade));
    });
    auto s3 = eng::call([this] {
        tools_.slideOffLeft(kComb, kSlideOff);
        tools_.slideOffLeft(kScissors, kSlideOff);
        tools_.slideOffRight(kSteamer, kSlideOff);
        tools_.advance();  // Finished
    });
    auto s4 = eng::call([this] { runActivityCompletion(*this, frame_); });
    // The wait after s2 is as long as the steam layer's fade, 0.3 s, so the steamer returns once
    // the steam has cleared. s3 comes after 5.1 s and the completion after 5.6 s.
    steamer->runAction(eng::sequence(
        {eng::fadeOut(kSteamerFade), s1, eng::delay(kSteaming), s2, eng::delay(kSteamerWait),
         eng::fadeIn(kSteamerShow), eng::moveTo(kSteamerBack, tools_.home(kSteamer)),
         eng::delay(kSteamerWait), s3, eng::delay(kBeforeCompletion), s4}));
}

void GamePlaySceneHairspa::onTouchEnded(const eng::Touch&) {
    stage_.eyes.rest();
    stopSparkle();
    const int s = tools_.step();
    // The eye and the sparkle are reset for every release, but the tool only when it is still held
    // and the gate is open. With the gate closed a sequence is moving the tools, and a glide home
    // from here would compete with it.
    if (!touchGate || !isDragStep(s) || !tools_.isHeld(s)) return;
    tools_.release(s, {.shake = true, .stopSounds = true, .hideHint = true});
    if (s == CombDrag)
        onBtnTouchEnded(tools_.node(kScissors), tools_.home(kScissors), {.shake = true});
    if (shower_) shower_->stopSystem();
}

void GamePlaySceneHairspa::buttonCallback(eng::MenuItem* sender) {
    // Without a row there is no information on where the buttons lead, so the press is ignored.
    if (frame_.row) handleHomeNext(*this, *frame_.row, frame_.buttons, sender);
}
