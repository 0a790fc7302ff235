// Banner request and squeeze.
#include "shell/load_banner.h"

#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "shell/banner_scale.h"
#include "shell/ndk_helper.h"

// Asks the platform for a banner or, once the setting "scaleY" is true, shrinks the layer to make
// room for it. loadBannerAd chooses between the two; setSceneScale reads the setting again, so it
// can also be called directly.
loadBanner::~loadBanner() {
    bannerTarget_ = nullptr;
}

void loadBanner::loadBannerAd(eng::Layer* layer) {
    if (!eng::settings().getBool("scaleY", false)) {
        // Set before setScale, which registers this pointer as the target of the answer.
        bannerTarget_ = layer;
        setScale();
    } else {
        setSceneScale(layer);
    }
}

void loadBanner::setScale() {
    SendMessageWithParams("loadAdMobBanner",
                          NDKValue::dictionary({{"bundleid", NDKValue::string("loadADMob")}}));
    // Clears the group first, so an earlier registration does not remain beside the new one.
    NDKHelper::RemoveSelectorsInGroup("bannerSel");
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", &loadBanner::returnFromBanner,
                           bannerTarget_);
}

void loadBanner::setSceneScale(eng::Layer* layer) {
    bool scaleKnown = eng::settings().getBool("scaleY", false);
    bool bannerAllowed = eng::settings().getBool("bannerAllowed", false);
    if (scaleKnown) {
        SendMessageWithParams("showAd");
        int screenHeight = deviceSceneHeight();
        long long bannerHeight = eng::settings().getInt("adData", 0);
        eng::log("ad size form java %f", static_cast<double>(bannerHeight));
        eng::log("device scene height %d", screenHeight);
        double scale = bannerScale(bannerHeight, screenHeight);
        eng::log("scale of scene %f", scale);
        // The platform has already been told to show the banner by now; a null layer skips only
        // the squeeze.
        if (!layer) return;
        // Scaling works from the anchor, so the bottom edge stays put and the space opens at the
        // top.
        layer->setAnchorPoint({0, 0});
        layer->setScaleY(static_cast<float>(scale));
    } else if (bannerAllowed) {
        bannerTarget_ = layer;
        setScale();
    }
}

void loadBanner::returnFromBanner(eng::Node*, void*) {}
