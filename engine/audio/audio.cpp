// Audio over SDL2_mixer: music, effects with ids on mixer channels, a chunk cache,
// and the request log. Every public call records and traces first, then sounds if it
// can, so the log is the same with or without a device.
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/platform/trace.h"

namespace eng {
namespace {
constexpr int kFrequency = 44100;   // Hz
constexpr int kChunkFrames = 1024;  // device buffer, frames: about 23 ms of latency
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;  // more simultaneous effects than this are dropped
constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;

int pitchKey(float pitch) {
    return static_cast<int>(std::lround(pitch * 100.0f));
}

float clampOr(float v, float lo, float hi, float fallback) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}
}  // namespace

struct Audio::Chunk {
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> resampled;  // owns the samples of a pitched copy
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);  // also halts channels still playing it
    }
};

struct Audio::MusicHandle {
    std::string path;  // resolved
    Mix_Music* music = nullptr;
    ~MusicHandle() {
        if (music) Mix_FreeMusic(music);
    }
};

Audio::Audio() = default;

Audio::~Audio() {
    shutdown();
}

bool Audio::init(bool wantDevice) {
    shutdown();
    if (!wantDevice) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            eng::log("audio: no audio driver (%s); sound is off, bookkeeping goes on",
                     SDL_GetError());
            return false;
        }
        ownsSdlAudio_ = true;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // WAV needs no decoder library
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        eng::log("audio: cannot open an audio device (%s); sound is off, bookkeeping goes on",
                 Mix_GetError());
        Mix_Quit();
        if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSdlAudio_ = false;
        return false;
    }
    device_ = true;
    int channels = Mix_AllocateChannels(kFirstChannels);
    channelIds_.assign(static_cast<size_t>(channels), 0);
    channelChunks_.assign(static_cast<size_t>(channels), nullptr);
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    return true;
}

void Audio::shutdown() {
    if (!device_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    channelChunks_.clear();
    channelIds_.clear();
    chunks_.clear();
    music_.reset();
    Mix_CloseAudio();
    Mix_Quit();
    if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSdlAudio_ = false;
    device_ = false;
    musicPlaying_ = false;
}

void Audio::record(AudioLogEntry entry) {
    // The log is for tests, which read a few dozen entries; in a long play it would grow
    // without end, so past the cap the oldest quarter goes.
    constexpr size_t kMostEntries = 10000;
    if (log_.size() >= kMostEntries) log_.erase(log_.begin(), log_.begin() + kMostEntries / 4);
    log_.push_back(std::move(entry));
}

// ---- music ----------------------------------------------------------------------

void Audio::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    music_.reset();
}

void Audio::playMusic(const std::string& path, bool loop) {
    record({"music", path, 0, loop, musicVolume_});
    trace("music", {{"path", path}, {"loop", loop}});
    musicPlaying_ = true;
    if (!device_) {
        (void)assetPaths().resolve(path);  // for its log line: a missing file reads alike
        return;
    }
    auto resolved = assetPaths().resolve(path);
    if (!resolved) {
        freeMusic();  // the new track replaces the old one even when it cannot sound
        return;
    }
    if (!music_ || music_->path != *resolved) {
        freeMusic();
        // By content first: placeholders are WAV data under ".mp3" names, and
        // Mix_LoadMUS would trust the extension. The name is the fallback.
        Mix_Music* m = nullptr;
        if (SDL_RWops* rw = SDL_RWFromFile(resolved->c_str(), "rb")) m = Mix_LoadMUS_RW(rw, 1);
        if (!m) m = Mix_LoadMUS(resolved->c_str());
        if (!m) {
            eng::log("audio: cannot load music \"%s\": %s", resolved->c_str(), Mix_GetError());
            return;
        }
        music_ = std::make_unique<MusicHandle>();
        music_->path = *resolved;
        music_->music = m;
    }
    if (Mix_PlayMusic(music_->music, loop ? -1 : 1) != 0) {
        eng::log("audio: cannot play music \"%s\": %s", resolved->c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

void Audio::stopMusic() {
    record({"stop_music", "", 0, false, 0});
    trace("stop_music");
    musicPlaying_ = false;
    if (device_) Mix_HaltMusic();
}

void Audio::setMusicVolume(float volume) {
    musicVolume_ = clampOr(volume, 0.0f, 1.0f, 0.0f);
    record({"music_volume", "", 0, false, musicVolume_});
    trace("music_volume", {{"value", musicVolume_}});
    if (device_) Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

// ---- effects --------------------------------------------------------------------

// The cached sound for a path at a pitch; null when it cannot sound.
Audio::ChunkPtr Audio::loadChunk(const std::string& path, float pitch) {
    auto resolved = assetPaths().resolve(path);
    if (!resolved) return nullptr;
    const int key = pitchKey(pitch);
    if (auto it = chunks_.find({*resolved, key}); it != chunks_.end()) return it->second;

    ChunkPtr result;
    if (key == 100) {
        if (Mix_Chunk* c = Mix_LoadWAV(resolved->c_str())) {
            result = std::make_shared<Chunk>();
            result->chunk = c;
        } else {
            eng::log("audio: cannot load effect \"%s\": %s", resolved->c_str(), Mix_GetError());
        }
    } else if (ChunkPtr base = loadChunk(path, 1.0f)) {
        // SDL_mixer has no pitch control: play a copy resampled by linear interpolation.
        int freq = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&freq, &format, &channels);
        if (format != AUDIO_S16SYS || channels < 1) {
            result = base;  // unexpected device format: unpitched rather than silent
        } else {
            const auto* src = reinterpret_cast<const Sint16*>(base->chunk->abuf);
            const size_t srcFrames = base->chunk->alen / (2u * static_cast<unsigned>(channels));
            const double step = key / 100.0;
            const auto dstFrames = static_cast<size_t>(static_cast<double>(srcFrames) / step);
            result = std::make_shared<Chunk>();
            result->resampled.resize(dstFrames * 2u * static_cast<unsigned>(channels));
            auto* dst = reinterpret_cast<Sint16*>(result->resampled.data());
            for (size_t i = 0; i < dstFrames; ++i) {
                double at = static_cast<double>(i) * step;
                auto i0 = static_cast<size_t>(at);
                size_t i1 = std::min(i0 + 1, srcFrames - 1);
                double t = at - static_cast<double>(i0);
                for (int c = 0; c < channels; ++c) {
                    double a = src[i0 * channels + c], b = src[i1 * channels + c];
                    dst[i * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * t));
                }
            }
            result->chunk = Mix_QuickLoad_RAW(result->resampled.data(),
                                              static_cast<Uint32>(result->resampled.size()));
            if (!result->chunk) result = base;
        }
    }
    chunks_[{*resolved, key}] = result;
    return result;
}

int Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    const int id = nextId_++;
    pitch = clampOr(pitch, kMinPitch, kMaxPitch, 1.0f);
    pan = clampOr(pan, -1.0f, 1.0f, 0.0f);
    gain = clampOr(gain, 0.0f, 1.0f, 1.0f);
    record({"effect", path, id, loop, gain});
    trace("effect", {{"path", path}, {"loop", loop}, {"id", id}});
    if (!device_) {
        (void)assetPaths().resolve(path);  // for its log line: a missing file reads alike
        return id;
    }
    ChunkPtr sound = loadChunk(path, pitch);
    if (!sound || !sound->chunk) return id;

    int channel = Mix_PlayChannel(-1, sound->chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(channelIds_.size()) < kMaxChannels) {
        // Every channel busy: grow and retry once.
        int channels =
            Mix_AllocateChannels(std::min(kMaxChannels, static_cast<int>(channelIds_.size()) * 2));
        channelIds_.resize(static_cast<size_t>(channels), 0);
        channelChunks_.resize(static_cast<size_t>(channels));
        channel = Mix_PlayChannel(-1, sound->chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(channelIds_.size())) {
        eng::log("audio: effect \"%s\" (id %d) not played: %s", path.c_str(), id, Mix_GetError());
        return id;
    }
    channelIds_[static_cast<size_t>(channel)] = id;
    channelChunks_[static_cast<size_t>(channel)] = sound;
    Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
    // Panning persists on a channel, so every play sets it (255/255 is "none").
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
    return id;
}

void Audio::stopEffect(int id) {
    record({"stop_effect", "", id, false, 0});
    trace("stop_effect", {{"id", id}});
    if (!device_ || id <= 0) return;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
        if (channelIds_[ch] != id) continue;
        if (Mix_Playing(static_cast<int>(ch))) Mix_HaltChannel(static_cast<int>(ch));
        channelIds_[ch] = 0;
        channelChunks_[ch].reset();
    }
}

void Audio::stopAllEffects() {
    record({"stop_all_effects", "", 0, false, 0});
    trace("stop_all_effects");
    if (!device_) return;
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
    for (auto& c : channelChunks_) c.reset();
}

bool Audio::isEffectPlaying(int id) const {
    if (!device_ || id <= 0) return false;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
        if (channelIds_[ch] == id) return Mix_Playing(static_cast<int>(ch)) != 0;
    }
    return false;
}

bool Audio::preloadEffect(const std::string& path) {
    if (!device_) return assetPaths().resolve(path).has_value();
    ChunkPtr sound = loadChunk(path, 1.0f);
    return sound && sound->chunk;
}

void Audio::dropCache() {
    if (device_) Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
    for (auto& c : channelChunks_) c.reset();
    chunks_.clear();
}

Audio& audio() {
    static Audio instance;
    return instance;
}

}  // namespace eng
