// The demo application: a button that moves a marker, a title, and the usual launch
// settings (30 frames per second, 640 x 960 design points).
#include "host/demo_app.h"

#include "engine/action/action.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"
#include "host/phone_side.h"
#include "shell/ndk_helper.h"

namespace host {
namespace {

constexpr const char* kButtonImage = "btn-home.png";
constexpr const char* kMarkerImage = "btn-next.png";
constexpr const char* kFont = "coins/fonts/ARLRDBD_0.TTF";
constexpr eng::Vec2 kButtonAt{320, 600};  // design points
constexpr eng::Vec2 kMarkerAt{200, 360};
constexpr eng::Vec2 kTitleAt{320, 860};
constexpr eng::Vec2 kBannerButtonAt{160, 160};
constexpr eng::Vec2 kAdvertButtonAt{480, 160};
constexpr float kButtonTextPoints = 36;
constexpr eng::Color3 kPressedTint{150, 150, 150};
// At the 1/30 s interval set at launch, 0.3 s spreads the move over about nine frames.
constexpr double kMoveSeconds = 0.3;

// A message to the phone side, as the game's bridge sends it.
void sendToPhone(const char* json) {
    // A false result means the call was not taken. The message is then logged and dropped, with no
    // queue or retry.
    if (!eng::nativeRegistry().callStaticMethod(kNDKPlatformClass, kNDKPlatformMethod,
                                                kNDKPlatformSignature, json)) {
        eng::log("demo: no phone side to send %s to", json);
    }
}

// Builds two separate labels from the same text, so tinting the pressed one leaves the normal one
// as it is. `at` is relative to the menu the item is later put in.
std::shared_ptr<eng::MenuItem> textButton(const std::string& text, eng::Vec2 at,
                                          const std::string& name,
                                          eng::MenuItem::Callback callback) {
    auto normal = eng::Label::create(text, kFont, kButtonTextPoints);
    auto pressed = eng::Label::create(text, kFont, kButtonTextPoints);
    pressed->setColor(kPressedTint);
    auto item = eng::MenuItem::create(normal, pressed, std::move(callback));
    item->setPosition(at);
    item->setName(name);
    return item;
}

}  // namespace

// If the layer cannot be made, the scene is still returned, just without it.
std::shared_ptr<eng::Scene> DemoLayer::createScene() {
    auto scene = eng::Scene::create();
    if (auto layer = eng::makeNode<DemoLayer>()) scene->addChild(layer);
    return scene;
}

bool DemoLayer::init() {
    if (!eng::Layer::init()) return false;

    auto title = eng::Label::create("Marigold Tidewater Voyage (demo)", kFont, 30);
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition(kTitleAt);
    addChild(title, 0, "title");

    auto marker = eng::Sprite::create(kMarkerImage);
    marker->setAnchorPoint({0.5f, 0.5f});
    marker->setPosition(kMarkerAt);
    // Non-owning: the layer's child list keeps the sprite alive after the local pointer goes.
    // Taking the marker out of the layer would leave onPressed() with a dangling pointer.
    marker_ = marker.get();
    addChild(marker, 0, "marker");

    auto normal = eng::Sprite::create(kButtonImage);
    auto pressed = eng::Sprite::create(kButtonImage);
    pressed->setColor(kPressedTint);
    auto item = eng::MenuItem::create(normal, pressed, [this](eng::MenuItem*) { onPressed(); });
    item->setPosition(kButtonAt);
    item->setName("home");
    // Two buttons that talk to the phone side: the banner (loaded by the first press, then
    // hidden and shown in turn) and an interstitial.
    auto banner = textButton("Banner", kBannerButtonAt, "banner", [this](eng::MenuItem*) {
        // The flags follow what was asked for, not what the phone side did. Press 1 sends the load
        // and counts the banner as shown, press 2 sends hideAd, press 3 showAd. The load is sent
        // once per layer, even if that message was not taken.
        if (!bannerLoaded_) {
            bannerLoaded_ = true;
            bannerOn_ = true;
            sendToPhone(
                R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})");
            return;
        }
        bannerOn_ = !bannerOn_;
        sendToPhone(bannerOn_ ? R"({"calling_method_name":"showAd"})"
                              : R"({"calling_method_name":"hideAd"})");
    });
    // Keeps no state, unlike the banner button: each press sends the same request again.
    auto advert = textButton("Advert", kAdvertButtonAt, "advert", [](eng::MenuItem*) {
        sendToPhone(
            R"({"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})");
    });
    auto menu = eng::Menu::create({item, banner, advert});
    // With the menu at the origin, the items' positions can be read directly as design points.
    menu->setPosition(0, 0);
    addChild(menu, 1, "menu");
    return true;
}

// The move is relative, so presses add up: from x = 200 the marker goes to 260, then 320, while y
// stays 360. No limit is applied here, so an eighth press takes it to 680, past the 640-wide
// design area.
void DemoLayer::onPressed() {
    eng::log("demo: pressed");
    // The marker is a child of this layer, so the action dies with it.
    marker_->runAction(eng::moveBy(kMoveSeconds, {kMarkerStep, 0}));
}

// The frame interval and design size are set before the scene is built and run. Returning false
// would make launchApp() log a failed launch and end the run.
bool DemoApp::applicationDidFinishLaunching() {
    eng::director().setFrameInterval(1.0 / 30.0);
    eng::director().setDesignResolution({640, 960});
    eng::director().runWithScene(DemoLayer::createScene());
    return true;
}

// Pairs with applicationWillEnterForeground(). The desktop run calls either one only when the
// state really changes, so stops and starts alternate.
void DemoApp::applicationDidEnterBackground() {
    eng::director().stopAnimation();
}

void DemoApp::applicationWillEnterForeground() {
    eng::director().startAnimation();
}

}  // namespace host
