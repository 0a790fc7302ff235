// Frames of real scenes drawn the old way (pictures through SDL2_image with a scalar
// premultiply, every frame cleared and drawn in full) and the new way (our PNG reader,
// the decode pool, repeated frames left standing, the clear skipped under an opaque
// background), frame by frame: the pixels and the logged lines must be the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "tests/support/activity_fixture.h"

namespace {

struct Way {
    eng::PictureDecoding decoding;
    bool reuse;
};
constexpr Way kOld{eng::PictureDecoding::OneThreadSdlImage, false};
constexpr Way kNew{eng::PictureDecoding::Pooled, true};

// Frames drawn this far into the scene (game frames at 30 per second), some while
// things move and some while all holds still.
constexpr int kFrames = 150;
constexpr int kSampleEvery = 10;

class SceneFrames : public test::ActivityTest, public ::testing::WithParamInterface<const char*> {
  protected:
    struct Run {
        std::vector<std::vector<uint32_t>> frames;
        std::vector<std::string> logs;
        uint64_t reused = 0;
    };
    Run play(Way way) {
        eng::director().reset();
        eng::director().setWindowSize(640, 960);
        eng::spriteFrameCache().removeAll();
        eng::textureCache().removeAll();
        eng::textureCache().setDecoding(way.decoding);
        eng::settings().setInt("totalCoins", 20);
        eng::settings().setInt("currentLevel", 0);
        srand48(7);
        eng::ParticleSystem::restartSeeds();
        logs.clear();
        Run run;
        auto renderer = eng::Renderer::createHeadless(720, 1280);
        renderer->setFrameReuse(way.reuse);
        startScene<eng::Node>(GetParam());
        for (int f = 0; f < kFrames; ++f) {
            frames(1);
            renderer->renderScene();
            if (f % kSampleEvery == 0) run.frames.push_back(renderer->stretchToWindow());
        }
        run.logs = logs;
        run.reused = renderer->framesReused();
        eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
        return run;
    }
};

TEST_P(SceneFrames, AreTheSameDrawnTheOldWayAndTheNew) {
    // A first run for what happens once a process (the first lines of the promotion
    // client, the ad state), so both compared runs start alike.
    play(kOld);
    Run before = play(kOld);
    Run after = play(kNew);
    ASSERT_EQ(after.frames.size(), before.frames.size());
    for (size_t i = 0; i < before.frames.size(); ++i) {
        EXPECT_TRUE(after.frames[i] == before.frames[i])
            << GetParam() << ": frame " << i * kSampleEvery << " differs";
    }
    EXPECT_EQ(after.logs, before.logs);
    EXPECT_EQ(before.reused, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneFrames,
                         ::testing::Values("GamePlaySceneStory", "GamePlaySceneSelection",
                                           "GamePlayScenePacking", "GamePlaySceneAirport"));

}  // namespace
