// A game test that runs one menu scene from frame 0 and records what the player
// would notice: the scenes that ran (by layer class), log lines and opened URLs.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/platform/trace.h"
#include "tests/support/game_fixture.h"
#include "tests/support/node_points.h"

namespace test {

class MenuTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::director().reset();  // the scene under test enters at once, at frame 0
        eng::director().setWindowSize(640, 960);
        auto& s = eng::settings();
        s.setBool("KSound", true);
        s.setBool("scaleY", false);  // no banner height known: no squeeze
        s.setInt("adData", 0);
        s.setBool("isSoundMute", false);
        s.setBool("isMuteOnOff", false);
        // As every launch starts: no loading overlay left by an earlier test's interstitial.
        s.setBool("isOnLoading", false);
        eng::director().setSceneObserver([this](eng::Scene& entered) {
            const auto& kids = entered.children();
            if (kids.empty()) {
                scenes.push_back("empty");
                return;
            }
            const eng::Node& layerNode = *kids.front();
            scenes.push_back(typeid(layerNode).name());
        });
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            for (const auto& f : fields) {
                if (!std::holds_alternative<std::string>(f.value)) continue;
                const auto& text = std::get<std::string>(f.value);
                if (kind == "log" && f.key == "text") logs.push_back(text);
                if (kind == "url" && f.key == "url") urls.push_back(text);
            }
        });
    }
    void TearDown() override {
        eng::director().setSceneObserver(nullptr);
        eng::setTraceSink(nullptr);
        GameTest::TearDown();
    }

    // Runs the scene of layer class L and returns its layer.
    template <typename L>
    L* start() {
        eng::director().runWithScene(L::createScene());
        return running<L>();
    }
    // The running scene's layer when it is an L, else null.
    template <typename L>
    L* running() const {
        eng::Scene* current = eng::director().runningScene();
        if (!current || current->children().empty()) return nullptr;
        return dynamic_cast<L*>(current->children().front().get());
    }
    // Whether the running scene's layer is of the class named `className`.
    bool runningIs(const std::string& className) const {
        return !scenes.empty() && scenes.back().find(className) != std::string::npos;
    }

    static eng::Vec2 centreOf(const eng::Node* node) { return test::centreOf(node); }
    static void touch(eng::TouchPhase phase, eng::Vec2 at) {
        eng::eventDispatcher().dispatchTouch(phase, 0, at);
    }
    // Down, one frame, up: a tap as a finger makes it.
    void tap(eng::Vec2 at) {
        touch(eng::TouchPhase::Began, at);
        frames(1);
        touch(eng::TouchPhase::Ended, at);
    }

    long effectCount(const std::string& path) const {
        auto e = effectsPlayed();
        return std::count(e.begin(), e.end(), path);
    }
    bool logged(const std::string& text) const {
        return std::find(logs.begin(), logs.end(), text) != logs.end();
    }

    std::vector<std::string> scenes;  // layer class of every scene that entered, mangled
    std::vector<std::string> logs;
    std::vector<std::string> urls;
};

}  // namespace test
