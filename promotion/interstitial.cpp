// The interstitial hook of the activities: the loading overlay, its timing by
// "useCase", "load" and "show", and the platform's answers.
//
//   useCase | bar (its own actions)                        | scene layer
//   --------+----------------------------------------------+----------------------------
//   1, 2    | wait 1 s, fill in "load" s, E1 E2, 0.2 s, E3 | wait "show" + 1 s, R
//   3       | -                                            | 0.2 s, R, 0.2 s, E1 E2 E3
//   other   | -                                            | E1 E2 E3 at once, no R
//
//   R  = ask the platform to show the interstitial, listen for "onCloseReturn"
//   E1 = "isOnLoading" false, banner shown; E2 = banner squeeze; E3 = overlay gone, menu on
//
// With the defaults (2, 5, 1) the request goes out at 2 s, the bar is full and the banner
// back at 6 s, and the overlay is gone at 6.2 s. "onCloseReturn" ends loading whenever it
// comes; whichever of it and E1-E3 comes later only repeats the squeeze and the menu.
#include <algorithm>

#include "engine/action/action.h"
#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/core/progress_bar.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "shell/load_ad.h"
#include "shell/ndk_helper.h"

namespace {

constexpr const char* kBackground = "Adloading/bg.png";
constexpr const char* kStrip = "Adloading/strip.png";
constexpr const char* kTextPlate = "Adloading/textBg.png";
constexpr const char* kPublisherMark = "Adloading/pub.png";
constexpr const char* kTitle = "Adloading/title.png";
constexpr const char* kBar = "Adloading/bar.png";
constexpr const char* kOverlayPictures[] = {kBackground,    kStrip, kTextPlate,
                                            kPublisherMark, kTitle, kBar};
constexpr const char* kTitleParticles = "Adloading/title.plist";
constexpr const char* kAdGroup = "AdSelectors";

constexpr int kOverlayZ = 20;                // in the scene layer
constexpr double kPlateRaise = 13 / 100.0;   // of the visible height, above the centre
constexpr double kStripDrop = 34 / 100.0;    // of the visible height, below the centre
constexpr double kMarkRaise = 25.7 / 100.0;  // of the plate height, above its centre
constexpr double kTitleDrop = 3.7 / 100.0;   // of the plate height, below its centre
constexpr float kTitleBob = 10;              // points up and down
constexpr double kTitleBobTime = 1.0;        // seconds each way
constexpr float kTitleSway = 5;              // points right and left
constexpr double kTitleSwayTime = 2.1;       // seconds each way

constexpr double kBarStartDelay = 1.0;  // seconds before the bar starts filling
constexpr double kOverlayTail = 0.2;    // seconds from the banner's return to E3
constexpr double kQuickStep = 0.2;      // seconds, each wait of useCase 3

constexpr int kDefaultUseCase = 2;
constexpr int kDefaultLoad = 5;  // seconds
constexpr int kDefaultShow = 1;  // seconds
// The server's "load" and "show" keep the overlay up and the menu off; past this they are
// clamped, so no answer can lock an activity (Home included) for good.
constexpr long long kLongestWait = 30;  // seconds

// A server time in seconds: negative means "already over" (0); past kLongestWait is
// clamped, with a line.
double serverSeconds(const char* key, long long value) {
    if (value > kLongestWait) {
        eng::log("interstitial: \"%s\" of %lld s is clamped to %lld s", key, value, kLongestWait);
        value = kLongestWait;
    }
    return static_cast<double>(std::max(0LL, value));
}

NDKValue::Ptr adBundle() {
    return NDKValue::dictionary({{"bundleid", NDKValue::string("loadADMob")}});
}

}  // namespace

std::vector<std::string> loadAd::interstitialPictures() {
    return {std::begin(kOverlayPictures), std::end(kOverlayPictures)};
}

void loadAd::loadInterAd(eng::Layer* layer, eng::Menu* menu) {
    adSceneLayer_ = layer;
    adSceneMenu_ = menu;
    showImage();
}

void loadAd::showImage() {
    if (!adSceneLayer_) {
        eng::log("interstitial: no scene layer given to loadInterAd; no loading overlay");
        return;
    }
    buildLoadingOverlay();
    if (adSceneMenu_) adSceneMenu_->setEnabled(false);

    eng::SettingsStore& s = eng::settings();
    s.setBool("isOnLoading", true);
    SendMessageWithParams("hideAd");
    adSceneLayer_->setScaleY(1);

    // The platform starts preparing an interstitial before the timing is known.
    NDKHelper::RemoveSelectorsInGroup(kAdGroup);
    NDKHelper::AddSelector(kAdGroup, "returnFromAD", &loadAd::returnFromAD, this);
    SendMessageWithParams("requestAdMobInterstitial", adBundle());
    startLoadingTiming();
}

void loadAd::buildLoadingOverlay() {
    const eng::Size v = eng::director().visibleSize();
    const eng::Vec2 c{v.width * 0.5f, v.height * 0.5f};

    auto overlay = eng::Sprite::create(kBackground);
    overlay->setAnchorPoint({0, 0});
    overlay->setPosition(0, 0);
    adOverlay_ = overlay.get();
    adSceneLayer_->addChild(overlay, kOverlayZ);

    auto backdrop = eng::Sprite::create(kBackground);
    backdrop->setPosition(c);
    if (v.width < v.height) backdrop->setRotation(90);
    adOverlay_->addChild(backdrop, 1);

    auto plate = eng::Sprite::create(kTextPlate);
    adPlatePosition_ = {c.x, static_cast<float>(c.y + v.height * kPlateRaise)};
    plate->setPosition(adPlatePosition_);
    adTextPlate_ = plate.get();
    adOverlay_->addChild(plate, 2);
    const double pw = plate->contentSize().width, ph = plate->contentSize().height;

    auto mark = eng::Sprite::create(kPublisherMark);
    adMarkPosition_ = {static_cast<float>(pw * 0.5),
                       static_cast<float>(ph * 0.5 + ph * kMarkRaise)};
    mark->setPosition(adMarkPosition_);
    adPublisherMark_ = mark.get();
    adTextPlate_->addChild(mark, 2);

    auto title = eng::Sprite::create(kTitle);
    adTitlePosition_ = {static_cast<float>(pw * 0.5),
                        static_cast<float>(ph * 0.5 - ph * kTitleDrop)};
    title->setPosition(adTitlePosition_);
    adTitle_ = title.get();
    adTextPlate_->addChild(title, 2);
    adTitle_->runAction(eng::forever(eng::sequence({eng::moveBy(kTitleBobTime, {0, kTitleBob}),
                                                    eng::moveBy(kTitleBobTime, {0, -kTitleBob})})));
    adTitle_->runAction(
        eng::forever(eng::sequence({eng::moveBy(kTitleSwayTime, {kTitleSway, 0}),
                                    eng::moveBy(kTitleSwayTime, {-kTitleSway, 0})})));

    auto strip = eng::Sprite::create(kStrip);
    adStripPosition_ = {c.x, static_cast<float>(c.y - v.height * kStripDrop)};
    strip->setPosition(adStripPosition_);
    adStrip_ = strip.get();
    adOverlay_->addChild(strip, 3);

    auto bar = eng::ProgressBar::create(kBar);
    bar->setPosition(adStripPosition_);
    bar->setPercentage(0);
    adProgressBar_ = bar.get();
    adOverlay_->addChild(bar, 2);

    auto particles = eng::ParticleSystem::create(kTitleParticles);
    particles->setPosition(adPlatePosition_);
    adTitleParticles_ = particles.get();
    adOverlay_->addChild(particles, 2);
}

void loadAd::startLoadingTiming() {
    eng::SettingsStore& s = eng::settings();
    const long long useCase = s.getInt("useCase", kDefaultUseCase);
    const double load = serverSeconds("load", s.getInt("load", kDefaultLoad));
    const double show = serverSeconds("show", s.getInt("show", kDefaultShow));

    if (useCase < 1 || useCase > 3) {
        // No timing is defined for it and no close report would ever be asked for, so
        // the overlay would stay up with the menu off for the whole scene. The prepared
        // interstitial is never asked to show.
        eng::log("interstitial: useCase %lld is not 1, 2 or 3: no interstitial, loading ends now",
                 useCase);
        endLoadingState();
        restoreScale(nullptr);
        removeLoadingOverlay();
        return;
    }

    if (useCase == 1 || useCase == 2) {
        adProgressBar_->runAction(eng::sequence({
            eng::delay(kBarStartDelay),
            eng::progressTo(load, 100),
            eng::call([this] { endLoadingState(); }),
            eng::call([this] { restoreScale("i am back form hell"); }),
            eng::delay(kOverlayTail),
            eng::call([this] { removeLoadingOverlay(); }),
        }));
        adSceneLayer_->runAction(
            eng::sequence({eng::delay(show + 1), eng::call([this] { requestInterstitial(); })}));
    } else {
        adSceneLayer_->runAction(eng::sequence({
            eng::delay(kQuickStep),
            eng::call([this] { requestInterstitial(); }),
            eng::delay(kQuickStep),
            eng::call([this] {
                endLoadingState();
                restoreScale("i am back form another hell");
                removeLoadingOverlay();
            }),
        }));
    }
}

void loadAd::requestInterstitial() {
    NDKHelper::RemoveSelectorsInGroup(kAdGroup);
    NDKHelper::AddSelector(kAdGroup, "onCloseReturn", &loadAd::onCloseReturn, this);
    SendMessageWithParams("loadAdMobInterstitial", adBundle());
}

void loadAd::endLoadingState() {
    eng::settings().setBool("isOnLoading", false);
    SendMessageWithParams("showAd");
}

void loadAd::restoreScale(const char* logLine) {
    setSceneScale(adSceneLayer_);
    if (logLine) eng::log("%s", logLine);
}

void loadAd::removeLoadingOverlay() {
    if (adOverlay_) adOverlay_->removeFromParent(true);
    adOverlay_ = nullptr;
    adStrip_ = adTextPlate_ = adPublisherMark_ = adTitle_ = nullptr;
    adTitleParticles_ = nullptr;
    adProgressBar_ = nullptr;
    if (adSceneMenu_) adSceneMenu_->setEnabled(true);
}

void loadAd::returnFromAD(eng::Node*, void*) {
    eng::log("i am called returnFromAD");
}

void loadAd::onCloseReturn(eng::Node*, void*) {
    eng::log("i am called onCloseReturn");
    if (adProgressBar_) adProgressBar_->stopAllActions();
    setSceneScale(adSceneLayer_);
    eng::settings().setBool("isOnLoading", false);
    removeLoadingOverlay();
}
