// The splash scene.
#include "shell/splash.h"

#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/event/event_dispatcher.h"
#include "engine/net/http_client.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/timeline.h"
#include "shell/scene_create.h"
#include "shell/scene_registry.h"

namespace {
// Shows a logo, then a particle burst with a jingle, and switches to the main menu. init builds
// the nodes, starts the promotion fetch and sets the deadline; the end of the entry transition
// starts the animation and, a second later, the burst. Both the deadline and outside callers go
// through loadNextScene, where nextSceneStarted_ lets only the first of them switch.
constexpr const char* kLogoFile = "splashPortBrindle.csb";
constexpr const char* kLogoAnimation = "timeLineSN";
constexpr const char* kPodiumFile = "particles/onPodium.plist";
constexpr const char* kJingle = "allPubSounds/jolly-tunes.mp3";
constexpr eng::Vec2 kPodiumPosition{320, 430};
constexpr int kPodiumZ = 6;
constexpr eng::Vec2 kLogoPosition{320, 480};
constexpr double kFetchDeadline = 5.0;  // seconds: then the HTTP client is shut down
constexpr double kJingleDelay = 1.0;    // seconds after the entry
constexpr double kJingleTail = 1.66;    // seconds
constexpr double kHandOverDelay = 1.0;  // seconds from loadNextScene to the switch

std::function<void()>& promotionFetch() {
    // Built on first use, so the fetch can be handed in before a splash exists.
    static std::function<void()> fetch;
    return fetch;
}

}  // namespace

void Splash::setPromotionFetch(std::function<void()> fetch) {
    promotionFetch() = std::move(fetch);
}

std::shared_ptr<eng::Scene> Splash::createScene() {
    return createSceneWith<Splash>();
}
std::shared_ptr<Splash> Splash::create() {
    return createLayer<Splash>();
}

bool Splash::init() {
    if (!loadAd::init()) return false;
    eng::textureCache().removeAll();
    auto& s = eng::settings();
    // These keys are reset before the fetch below starts; resetting them later could overwrite
    // what it had stored. "NULL" is ordinary text here, not an absent value.
    s.setString("rulesMetaResponce", "NULL");
    s.setString("rulesExitMetaResponce", "NULL");
    s.setString("exitImagePath", "NULL");
    s.setString("adImagePath", "NULL");
    s.setString("newImagePath", "NULL");
    s.setBool("laodingImages", true);
    s.setBool("downloadAdImageComplete", false);
    s.setBool("downloadExitImageComplete", false);
    s.setBool("downloadThumbImageComplete", false);

    auto podium = eng::ParticleSystem::create(kPodiumFile);
    podium->setPosition(kPodiumPosition);
    podium_ = podium.get();
    addChild(podium, kPodiumZ);
    // Stopped at once, so it waits for resetSystem, which restarts it together with the jingle.
    podium_->stopSystem();

    logoTimeline_ = eng::loadTimeline(kLogoFile);
    auto logo = eng::loadSceneFile(kLogoFile);
    // The empty node matters beyond the picture: the deadline below runs as an action on it.
    if (!logo) logo = eng::Node::create();
    if (logoTimeline_) logoTimeline_->gotoFrameAndPause(0);
    logo->setPosition(kLogoPosition);
    logo->setAnchorPoint({0.5f, 0.5f});
    logo_ = logo.get();
    addChild(logo, 0);
    if (logoTimeline_) logo_->runAction(logoTimeline_->action());

    if (promotionFetch()) promotionFetch()();

    // 5.0 s here plus 1.0 s in loadNextScene puts the switch at 6.0 s. If another caller got there
    // first, the HTTP client is left alone.
    logo_->runAction(eng::sequence({eng::delay(kFetchDeadline), eng::call([this] {
                                        if (nextSceneStarted_) return;
                                        eng::HttpClient::destroyInstance();
                                        loadNextScene();
                                    })}));
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(eng::sequence({eng::call([this] {
                                 if (logoTimeline_) logoTimeline_->play(kLogoAnimation, false);
                             }),
                             eng::delay(kJingleDelay), eng::call([this] {
                                 podium_->resetSystem();
                                 playEffect(kJingle, false);
                             }),
                             eng::delay(kJingleTail)}));
}

void Splash::loadNextScene() {
    if (nextSceneStarted_) return;
    eng::log("load next scene crash");
    // Set before the delay rather than at the switch, so a second call during that second cannot
    // queue another scene.
    nextSceneStarted_ = true;
    runAction(eng::sequence({eng::delay(kHandOverDelay), eng::call([this] {
                                 // Listeners are removed before the menu is built; in the other
                                 // order, any the menu adds while being created would be lost.
                                 eng::eventDispatcher().removeAllListeners();
                                 runScene(createSceneByName("MainMenu"));
                             })}));
}
