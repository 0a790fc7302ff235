// A fresh engine with the placeholder pack, the game's search paths and a
// recording platform method standing in for the phone's side.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"
#include "engine/platform/settings_store.h"
#include "engine/scenefile/scene_file.h"
#include "frame/activity_table.h"
#include "shell/app_delegate.h"
#include "tests/support/engine_fixture.h"

namespace test {

class GameTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::setLogToStderr(false);
        eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
        eng::assetPaths().clearSearchPaths();
        for (const char* p : gameSearchPaths()) eng::assetPaths().addSearchPath(p);
        registerActivityScenes();
        eng::nativeRegistry().registerStaticMethod(
            "com/brindlefox/MarigoldTidewaterVoyage/AndroidNDKHelper", "RecieveCppMessage",
            "(Ljava/lang/String;)V", [this](const std::string& text) { sent.push_back(text); });
        eng::audio().clearLog();
    }
    void TearDown() override {
        EngineTest::TearDown();
        eng::nativeRegistry().clear();
        eng::setLogToStderr(true);
    }
    // Damaged copies of pack files in tests/fixtures/damaged/<folder>, found before the
    // placeholder pack's own; the scene file cache starts empty.
    static void useDamagedCopies(const std::string& folder) {
        eng::assetPaths().setRoot(std::string(VOYAGE_FIXTURE_DIR "/damaged/") + folder);
        eng::assetPaths().clearSearchPaths();
        eng::assetPaths().addSearchPath(VOYAGE_ASSET_DIR);
        for (const char* p : gameSearchPaths()) {
            eng::assetPaths().addSearchPath(std::string(VOYAGE_ASSET_DIR "/") + p);
        }
        eng::clearSceneFileCache();
    }
    // Whether the phone side was sent a message of this name.
    bool wasSent(const std::string& name) const {
        std::string needle = "\"calling_method_name\":\"" + name + "\"";
        for (const auto& s : sent) {
            if (s.find(needle) != std::string::npos) return true;
        }
        return false;
    }
    // Paths of the effects played so far, in order.
    std::vector<std::string> effectsPlayed() const {
        std::vector<std::string> out;
        for (const auto& e : eng::audio().log()) {
            if (e.kind == "effect") out.push_back(e.path);
        }
        return out;
    }

    std::vector<std::string> sent;
};

}  // namespace test
