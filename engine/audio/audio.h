// Audio: background music and short effects over SDL2_mixer, with a log of every
// request. Without an audio device (CI, headless) the same calls keep the same ids,
// state and log, and simply make no sound.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct AudioLogEntry {
    // "effect", "stop_effect", "stop_all_effects", "music", "stop_music", "music_volume"
    std::string kind;
    std::string path;   // as requested (effect, music)
    int id = 0;         // effect id (effect, stop_effect)
    bool loop = false;  // effect, music
    double value = 0;   // music_volume: the volume after clamping; effect: the gain;
                        // music: the music volume at that moment
};

class Audio {
  public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the audio device when wanted; without one (not wanted, no driver, or
    // SDL_AUDIODRIVER=dummy failing) everything runs silently. Returns hasDevice().
    // Calling it again first shuts the previous device down.
    bool init(bool wantDevice);
    // Stops all sound, frees every loaded sound and closes the device. The log, the
    // next id and the volume are kept.
    void shutdown();
    bool hasDevice() const { return device_; }

    // Background music: one track at a time; playing replaces (and restarts) it.
    void playMusic(const std::string& path, bool loop = true);
    void stopMusic();
    // 0.0 (silent) to 1.0 (full); values outside are clamped, NaN reads as 0.
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // The requested state: true from playMusic until stopMusic, with or without a
    // device, and even when the file could not be found.
    bool isMusicPlaying() const { return musicPlaying_; }

    // Plays an effect; returns its id (1, 2, 3... per process), also when the file is
    // missing or there is no device. pitch: playback speed factor (1 = as recorded);
    // pan: -1 (left) .. 0 (centre) .. 1 (right); gain: 0..1.
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    // Stops that effect if it still sounds; an unknown or finished id does nothing
    // (it never stops a later effect that reuses the channel).
    void stopEffect(int id);
    void stopAllEffects();
    // With a device: whether the effect is still sounding. Without: always false.
    [[nodiscard]] bool isEffectPlaying(int id) const;
    // Loads an effect into the cache ahead of time; true when it is usable (with a
    // device: decoded; without: the file exists).
    bool preloadEffect(const std::string& path);
    // Stops every effect and frees the cached sounds.
    void dropCache();

    // What was asked of the audio, oldest first: the latest 7500 to 10000 requests.
    const std::vector<AudioLogEntry>& log() const { return log_; }
    void clearLog() { log_.clear(); }

  private:
    struct Chunk;  // a decoded sound, possibly resampled for a pitch
    using ChunkPtr = std::shared_ptr<Chunk>;

    ChunkPtr loadChunk(const std::string& path, float pitch);
    void freeMusic();
    void record(AudioLogEntry entry);

    bool device_ = false;
    bool ownsSdlAudio_ = false;
    int nextId_ = 1;
    float musicVolume_ = 1.0f;
    bool musicPlaying_ = false;
    struct MusicHandle;
    std::unique_ptr<MusicHandle> music_;
    // Cache by resolved path and pitch (in hundredths); null marks a file that failed
    // to load, so it is reported once.
    std::map<std::pair<std::string, int>, ChunkPtr> chunks_;
    std::vector<int> channelIds_;          // effect id now on each mixer channel (0: none)
    std::vector<ChunkPtr> channelChunks_;  // keeps each channel's sound alive while it plays
    std::vector<AudioLogEntry> log_;
};

// The process's audio.
Audio& audio();

}  // namespace eng
