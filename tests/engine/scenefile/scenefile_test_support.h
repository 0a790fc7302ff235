// Shared set-up of the scene-file tests: the fixture folder as asset root (with the
// built placeholder pack behind it for images, fonts and particle files), a fresh
// parsed-file cache, and the log lines of the test.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/platform/trace.h"
#include "engine/scenefile/scene_file.h"
#include "tests/support/engine_fixture.h"

namespace test {

class SceneFileTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot_ = eng::assetPaths().root();
        savedSearch_ = eng::assetPaths().searchPaths();
        eng::assetPaths().setRoot(VOYAGE_FIXTURE_DIR "/scenefile");
        eng::assetPaths().clearSearchPaths();
        eng::assetPaths().addSearchPath(VOYAGE_ASSET_DIR);
        eng::clearSceneFileCache();
        eng::setLogToStderr(false);
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            if (kind != "log") return;
            for (const auto& f : fields) {
                if (auto* s = std::get_if<std::string>(&f.value)) logs.push_back(*s);
            }
        });
    }
    void TearDown() override {
        eng::setTraceSink({});
        eng::setLogToStderr(true);
        eng::clearSceneFileCache();
        eng::assetPaths().setRoot(savedRoot_);
        eng::assetPaths().clearSearchPaths();
        for (const auto& p : savedSearch_) eng::assetPaths().addSearchPath(p);
        EngineTest::TearDown();
    }

    // Log lines of this test that contain `needle`.
    int logsAbout(const std::string& needle) const {
        int n = 0;
        for (const auto& line : logs) n += line.find(needle) != std::string::npos;
        return n;
    }

    std::vector<std::string> logs;

  private:
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
};

}  // namespace test
