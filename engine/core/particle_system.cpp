// Particle systems: loading our JSON particle files, the per-frame simulation and
// drawing each particle as its texture scaled to its size and tinted by its colour.
#include "engine/core/particle_system.h"

#include <jansson.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "engine/core/stable_math.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/file_stamp.h"
#include "engine/platform/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

constexpr const char* kScheduleKey = "particles";
// Lifetimes end when the age is this close to them, so a life of k frames ends on
// frame k whatever float rounding says.
constexpr float kLifeEpsilon = 1e-4f;

// Each system gets its own seed: two systems made in a row do not mirror each other.
uint64_t& seedCounter() {
    static uint64_t counter = 0;
    return counter;
}
uint64_t nextSeed() {
    return 0x9E3779B97F4A7C15ull * ++seedCounter() + 0x2545F4914F6CDD1Dull;
}

// Accepted ranges of the numbers of a particle file. A number outside its range keeps the
// default (logged): converting one beyond a float or an int is undefined, and sizes or
// counts far past anything drawn would only cost memory and time.
struct Range {
    double low, high;
};
constexpr Range kCountRange{0, 10000};      // maxParticles, emissionRate
constexpr Range kDurationRange{-1, 1e6};    // seconds; -1 = endless
constexpr Range kLifeRange{-1e4, 1e4};      // seconds
constexpr Range kSizeRange{-1, 4096};       // points; -1 = keep the start size
constexpr Range kSizeVarRange{0, 4096};     // points
constexpr Range kMotionRange{-1e6, 1e6};    // speeds, angles, gravity, offsets
constexpr Range kColourRange{-1000, 1000};  // clamped to 0..1 per particle anyway

// Reads the particle file's numbers, naming the file and the key of each refused one.
class Reader {
  public:
    Reader(json_t* root, const std::string& file) : root_(root), file_(file) {}
    // Whether every number was taken as it stands (nothing refused, nothing logged).
    bool clean() const { return clean_; }

    void readFloat(const char* key, float& out, Range range) {
        json_t* v = json_object_get(root_, key);
        if (!v) return;
        double d;
        if (number(v, key, range, d)) out = static_cast<float>(d);
    }

    void readInt(const char* key, int& out, Range range) {
        json_t* v = json_object_get(root_, key);
        if (!v) return;
        double d;
        if (number(v, key, range, d)) out = static_cast<int>(d);
    }

    void readVec(const char* key, Vec2& out, Range range) {
        json_t* v = json_object_get(root_, key);
        if (!v) return;
        double x, y;
        if (!json_is_array(v) || json_array_size(v) != 2) {
            refuse(key, "is not [x, y]");
        } else if (number(json_array_get(v, 0), key, range, x) &&
                   number(json_array_get(v, 1), key, range, y)) {
            out = {static_cast<float>(x), static_cast<float>(y)};
        }
    }

    void readColor(const char* key, float (&out)[4]) {
        json_t* v = json_object_get(root_, key);
        if (!v) return;
        if (!json_is_array(v) || json_array_size(v) != 4) {
            refuse(key, "is not [r, g, b, a]");
            return;
        }
        double parts[4];
        for (size_t i = 0; i < 4; ++i) {
            if (!number(json_array_get(v, i), key, kColourRange, parts[i])) return;
        }
        for (size_t i = 0; i < 4; ++i) out[i] = static_cast<float>(parts[i]);
    }

  private:
    bool number(json_t* v, const char* key, Range range, double& out) {
        if (!json_is_number(v)) {
            refuse(key, "is not a number");
            return false;
        }
        double d = json_number_value(v);
        if (!(d >= range.low && d <= range.high)) {
            clean_ = false;
            log("particles: %s: \"%s\" %g is outside %g to %g; the default is kept", file_.c_str(),
                key, d, range.low, range.high);
            return false;
        }
        out = d;
        return true;
    }

    void refuse(const char* key, const char* what) {
        clean_ = false;
        log("particles: %s: \"%s\" %s; the default is kept", file_.c_str(), key, what);
    }

    json_t* root_;
    const std::string& file_;
    bool clean_ = true;
};

// `clean`: read without a line logged, so that keeping the result says all a read would.
bool loadConfig(const std::string& full, ParticleConfig& c, bool& clean) {
    clean = false;
    json_error_t err;
    json_t* root = json_load_file(full.c_str(), 0, &err);
    if (!root || !json_is_object(root)) {
        log("particles: %s: not a JSON object (line %d: %s)", full.c_str(), err.line, err.text);
        if (root) json_decref(root);
        return false;
    }
    bool textureClean = true;
    if (json_t* t = json_object_get(root, "texture"); json_is_string(t)) {
        c.texturePath = json_string_value(t);
    } else if (t) {
        log("particles: %s: \"texture\" is not a string; no texture", full.c_str());
        textureClean = false;
    }
    Reader r(root, full);
    r.readInt("maxParticles", c.maxParticles, kCountRange);
    r.readFloat("duration", c.duration, kDurationRange);
    r.readFloat("emissionRate", c.emissionRate, kCountRange);
    r.readFloat("life", c.life, kLifeRange);
    r.readFloat("lifeVar", c.lifeVar, kLifeRange);
    r.readFloat("speed", c.speed, kMotionRange);
    r.readFloat("speedVar", c.speedVar, kMotionRange);
    r.readFloat("angle", c.angle, kMotionRange);
    r.readFloat("angleVar", c.angleVar, kMotionRange);
    r.readVec("gravity", c.gravity, kMotionRange);
    r.readFloat("startSize", c.startSize, kSizeRange);
    r.readFloat("startSizeVar", c.startSizeVar, kSizeVarRange);
    r.readFloat("endSize", c.endSize, kSizeRange);
    r.readFloat("endSizeVar", c.endSizeVar, kSizeVarRange);
    r.readColor("startColor", c.startColor);
    r.readColor("startColorVar", c.startColorVar);
    r.readColor("endColor", c.endColor);
    r.readColor("endColorVar", c.endColorVar);
    r.readVec("sourcePosVar", c.sourcePosVar, kMotionRange);
    json_decref(root);
    clean = textureClean && r.clean();
    return true;
}

// Files read cleanly, by resolved path: a scene makes the same few systems at every
// set-up, and reading one costs more than the rest of its making. A file with anything
// to report is read again every time, so every creation reports it as before; one
// changed on disk (another stamp) is read again. Bounded: emptied when full.
constexpr size_t kMostFilesKept = 64;
struct ReadFile {
    FileStamp stamp;
    ParticleConfig config;
};
std::map<std::string, ReadFile>& readFiles() {
    static std::map<std::string, ReadFile> files;
    return files;
}

bool configOf(const std::string& full, ParticleConfig& c) {
    const std::optional<FileStamp> stamp = fileStampOf(full);
    auto& files = readFiles();
    if (auto it = files.find(full); stamp && it != files.end() && it->second.stamp == *stamp) {
        c = it->second.config;
        return true;
    }
    bool clean = false;
    if (!loadConfig(full, c, clean)) return false;
    if (clean && stamp) {
        if (files.size() >= kMostFilesKept) files.clear();
        files[full] = ReadFile{*stamp, c};
    }
    return true;
}

}  // namespace

uint64_t ParticleRandom::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

float ParticleRandom::signedUnit() {
    // 24 random bits: exact in a float.
    return static_cast<float>(next() >> 40) / static_cast<float>(1 << 23) - 1.0f;
}

ParticleSystem::ParticleSystem() : random_(nextSeed()) {
    setAnchorPoint({0.5f, 0.5f});
}

void ParticleSystem::restartSeeds() {
    seedCounter() = 0;
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& particleFile) {
    auto system = std::make_shared<ParticleSystem>();
    auto full = assetPaths().resolve(particleFile);
    ParticleConfig config;
    if (full && configOf(*full, config)) {
        system->setConfig(config);
        system->loaded_ = true;
        system->resetSystem();
    }
    system->startSchedule();
    return system;
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto system = std::make_shared<ParticleSystem>();
    system->setConfig(config);
    system->loaded_ = true;
    system->resetSystem();
    system->startSchedule();
    return system;
}

void ParticleSystem::setConfig(const ParticleConfig& config) {
    config_ = config;
    texture_ = config_.texturePath.empty() ? nullptr : textureCache().load(config_.texturePath);
}

void ParticleSystem::startSchedule() {
    // Dropped and made anew: after a cleanup (or a director reset) the old entry no
    // longer runs.
    unschedule(kScheduleKey);
    schedule(kScheduleKey, 0, [this](double dt) { update(static_cast<float>(dt)); });
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    startSchedule();
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCarry_ = 0;
    active_ = loaded_;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCarry_ = 0;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p;
    p.life = c.life + c.lifeVar * random_.signedUnit();
    p.age = 0;
    p.pos = {c.sourcePosVar.x * random_.signedUnit(), c.sourcePosVar.y * random_.signedUnit()};
    float speed = c.speed + c.speedVar * random_.signedUnit();
    float angle = (c.angle + c.angleVar * random_.signedUnit()) * std::numbers::pi_v<float> / 180;
    p.vel = {static_cast<float>(stableCos(angle)) * speed,
             static_cast<float>(stableSin(angle)) * speed};
    float start = std::max(0.0f, c.startSize + c.startSizeVar * random_.signedUnit());
    float end =
        c.endSize == -1 ? start : std::max(0.0f, c.endSize + c.endSizeVar * random_.signedUnit());
    float sc[4], ec[4];
    for (int i = 0; i < 4; ++i) {
        sc[i] = std::clamp(c.startColor[i] + c.startColorVar[i] * random_.signedUnit(), 0.0f, 1.0f);
    }
    for (int i = 0; i < 4; ++i) {
        ec[i] = std::clamp(c.endColor[i] + c.endColorVar[i] * random_.signedUnit(), 0.0f, 1.0f);
    }
    if (p.life <= 0) return;  // drawn all the same, so the sequence does not shift
    p.size = start;
    p.sizeDelta = (end - start) / p.life;
    for (int i = 0; i < 4; ++i) {
        p.color[i] = sc[i];
        p.colorDelta[i] = (ec[i] - sc[i]) / p.life;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Age and move the live ones; the dead leave (order is not kept).
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age + kLifeEpsilon >= p.life) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.vel = p.vel + config_.gravity * dt;
        p.pos = p.pos + p.vel * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        for (int k = 0; k < 4; ++k)
            p.color[k] = std::clamp(p.color[k] + p.colorDelta[k] * dt, 0.0f, 1.0f);
        ++i;
    }
    if (active_) {
        emitCarry_ += config_.emissionRate * dt;
        auto due = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(due);
        for (int k = 0; k < due && static_cast<int>(particles_.size()) < config_.maxParticles;
             ++k) {
            emitOne();
        }
        elapsed_ += dt;
        if (config_.duration >= 0 && elapsed_ + kLifeEpsilon >= config_.duration) stopSystem();
    }
    if (autoRemove_ && !active_ && particles_.empty() && parent()) removeFromParent(true);
}

void ParticleSystem::draw(Renderer& renderer, const Affine& world, float alpha, Color3 tint) const {
    if (!texture_ || particles_.empty()) return;
    const Texture& tex = *texture_;
    const Rect src(0, 0, tex.size().width, tex.size().height);
    for (const Particle& p : particles_) {
        if (p.size <= 0 || p.color[3] <= 0) continue;
        float half = p.size / 2;
        Color3 c{static_cast<uint8_t>(std::lround(p.color[0] * tint.r)),
                 static_cast<uint8_t>(std::lround(p.color[1] * tint.g)),
                 static_cast<uint8_t>(std::lround(p.color[2] * tint.b))};
        renderer.drawQuad(tex, src, world, Rect(p.pos.x - half, p.pos.y - half, p.size, p.size),
                          alpha * p.color[3], c);
    }
}

}  // namespace eng
