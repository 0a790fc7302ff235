// Audio: ids, log and trace without a device; missing files; the generated
// placeholder sounds on SDL's dummy driver.
#include "engine/audio/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/platform/trace.h"

namespace {

// Drives eng::Audio through its public calls and checks what it reports: the returned ids, its own
// log, the events sent to the trace sink and, when a device is open, SDL_mixer's state. The
// fixture points the asset paths at the generated sounds and collects every trace event into a
// list of these records, which the helpers then search. Asset paths, log output and the trace sink
// are global, so the fixture sets them before each test and puts them back or clears them
// afterwards. Each test makes its own Audio, so ids count from 1 again.
struct TraceRecord {
    std::string kind;
    std::vector<eng::TraceField> fields;
};

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before anything is changed, since TearDown has only these copies to restore the
        // shared paths from.
        savedRoot_ = eng::assetPaths().root();
        savedSearch_ = eng::assetPaths().searchPaths();
        eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
        eng::assetPaths().clearSearchPaths();
        eng::assetPaths().addSearchPath("sounds");
        eng::setLogToStderr(false);
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> f) {
            // The sink is handed a view and a span, which own nothing, so both are copied into the
            // record to be readable after the call has returned.
            traces_.push_back({std::string(kind), {f.begin(), f.end()}});
        });
    }
    void TearDown() override {
        // The sink captures `this`, so it must be gone before the fixture is destroyed; a later
        // event would otherwise write into a dead object.
        eng::setTraceSink({});
        eng::setLogToStderr(true);
        eng::assetPaths().setRoot(savedRoot_);
        eng::assetPaths().clearSearchPaths();
        for (const auto& p : savedSearch_) eng::assetPaths().addSearchPath(p);
    }

    // Log messages arrive through the same sink under the kind "log". They are left out here so
    // that a test can compare the exact order of audio events.
    std::vector<std::string> traceKinds() const {
        std::vector<std::string> kinds;
        for (const auto& t : traces_) {
            if (t.kind != "log") kinds.push_back(t.kind);
        }
        return kinds;
    }
    bool loggedAbout(const std::string& needle) const {
        for (const auto& t : traces_) {
            if (t.kind != "log") continue;
            for (const auto& f : t.fields) {
                // Fields hold different types. get_if passes over those that are not strings,
                // where std::get would throw.
                auto* s = std::get_if<std::string>(&f.value);
                if (s && s->find(needle) != std::string::npos) return true;
            }
        }
        return false;
    }

    std::vector<TraceRecord> traces_;

  private:
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
};

TEST_F(AudioTest, SilentBookkeepingKeepsIdsLogAndTrace) {
    eng::Audio audio;  // never initialised: no device
    EXPECT_EQ(audio.playEffect("selection.mp3"), 1);
    EXPECT_EQ(audio.playEffect("completion.mp3", true, 1.5f, -0.5f, 0.25f), 2);
    audio.stopEffect(1);
    audio.stopAllEffects();
    audio.playMusic("bg.mp3");
    // Without a device, music that was asked for counts as playing until it is stopped, while an
    // effect never does, as the check on id 3 shows.
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.setMusicVolume(0.5f);
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    // Stopping effects does not give their ids back: 1 and 2 stay used, so the next is 3.
    EXPECT_EQ(audio.playEffect("selection.mp3"), 3);
    EXPECT_FALSE(audio.isEffectPlaying(3));

    struct Expected {
        const char* kind;
        const char* path;
        int id;
        bool loop;
        double value;
    };
    const Expected expected[] = {
        {"effect", "selection.mp3", 1, false, 1.0},
        {"effect", "completion.mp3", 2, true, 0.25},
        {"stop_effect", "", 1, false, 0},
        {"stop_all_effects", "", 0, false, 0},
        {"music", "bg.mp3", 0, true, 1.0},
        {"music_volume", "", 0, false, 0.5},
        {"stop_music", "", 0, false, 0},
        {"effect", "selection.mp3", 3, false, 1.0},
    };
    // Has to be an ASSERT: the loop below indexes the log by the table's length and would read
    // past the end of a shorter log.
    ASSERT_EQ(audio.log().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& got = audio.log()[i];
        EXPECT_EQ(got.kind, expected[i].kind);
        EXPECT_EQ(got.path, expected[i].path);
        EXPECT_EQ(got.id, expected[i].id);
        EXPECT_EQ(got.loop, expected[i].loop);
        EXPECT_DOUBLE_EQ(got.value, expected[i].value);
    }
    EXPECT_EQ(traceKinds(),
              (std::vector<std::string>{"effect", "effect", "stop_effect", "stop_all_effects",
                                        "music", "music_volume", "stop_music", "effect"}));
    // The effect event names its path, loop flag and id.
    const auto& first = traces_.front();
    ASSERT_EQ(first.kind, "effect");
    // Stops the test before the positional reads below if a field was added or dropped. std::get
    // also throws on a type mismatch, so the id must be stored as a long long.
    ASSERT_EQ(first.fields.size(), 3u);
    EXPECT_EQ(std::get<std::string>(first.fields[0].value), "selection.mp3");
    EXPECT_EQ(std::get<bool>(first.fields[1].value), false);
    EXPECT_EQ(std::get<long long>(first.fields[2].value), 1);

    audio.clearLog();
    EXPECT_TRUE(audio.log().empty());
    EXPECT_EQ(audio.playEffect("selection.mp3"), 4);  // ids never restart
}

TEST_F(AudioTest, MusicVolumeIsClamped) {
    eng::Audio audio;
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f},
                                             {NAN, 0.0f},    {1.0f, 1.0f},  {0.0f, 0.0f}};
    for (auto [in, out] : cases) {
        audio.setMusicVolume(in);
        EXPECT_FLOAT_EQ(audio.musicVolume(), out) << "input " << in;
        // The log must hold the clamped value, not the input. The expected values are exact in
        // binary, so float and double compare equal.
        EXPECT_DOUBLE_EQ(audio.log().back().value, out);
    }
}

// The same missing-file behaviour with and without a device.
TEST_F(AudioTest, MissingFilesAreLoggedAndStillGiveIds) {
    // Set before init, because SDL picks its audio driver when the audio subsystem starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (bool wantDevice : {false, true}) {
        SCOPED_TRACE(wantDevice ? "device" : "silent");
        eng::Audio audio;
        audio.init(wantDevice);
        // Cleared after init, so that loggedAbout can only find messages from the calls of this
        // pass.
        traces_.clear();
        const std::string effect = wantDevice ? "no/such-effect-dev.wav" : "no/such-effect.wav";
        const std::string music = wantDevice ? "no/such-music-dev.ogg" : "no/such-music.ogg";
        EXPECT_FALSE(audio.preloadEffect(effect));
        // A missing file still uses up an id, so callers can hold and stop it like any other. Only
        // preloadEffect reports the failure through its result.
        EXPECT_EQ(audio.playEffect(effect, true), 1);
        EXPECT_EQ(audio.playEffect(effect, false, 2.0f), 2);
        EXPECT_FALSE(audio.isEffectPlaying(1));
        audio.stopEffect(1);
        audio.stopEffect(99);  // never given out
        audio.stopEffect(0);
        audio.playMusic(music);
        // True even with a device and no file to play: it tells what was asked for, not whether
        // anything sounds.
        EXPECT_TRUE(audio.isMusicPlaying());
        audio.stopMusic();
        EXPECT_TRUE(loggedAbout(effect));
        EXPECT_TRUE(loggedAbout(music));
        audio.shutdown();
    }
}

// A generated placeholder (WAV data under an .mp3 name) decodes and sounds on the
// dummy driver; ids map to their own channel only.
TEST_F(AudioTest, PlaceholderSoundsPlayOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Audio audio;
    // GTEST_SKIP returns from the test, so nothing below runs without an open device.
    if (!audio.init(true)) GTEST_SKIP() << "SDL's dummy audio driver did not open";

    EXPECT_TRUE(audio.preloadEffect("selection.mp3"));
    EXPECT_TRUE(audio.preloadEffect("sounds/completion.mp3"));  // through the root too

    // Looped, so the sound cannot run out by itself between the checks and be mistaken for a
    // stopped one.
    int a = audio.playEffect("selection.mp3", true);
    int b = audio.playEffect("completion.mp3", true, 2.0f, 0.5f, 0.5f);  // resampled copy
    EXPECT_TRUE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));
    audio.stopEffect(a);
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));

    // A new effect may reuse a's channel; stopping the old id must leave it alone.
    int c = audio.playEffect("selection.mp3", true);
    audio.stopEffect(a);
    EXPECT_TRUE(audio.isEffectPlaying(c));

    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(b));
    EXPECT_FALSE(audio.isEffectPlaying(c));

    audio.playMusic("bg.mp3");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio.setMusicVolume(0.5f);
    // -1 asks SDL_mixer for the current volume without changing it. Half of MIX_MAX_VOLUME, 128,
    // is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio.stopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    audio.shutdown();
    EXPECT_FALSE(audio.hasDevice());
}

}  // namespace
