// Particle systems from our JSON particle files (assets/FORMATS.md, "Particle
// files"). Particles advance once per frame through the node's "particles"
// schedule, so they follow the fixed step; they live in the node's own space, so
// moving the node moves the emitter and its live particles. Randomness comes from
// the system's own generator (seeded per system), never from the game's lrand48.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class Texture;

struct ParticleConfig {
    std::string texturePath;
    int maxParticles = 100;
    float duration = -1;                     // seconds of emission; -1 = endless
    float emissionRate = 10;                 // particles per second
    float life = 1, lifeVar = 0;             // seconds
    float speed = 0, speedVar = 0;           // points per second
    float angle = 90, angleVar = 0;          // degrees, 0 = right, 90 = up
    Vec2 gravity;                            // points per second squared
    float startSize = 16, startSizeVar = 0;  // diameter, points
    float endSize = -1, endSizeVar = 0;      // -1 = keep the start size
    float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 1}, endColorVar[4] = {0, 0, 0, 0};
    Vec2 sourcePosVar;
};

// The engine's own small generator (xorshift64*).
class ParticleRandom {
  public:
    explicit ParticleRandom(uint64_t seed = 0x9E3779B97F4A7C15ull) { setSeed(seed); }
    void setSeed(uint64_t seed) { state_ = seed ? seed : 0x9E3779B97F4A7C15ull; }
    uint64_t next();
    // Uniform in [-1, 1].
    float signedUnit();

  private:
    uint64_t state_;
};

class ParticleSystem : public Node {
  public:
    struct Particle {
        Vec2 pos;
        Vec2 vel;
        float size, sizeDelta;          // points, points per second
        float color[4], colorDelta[4];  // 0..1, per second
        float life, age;                // seconds
    };

    // Never null: a missing or invalid file gives an empty system that plays nothing
    // (logged). Starts emitting at once.
    [[nodiscard]] static std::shared_ptr<ParticleSystem> create(const std::string& particleFile);
    [[nodiscard]] static std::shared_ptr<ParticleSystem> createWithConfig(
        const ParticleConfig& config);
    ParticleSystem();

    // Starts over: no particles, emission time from zero, emitting.
    void resetSystem();
    // No new particles; the live ones finish their lives.
    void stopSystem();
    // Emitting (started and its duration not over).
    bool isActive() const { return active_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Whether the file loaded; an empty system never emits.
    bool isLoaded() const { return loaded_; }
    // Once stopped and empty, remove the system from its parent.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }

    const ParticleConfig& config() const { return config_; }
    void setConfig(const ParticleConfig& config);
    void setStartSize(float s) { config_.startSize = s; }
    void setStartSizeVar(float v) { config_.startSizeVar = v; }
    void setEndSize(float s) { config_.endSize = s; }
    void setEndSizeVar(float v) { config_.endSizeVar = v; }
    void setDuration(float seconds) { config_.duration = seconds; }
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond; }
    void setLife(float seconds) { config_.life = seconds; }
    void setSpeed(float pointsPerSecond) { config_.speed = pointsPerSecond; }
    void setGravity(Vec2 g) { config_.gravity = g; }
    void setTotalParticles(int n) { config_.maxParticles = n; }
    void setPosVar(Vec2 v) { config_.sourcePosVar = v; }
    void setTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setRandomSeed(uint64_t seed) { random_.setSeed(seed); }
    // The systems made from now on get the seeds they got at the process's start
    // (runs that must repeat one another, such as comparisons of frames).
    static void restartSeeds();

    // One step of the simulation: ages and moves particles, then emits.
    void update(float dt);

    void onEnter() override;
    void draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const override;

  private:
    void startSchedule();
    void emitOne();

    ParticleConfig config_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    ParticleRandom random_;
    bool loaded_ = false;
    bool active_ = false;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float emitCarry_ = 0;
};

using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

}  // namespace eng
