// Frames drawn with the last frame's calls compared (unchanged frames left standing,
// changed ones redrawn only over the changed tiles, the stretch redone only over the
// window pixels those tiles reach) against frames drawn in full, frame after frame,
// pixel for pixel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/action/action.h"
#include "engine/core/particle_system.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/render/pixel_kernels.h"
#include "engine/render/renderer.h"
#include "tests/support/render_test_util.h"

namespace {

struct Case {
    const char* name;
    int windowW, windowH;
    int stretchEvery;  // frames between stretches (captures, a window's present)
    // The build of the pixel kernels, the best one unless the scalar one (whose
    // steps over the kept copies' clipped rows are its own).
    bool scalar = false;
};

class FrameReuse : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        test::useAssetPack();
        eng::director().reset();
        eng::director().setWindowSize(640, 960);
    }
    void TearDown() override {
        eng::useBestKernelPath();
        eng::director().reset();
    }

    // A background, still and moving sprites (turned, faded, tinted), a small
    // particle system, and a fade in the middle of the run to a still picture.
    void buildScene() {
        eng::director().reset();
        eng::director().setWindowSize(640, 960);
        eng::ParticleSystem::restartSeeds();
        auto scene = eng::Scene::create();
        auto bg = eng::Sprite::create("render/background.png");
        bg->setPosition(320, 480);
        scene->addChild(bg);
        for (int i = 0; i < 24; ++i) {
            auto s = eng::Sprite::create("render/sprite.png");
            s->setScale((48.0f + (i * 29) % 120) / 128);
            s->setPosition(static_cast<float>((i * 97) % 640), static_cast<float>((i * 173) % 960));
            if (i % 3 == 0) s->setRotation(static_cast<float>(i * 7 % 360));
            if (i % 4 == 0) s->setOpacity(160);
            if (i % 5 == 0 || i == 13) s->setColor({255, 200, 120});
            if (i % 6 == 0) s->runAction(eng::moveBy(3.0, {90, -40}));
            // Upright and tinted, moving over still ones (tinted too, at other sizes).
            if (i == 13) s->runAction(eng::moveBy(3.0, {-70, 55}));
            if (i == 7) s->runAction(eng::sequence({eng::delay(1.0), eng::fadeOut(0.5)}));
            scene->addChild(s);
        }
        eng::ParticleConfig c;
        c.texturePath = "particles/spark.png";
        c.maxParticles = 30;
        c.emissionRate = 20;
        c.life = 1.5f;
        c.speed = 40;
        c.angleVar = 180;
        c.startSize = 20;
        auto p = eng::ParticleSystem::createWithConfig(c);
        p->setPosition(200, 300);
        scene->addChild(p);
        eng::director().runWithScene(scene);
    }

    std::vector<std::vector<uint32_t>> frames(bool reuse) {
        const Case& c = GetParam();
        if (c.scalar) {
            EXPECT_TRUE(eng::useKernelPath(eng::KernelPath::Scalar));
        }
        buildScene();
        auto r = eng::Renderer::createHeadless(c.windowW, c.windowH);
        r->setFrameReuse(reuse);
        std::vector<std::vector<uint32_t>> out;
        for (int f = 0; f < 120; ++f) {
            eng::director().step();
            if (f == 60) {
                // A fading switch to a scene of one still picture.
                auto next = eng::Scene::create();
                auto s = eng::Sprite::create("render/big.png");
                s->setPosition(300, 500);
                next->addChild(s);
                // Moving all the while, wholly off the canvas: once the fade is over,
                // the only calls that change touch no pixel.
                auto away = eng::Sprite::create("render/sprite.png");
                away->setPosition(-400, 480);
                away->runAction(eng::moveBy(4.0, {-200, 0}));
                next->addChild(away);
                eng::director().replaceSceneWithFade(next, 1.0);
            }
            r->renderScene();
            if (f % c.stretchEvery == 0) out.push_back(r->stretchToWindow());
        }
        reused = r->framesReused();
        return out;
    }
    uint64_t reused = 0;
};

TEST_P(FrameReuse, GivesTheSamePixelsAsDrawingEveryFrameInFull) {
    auto full = frames(false);
    auto reusing = frames(true);
    ASSERT_EQ(reusing.size(), full.size());
    EXPECT_GT(reused, 0u) << "the still scene at the end repeats its frames";
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_TRUE(reusing[i] == full[i]) << "stretch " << i << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, FrameReuse,
                         ::testing::Values(Case{"phone_every_frame", 720, 1280, 1},
                                           Case{"phone_every_seventh", 720, 1280, 7},
                                           Case{"half_size", 320, 480, 3},
                                           Case{"design_size", 640, 960, 2},
                                           Case{"odd_size", 701, 1111, 1},
                                           Case{"odd_size_scalar_kernels", 701, 1111, 1, true},
                                           Case{"wide_and_low", 1283, 700, 2}),
                         [](const auto& made) { return std::string(made.param.name); });

}  // namespace
