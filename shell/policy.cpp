// The consent scene and the per-launch defaults.
#include "shell/policy.h"

#include "engine/action/action.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "shell/scene_create.h"
#include "shell/splash.h"

namespace {
constexpr double kHandOver = 0.4;  // seconds after the entry
}

std::shared_ptr<eng::Scene> Policy::createScene() {
    return createSceneWith<Policy>();
}
std::shared_ptr<Policy> Policy::create() {
    return createLayer<Policy>();
}

bool Policy::init() {
    if (!loadAd::init()) return false;
    eng::textureCache().removeAll();
    // Coins, level and music start afresh on every launch; the banner is unknown.
    auto& s = eng::settings();
    s.setBool("scaleY", false);
    s.setInt("adData", 0);
    s.setInt("totalCoins", 20);
    s.setInt("currentLevel", 0);
    s.setBool("KSound", true);
    s.setInt("useCase", 2);
    s.setInt("load", 5);
    s.setInt("show", 1);
    // A loading overlay never outlives its process: one left by leaving the game with
    // the exit dialog would otherwise keep the banner hidden in the next launch's menus.
    s.setBool("isOnLoading", false);
    flag_ = false;
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(eng::sequence(
        {eng::delay(kHandOver), eng::call([this] { runScene(Splash::createScene()); })}));
}
