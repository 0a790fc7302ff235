// The pieces both spa activities are built from.
#include "activities/spa_stage.h"

#include "components/couple.h"
#include "components/indication.h"
#include "components/tool_steps.h"
#include "components/voice_lines.h"
#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "shell/animations.h"
#include "shell/scene_kit.h"

namespace {

// Sets up a spa scene on a layer, then drives its play through small free functions that keep no
// state of their own. The stage is built first, and its girl node can then be searched for layers,
// with null accepted when she is missing. Nodes come back as raw pointers owned by the scene
// graph, so they are valid only while their parents keep them. Play opens later, from a delayed
// action on the layer.
constexpr const char* kStartAnimation = "AnimStart";
constexpr const char* kBreathing = "breathing1";

}  // namespace

SpaStage buildSpaStage(eng::Node& layer, const std::string& file) {
    SpaStage stage;
    const SceneStage loaded = addSceneStage(&layer, file, spa::kRootZ, kStartAnimation, false);
    stage.root = loaded.root;
    stage.timeline = loaded.timeline;
    startScenery(stage.root);
    if (eng::Node* complete = stage.root->getChildByName("complete"))
        complete->setLocalZOrder(spa::kCompleteZ);
    stage.girl = stage.root->getChildByName("girl");
    // Without a girl the timeline stays null and no eyes are added, so callers must check before
    // using either.
    if (stage.girl) {
        stage.girlTimeline = couple::runGirlTimeline(stage.girl, kBreathing, true);
        couple::addGirlEyes(stage.eyes, stage.girl);
    }
    return stage;
}

std::vector<eng::Node*> findGirlLayers(eng::Node* girl, std::initializer_list<int> chain,
                                       const std::string& prefix, int count, eng::Node& standIns) {
    eng::Node* holder = girl ? followTagChain(girl, chain) : nullptr;
    std::vector<eng::Node*> layers;
    for (int k = 0; k < count; ++k) {
        const std::string name = prefix + std::to_string(k);
        eng::Node* found = holder ? holder->getChildByName(name) : nullptr;
        if (!found) {
            eng::log("spa: the girl has no %s", name.c_str());
            auto standIn = eng::Node::create();
            // The raw pointer is taken before the move empties standIn; standIns then keeps the
            // node alive.
            found = standIn.get();
            standIns.addChild(std::move(standIn));
        }
        // Pushed on both paths, so index k always matches the name's number: count 3 gives
        // suffixes 0, 1 and 2.
        layers.push_back(found);
    }
    return layers;
}

eng::ParticleSystem* addStoppedParticles(eng::Node& layer, const std::string& file, eng::Vec2 at) {
    auto system = eng::ParticleSystem::create(file);
    if (!system) return nullptr;
    eng::ParticleSystem* raw = system.get();
    raw->setPosition(at);
    layer.addChild(std::move(system), spa::kParticlesZ);
    raw->stopSystem();
    return raw;
}

void placeSpray(eng::ParticleSystem* spray, const eng::Node* shower) {
    if (!spray || !shower) return;
    // The position is copied once, so call this again whenever the shower moves: a shower at (300,
    // 400) puts the spray at (240, 465).
    spray->setPosition(shower->positionX() + spa::kSprayOffset.x,
                       shower->positionY() + spa::kSprayOffset.y);
}

void startSpaPlay(Animations& layer, ToolSteps& tools, int first) {
    // The lambda runs after this function has returned, so it holds pointers; tools must still
    // exist when the delay ends.
    Animations* self = &layer;
    ToolSteps* steps = &tools;
    layer.runAction(eng::sequence({eng::delay(spa::kPlayDelay), eng::call([self, steps, first] {
                                       steps->bob(first, spa::kBobTime);
                                       self->enableTouch();
                                       startVoiceLines(*self, couple::kGirlLines);
                                   })}));
}

void pickSpaTool(ToolSteps& tools, int i, Indication* hint, eng::Vec2 hintAt) {
    // Picked before the hint check, so a null hint still leaves the tool held.
    tools.pick(i, spa::kHeldZ);
    if (!hint) return;
    if (hint->hand()) hint->hand()->setRotation(spa::kHintRotation);
    hint->showIndication(hintAt, spa::kHintDx, spa::kHintDy, spa::kHintStep);
}
