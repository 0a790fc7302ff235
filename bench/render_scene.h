// The render benchmark's busy scene: a full-screen background, 100 sprites of 64
// to 200 points (every third rotated, every fourth faded, every fifth tinted) and
// three particle systems of 100 particles, run for three frames so the particles
// reach their count. Shared with the test that draws it through every build of
// the pixel kernels. Needs the asset pack as the asset root.
#pragma once

#include <cstdint>

#include "engine/core/particle_system.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"

namespace bench {

constexpr int kSprites = 100;
constexpr int kSystems = 3;
constexpr int kParticlesEach = 100;

inline void runBusyScene() {
    auto scene = eng::Scene::create();
    auto bg = eng::Sprite::create("render/background.png");
    bg->setPosition(320, 480);
    scene->addChild(bg);
    for (int i = 0; i < kSprites; ++i) {
        auto s = eng::Sprite::create("render/sprite.png");     // 128 x 128
        float side = 64 + static_cast<float>((i * 37) % 137);  // 64..200 points
        s->setScale(side / 128);
        s->setPosition(static_cast<float>((i * 97) % 640), static_cast<float>((i * 173) % 960));
        if (i % 3 == 0) s->setRotation(static_cast<float>(i * 7 % 360));
        if (i % 4 == 0) s->setOpacity(160);
        if (i % 5 == 0) s->setColor({255, 200, 120});
        scene->addChild(s);
    }
    eng::ParticleConfig c;
    c.texturePath = "particles/spark.png";
    c.maxParticles = kParticlesEach;
    c.emissionRate = 3000;
    c.life = 1000;  // they stay for the measurement
    c.speed = 60;
    c.speedVar = 40;
    c.angleVar = 180;
    c.startSize = 28;
    c.startSizeVar = 10;
    c.startColor[1] = 0.6f;
    c.startColorVar[2] = 0.5f;
    for (int k = 0; k < kSystems; ++k) {
        auto p = eng::ParticleSystem::createWithConfig(c);
        p->setRandomSeed(static_cast<uint64_t>(k + 1));
        p->setPosition(160.0f + 160 * static_cast<float>(k), 300.0f + 200 * static_cast<float>(k));
        scene->addChild(p);
    }
    eng::director().runWithScene(scene);
    for (int i = 0; i < 3; ++i) eng::director().step();
}

}  // namespace bench
