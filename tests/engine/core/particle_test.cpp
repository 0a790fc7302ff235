// Particle systems: loading our files, emission at the rate on the fixed step,
// duration, stop and restart, setters, and randomness apart from the game's.
#include "engine/core/particle_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/trace.h"
#include "engine/render/renderer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/render_test_util.h"

namespace {

// The tests put a system into the running scene, step it with frames(n) at 30 steps a second, and
// read its particle count or the particles themselves. Expected counts follow from rate times
// time, so the frame numbers are tied to the values in the particle files. Where lives vary at
// random, the tests wait past the longest life or check only bounds.
class ParticleTest : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        test::useAssetPack();
    }
    // Places the system at the middle of the 640 x 960 canvas. It returns a system even if the
    // file could not be loaded, so callers check isLoaded().
    std::shared_ptr<eng::ParticleSystem> add(const std::string& file) {
        auto p = eng::ParticleSystem::create(file);
        p->setPosition(320, 480);
        scene->addChild(p);
        return p;
    }
};

TEST_F(ParticleTest, BurstEmitsAtItsRateForItsDurationThenDiesOut) {
    auto p = add("complitionExplosion.plist");  // 400/s for 0.5 s, at most 200, life 1 +- 0.3
    ASSERT_TRUE(p->isLoaded());
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->config().maxParticles, 200);
    ASSERT_TRUE(p->texture());
    frames(1);
    EXPECT_EQ(p->particleCount(), 13u) << "400 / 30 per frame, the fraction carried";
    // Three frames make exactly 40: 3 x 13.33. Dropping the fraction each time would give 39.
    frames(2);
    EXPECT_EQ(p->particleCount(), 40u);
    // Fifteen frames in all: 400/s x 0.5 s = 200, which is also the cap. The shortest life is 0.7
    // s, so none has died yet.
    frames(12);  // 0.5 s
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->particleCount(), 200u);
    frames(1);
    EXPECT_LE(p->particleCount(), 200u);
    // Now 61 frames, about 2.03 s. The last particle is born by 0.5 s and lives 1.3 s at most, so
    // all are gone by 1.8 s.
    frames(45);  // past the longest life
    EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleTest, StopLetsLiveParticlesFinishAndResetStartsOver) {
    auto p = add("clickingEffect.plist");  // endless, 30/s, life 0.6 +- 0.2
    frames(20);
    ASSERT_TRUE(p->isActive());
    size_t live = p->particleCount();
    // Twenty frames is 0.67 s, longer than the shortest life of 0.4 s, so some may have died and
    // only a lower bound holds.
    ASSERT_GT(live, 5u);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->particleCount(), live) << "live ones stay";
    frames(1);
    EXPECT_LE(p->particleCount(), live) << "no new ones";
    EXPECT_GT(p->particleCount(), 0u);
    // With the frame above, 26 frames or 0.87 s since the stop, past the longest life of 0.8 s.
    frames(25);
    EXPECT_EQ(p->particleCount(), 0u);

    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    // One particle a frame at 30/s, and 0.1 s is too short for any to die.
    frames(3);
    EXPECT_EQ(p->particleCount(), 3u);
    frames(10);
    p->resetSystem();
    EXPECT_EQ(p->particleCount(), 0u) << "a restart clears the live particles";
}

TEST_F(ParticleTest, MissingOrInvalidFilePlaysNothing) {
    // The second file exists but is a picture, so reading it as a particle file fails in another
    // way than not finding it.
    for (const char* file : {"particles/missing.plist", "render/red.png"}) {
        auto p = add(file);
        ASSERT_TRUE(p) << file;
        EXPECT_FALSE(p->isLoaded());
        EXPECT_FALSE(p->isActive());
        // A restart must not make a system active that has nothing loaded.
        p->resetSystem();
        frames(5);
        EXPECT_EQ(p->particleCount(), 0u);
    }
    auto renderer = eng::Renderer::createHeadless(640, 960);
    renderer->renderScene();
}

// Numbers past what a float or an int holds are refused before any conversion, each with
// a line naming the file and the key; the rest of the file still plays.
TEST_F(ParticleTest, OutOfRangeNumbersKeepTheirDefaultsWithALineEach) {
    std::vector<std::string> logs;
    eng::setTraceSink([&](std::string_view kind, std::span<const eng::TraceField> fields) {
        if (kind != "log") return;
        for (const auto& f : fields) {
            if (auto* s = std::get_if<std::string>(&f.value)) logs.push_back(*s);
        }
    });
    const std::string file = VOYAGE_FIXTURE_DIR "/damaged/particles_out_of_range.plist";
    auto p = add(file);
    frames(10);
    // The sink refers to the local `logs`, so it comes off before the ASSERT below can leave the
    // test early.
    eng::setTraceSink({});
    ASSERT_TRUE(p->isLoaded());
    // A default-constructed config is the yardstick, so the test follows any change of the
    // defaults.
    const eng::ParticleConfig defaults;
    EXPECT_EQ(p->config().maxParticles, defaults.maxParticles);
    EXPECT_EQ(p->config().emissionRate, defaults.emissionRate);
    EXPECT_EQ(p->config().life, defaults.life);
    EXPECT_EQ(p->config().startSize, defaults.startSize);
    EXPECT_EQ(p->config().gravity, defaults.gravity);
    EXPECT_GT(p->particleCount(), 0u);
    for (const char* key :
         {"maxParticles", "emissionRate", "life", "startSize", "gravity", "startColor"}) {
        int lines = 0;
        for (const auto& line : logs) {
            // The key is looked for with its quotes, so "startSize" does not match a line about
            // "startSizeVar".
            lines += line.find(file) != std::string::npos &&
                     line.find(std::string("\"") + key + "\"") != std::string::npos;
        }
        EXPECT_EQ(lines, 1) << key;
    }
}

// A scene makes the same systems at every set-up, and a file's reading is kept for that;
// a kept reading must say all a new one would: a faulty file reports at every creation,
// and a file written anew (in place or by a rename) is read anew.
TEST_F(ParticleTest, EveryCreationReadsWhatTheFileSaysNow) {
    std::vector<std::string> logs;
    eng::setTraceSink([&](std::string_view kind, std::span<const eng::TraceField> fields) {
        if (kind != "log") return;
        for (const auto& f : fields) {
            if (auto* s = std::get_if<std::string>(&f.value)) logs.push_back(*s);
        }
    });
    const std::string faulty = VOYAGE_FIXTURE_DIR "/damaged/particles_out_of_range.plist";
    add(faulty);
    const size_t once = logs.size();
    ASSERT_GT(once, 0u);
    add(faulty);
    // A kept reading that dropped its log lines would leave the count at `once`.
    EXPECT_EQ(logs.size(), 2 * once);

    const auto dir =
        std::filesystem::temp_directory_path() / ("particle-reads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "sparks.plist").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next create reads it.
    auto write = [](const std::string& path, int most) {
        std::ofstream(path) << "{\"maxParticles\": " << most << ", \"duration\": -1}";
    };
    write(file, 50);
    EXPECT_EQ(eng::ParticleSystem::create(file)->config().maxParticles, 50);
    EXPECT_EQ(eng::ParticleSystem::create(file)->config().maxParticles, 50);
    // 7000 has two digits more than 50, so the file's length changes even if its time stamp does
    // not.
    write(file, 7000);  // in place, another size
    EXPECT_EQ(eng::ParticleSystem::create(file)->config().maxParticles, 7000);
    // 8000 is as long as 7000, so the size cannot tell them apart; the rename puts a different
    // file under the same path.
    write(file + ".new", 8000);  // the same size, another file
    std::filesystem::rename(file + ".new", file);
    EXPECT_EQ(eng::ParticleSystem::create(file)->config().maxParticles, 8000);
    eng::setTraceSink({});
    // Reading the sound file, anew or from the kept reading, logs nothing.
    EXPECT_EQ(logs.size(), 2 * once);
    std::filesystem::remove_all(dir);
}

TEST_F(ParticleTest, SettersShapeNewParticles) {
    auto p = add("clickingEffect.plist");
    p->setStartSize(50);
    p->setStartSizeVar(0);
    p->setEndSize(10);
    p->setEmissionRate(60);
    // The restart clears the system, so every particle below is born under the new settings.
    p->resetSystem();
    frames(1);
    ASSERT_EQ(p->particleCount(), 2u);
    for (const auto& particle : p->particles()) {
        // Still exactly 50 after the frame that emitted it: the variance is 0 and a new particle
        // has not begun to shrink.
        EXPECT_FLOAT_EQ(particle.size, 50);
        EXPECT_LT(particle.sizeDelta, 0);
    }
    p->setDuration(0.2f);
    p->resetSystem();
    // 0.2 s is six frames.
    frames(6);
    EXPECT_FALSE(p->isActive());
}

TEST_F(ParticleTest, RunsOnlyInTheRunningSceneAndSurvivesRemoval) {
    auto p = eng::ParticleSystem::create("clickingEffect.plist");
    frames(5);
    EXPECT_EQ(p->particleCount(), 0u) << "not in the scene yet";
    scene->addChild(p);
    frames(2);
    EXPECT_EQ(p->particleCount(), 2u);
    p->removeFromParent(true);  // cleanup drops its schedules
    scene->addChild(p);
    frames(2);
    // The two from before the removal are still there, and two frames added two more: the system
    // runs again after the cleanup, and only once per frame.
    EXPECT_EQ(p->particleCount(), 4u);
}

TEST_F(ParticleTest, ParticlesLiveInTheSystemsSpace) {
    auto p = add("clickingEffect.plist");  // born within 10 points of the origin
    frames(3);
    for (const auto& particle : p->particles()) {
        // Born within 10 points, plus 6 for three frames at 60 points a second: 16 at most.
        EXPECT_LE(std::abs(particle.pos.x), 10 + 60 * 3 / 30.0f);
        EXPECT_LE(std::abs(particle.pos.y), 10 + 60 * 3 / 30.0f);
    }
    auto before = p->particles();
    // No frame runs between the copy and the check, so only the emitter's move could change the
    // position, and it must not.
    p->setPosition(0, 0);
    EXPECT_EQ(p->particles()[0].pos, before[0].pos);
}

TEST_F(ParticleTest, OwnGeneratorLeavesTheGamesSequenceAlone) {
    srand48(7);
    long first = lrand48();
    // Seeded again, so the next lrand48() must equal `first` unless the systems drew from that
    // generator in between.
    srand48(7);
    auto a = add("complitionExplosion.plist");
    auto b = add("complitionExplosion.plist");
    frames(10);
    EXPECT_EQ(lrand48(), first);
    // Seeds give repeatable systems; two systems are not copies of each other.
    EXPECT_NE(a->particles()[0].vel, b->particles()[0].vel);
    a->setRandomSeed(99);
    b->setRandomSeed(99);
    // Seeded before the restart, so both systems emit their new particles from the same point of
    // the same sequence.
    a->resetSystem();
    b->resetSystem();
    frames(4);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (size_t i = 0; i < a->particleCount(); ++i) {
        EXPECT_EQ(a->particles()[i].pos, b->particles()[i].pos);
    }
}

TEST_F(ParticleTest, AutoRemoveOnFinish) {
    auto p = add("complitionExplosion.plist");
    p->setAutoRemoveOnFinish(true);
    // 70 frames is 2.33 s, past the 1.8 s at which the last particle can die. The test's own
    // pointer keeps the system alive for the check.
    frames(70);
    EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(ParticleTest, DrawsAroundTheEmitter) {
    auto renderer = eng::Renderer::createHeadless(640, 960);
    auto p = add("complitionExplosion.plist");
    frames(5);
    renderer->renderScene();
    int lit = 0, far = 0;
    for (int y = 0; y < 960; y += 2) {
        for (int x = 0; x < 640; x += 2) {
            test::Rgb c = test::canvasAt(*renderer, x, y);
            // Every second pixel each way is sampled. A pixel brighter than 60 in sum counts as
            // `lit` within 200 of the emitter on both axes, otherwise as `far`.
            if (c.r + c.g + c.b > 60)
                (std::abs(x - 320) < 200 && std::abs(y - 480) < 200 ? lit : far)++;
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(far, 0);
}

}  // namespace
