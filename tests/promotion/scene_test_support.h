// A scene layer of the chain for the promotion tests (its own touch listener, a
// one-button menu, the interstitial fields readable), and a fixture that runs it in the
// real engine with the placeholder pack, the local promotion catalogue and a recording
// phone side that notes when each bridge message went out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/menu.h"
#include "engine/core/progress_bar.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/event/event_dispatcher.h"
#include "shell/load_ad.h"
#include "shell/ndk_helper.h"
#include "shell/scene_create.h"
#include "tests/promotion/promotion_test_support.h"
#include "tests/support/game_fixture.h"
#include "tests/support/node_points.h"

namespace promotest {

class SceneLayer : public loadAd {
  public:
    static std::shared_ptr<SceneLayer> create() { return createLayer<SceneLayer>(); }
    bool init() override {
        if (!loadAd::init()) return false;
        auto listener = eng::TouchListener::create();
        listener->swallowTouches = true;
        listener->onBegan = [this](const eng::Touch& t) {
            touches.push_back(t.location);
            return true;
        };
        eng::eventDispatcher().addListener(listener, this);
        auto item = eng::MenuItem::create(eng::Sprite::create("btn-home.png"), nullptr,
                                          [this](eng::MenuItem*) { ++presses; });
        item->setPosition(80, 100);
        menu = eng::Menu::create({item});
        menu->setPosition(0, 0);
        addChild(menu, 3);
        return true;
    }
    eng::Sprite* overlay() const { return adOverlay_; }
    eng::ProgressBar* bar() const { return adProgressBar_; }
    eng::Sprite* title() const { return adTitle_; }
    eng::Sprite* plate() const { return adTextPlate_; }

    std::shared_ptr<eng::Menu> menu;
    std::vector<eng::Vec2> touches;
    int presses = 0;
};

struct SentMessage {
    double time;  // game seconds when it went out
    std::string name;
    std::string text;
};

class SceneTest : public test::GameTest {
  protected:
    void SetUp() override {
        test::GameTest::SetUp();
        eng::nativeRegistry().registerStaticMethod(
            kNDKPlatformClass, kNDKPlatformMethod, kNDKPlatformSignature,
            [this](const std::string& text) {
                std::string key = "\"calling_method_name\":\"";
                size_t at = text.find(key) + key.size();
                messages.push_back(
                    {eng::director().time(), text.substr(at, text.find('"', at) - at), text});
            });
        eng::director().setEndHandler([this](int status) { endStatus = status; });
        eng::settings().setBool("scaleY", false);
        eng::settings().setBool("bannerAllowed", false);
        eng::settings().setInt("adData", 0);
        layer = SceneLayer::create();
        scene->addChild(layer);
    }
    void TearDown() override {
        eng::director().setEndHandler(nullptr);
        test::GameTest::TearDown();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::director().step();
    }
    // Steps frames until `done` holds, waiting for the network as well (15 s at most).
    bool stepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + nettest::kWaitLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            eng::director().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void tap(eng::Vec2 p) {
        eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Began, 1, p);
        eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Ended, 1, p);
    }
    void back() { eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true); }
    static eng::Vec2 centreOf(const eng::Node* n) { return test::centreOf(n); }
    // The phone side answers, as it would through the exported entry point.
    void answer(const std::string& name) {
        eng::NativeString json{"{\"calling_method_name\":\"" + name + "\"}"};
        Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(
            nullptr, nullptr, &json);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.name);
        return out;
    }
    std::string lastBannerMessage() const {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->name == "showAd" || it->name == "hideAd") return it->name;
        return "";
    }
    // Time of the first message of this name; -1 when none went out.
    double sentAt(const std::string& name) const {
        for (const auto& m : messages)
            if (m.name == name) return m.time;
        return -1;
    }
    void useBanner(long long heightPx) {
        eng::settings().setBool("scaleY", true);
        eng::settings().setInt("adData", heightPx);
    }

    PromotionEnv env;
    std::shared_ptr<SceneLayer> layer;
    std::vector<SentMessage> messages;
    int endStatus = -1;
};

}  // namespace promotest
