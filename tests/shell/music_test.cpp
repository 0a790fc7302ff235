// Music: the mute settings, the delayed effect that dies with its layer, and the music
// toggle wired as Animations wires it.
#include "shell/music.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "tests/support/engine_fixture.h"

namespace {

// The toggle's owner, as Animations holds it: the sound-on flag and the sound button.
struct ToggleOwner {
    // Read once at construction, so "KSound" has to be stored before the owner is created.
    bool soundOn = eng::settings().getBool("KSound", false);
    std::shared_ptr<eng::MenuItem> soundButton;

    // The callback captures this owner, so the owner must stay in place for as long as the button
    // can be pressed.
    std::shared_ptr<eng::MenuItem> getSoundButton(eng::Vec2 position) {
        soundButton = Music::createSoundButton(
            position, soundOn, [this](eng::MenuItem* s) { soundButtonCallback(s); });
        return soundButton;
    }
    void soundButtonCallback(eng::MenuItem* sender) {
        if (sender == soundButton.get()) toggleSound();
    }
    // The flag is changed in place, and the button is passed along so that its faces can follow
    // the new state.
    void toggleSound() { Music::flipSound(soundOn, soundButton.get()); }
};

class MusicTest : public test::EngineTest {
  protected:
    // Puts every setting that affects sound into a known state: music on, nothing muted, full
    // volume. The log is cleared last so that the counts start after the set-up.
    void SetUp() override {
        EngineTest::SetUp();
        eng::setLogToStderr(false);
        eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
        eng::assetPaths().clearSearchPaths();
        eng::assetPaths().addSearchPath("sounds");
        eng::settings().setBool("KSound", true);
        eng::settings().setBool("isMuteOnOff", false);
        eng::settings().setBool("isSoundMute", false);
        eng::audio().setMusicVolume(1.0f);
        eng::audio().clearLog();
    }
    // Music, log and search paths are reached through engine-wide accessors, so they are put back
    // for the next test.
    void TearDown() override {
        eng::audio().stopMusic();
        eng::audio().clearLog();
        eng::assetPaths().clearSearchPaths();
        eng::setLogToStderr(true);
        EngineTest::TearDown();
    }

    // Counts log entries of one kind. An empty path matches every path, so count("effect") covers
    // all effects while count("effect", "selection.mp3") covers one file.
    static int count(const std::string& kind, const std::string& path = {}) {
        int n = 0;
        for (const auto& e : eng::audio().log())
            n += e.kind == kind && (path.empty() || e.path == path);
        return n;
    }
    // Gives only the file name, so the tests don't depend on the asset folder. Without a slash,
    // find_last_of returns npos, npos + 1 wraps to 0, and the whole path is returned.
    static std::string faceImage(eng::Node* face) {
        auto* sprite = dynamic_cast<eng::Sprite*>(face);
        if (!sprite || !sprite->texture()) return "<none>";
        const std::string& p = sprite->texture()->path();
        return p.substr(p.find_last_of('/') + 1);
    }
};

TEST_F(MusicTest, TogglePressedTwiceReturnsToOn) {
    ToggleOwner owner;
    auto button = owner.getSoundButton({160, 880});
    ASSERT_TRUE(button);
    EXPECT_EQ(button->position().x, 160);
    EXPECT_EQ(faceImage(button->normalImage()), "btn-sounfOn.png");
    EXPECT_EQ(faceImage(button->selectedImage()), "btn-sounfOn.png");
    // Music has to be running first, so that the checks after the presses can tell a volume change
    // from a restart or a stop.
    eng::audio().playMusic("bg.mp3");

    // The expected state after each press: the first goes from on to off with volume 0, the second
    // back to on with volume 1.
    struct Step {
        bool soundOn;
        float volume;
        const char* image;
    } steps[] = {{false, 0.0f, "btn-soundOff.png"}, {true, 1.0f, "btn-sounfOn.png"}};
    for (const auto& s : steps) {
        eng::Node* oldFace = button->normalImage();
        button->activate();  // a press
        EXPECT_EQ(owner.soundOn, s.soundOn);
        // The fallback is the opposite of the expected value, so a setting that was never written
        // fails the check.
        EXPECT_EQ(eng::settings().getBool("KSound", !s.soundOn), s.soundOn);
        EXPECT_EQ(eng::audio().musicVolume(), s.volume);
        EXPECT_EQ(faceImage(button->normalImage()), s.image);
        EXPECT_EQ(faceImage(button->selectedImage()), s.image);
        EXPECT_NE(button->normalImage(), oldFace) << "a fresh sprite";
        // Both faces show the same picture but must be separate nodes.
        EXPECT_NE(button->normalImage(), button->selectedImage());
    }
    // The toggle only ever sets the volume: the music was neither restarted nor stopped.
    EXPECT_EQ(count("music"), 1);
    EXPECT_EQ(count("stop_music"), 0);
    EXPECT_TRUE(eng::audio().isMusicPlaying());

    // A press on another item through the same callback does nothing.
    owner.soundButtonCallback(nullptr);
    EXPECT_TRUE(owner.soundOn);
}

// Goes through all four combinations of the two mutes. "isMuteOnOff" governs music and its volume,
// "isSoundMute" governs effects, and neither may affect the other.
TEST_F(MusicTest, MuteSettingsSilenceTheirOwnKindOnly) {
    struct Case {
        bool musicMuted;    // "isMuteOnOff"
        bool effectsMuted;  // "isSoundMute"
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        eng::settings().setBool("isMuteOnOff", c.musicMuted);
        eng::settings().setBool("isSoundMute", c.effectsMuted);
        // Cleared for each row, so the counts are 0 or 1 for that row alone.
        eng::audio().clearLog();
        Music::playbackGroundMusic("bg.mp3");
        Music::setbackGroundMusicVolume(0.5f);
        unsigned int id = Music::playEffect("selection.mp3", false);
        SCOPED_TRACE(testing::Message()
                     << "music muted " << c.musicMuted << ", effects muted " << c.effectsMuted);
        EXPECT_EQ(count("music", "bg.mp3"), c.musicMuted ? 0 : 1);
        EXPECT_EQ(count("music_volume"), c.musicMuted ? 0 : 1);
        EXPECT_EQ(count("effect", "selection.mp3"), c.effectsMuted ? 0 : 1);
        // The id tells the caller the outcome: 0 when effects are muted, nonzero when the effect
        // was started.
        EXPECT_EQ(id == 0, c.effectsMuted);
    }
}

TEST_F(MusicTest, EffectsPlayWithMusicSwitchedOff) {
    ToggleOwner owner;
    // One press turns "KSound" off. "isSoundMute" is still false from the set-up, and that is the
    // setting effects obey.
    owner.getSoundButton({0, 0})->activate();
    ASSERT_FALSE(owner.soundOn);
    unsigned int id = Music::playEffect("selection.mp3", true);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(count("effect", "selection.mp3"), 1);
    // The second argument of playEffect reaches the audio layer as the loop flag.
    EXPECT_TRUE(eng::audio().log().back().loop);
    Music::stopEffect(id);
    Music::stopAllEffect();
    EXPECT_EQ(count("stop_effect"), 1);
    EXPECT_EQ(count("stop_all_effects"), 1);
}

TEST_F(MusicTest, DelayedEffectPlaysOnceAfterItsDelay) {
    auto layer = eng::Layer::create();
    scene->addChild(layer);
    // The layer passed last carries the delay, so it must be in the running scene for its time to
    // advance.
    Music::playEffectWithDelay(std::string("airport/") + "s-start.mp3", 0.5, layer.get());
    frames(14);  // 0.467 s
    EXPECT_EQ(count("effect"), 0);
    frames(1);  // 0.5 s
    EXPECT_EQ(count("effect", "airport/s-start.mp3"), 1);
    // One more second, twice the delay, shows that the effect does not repeat.
    frames(30);
    EXPECT_EQ(count("effect"), 1);
}

TEST_F(MusicTest, DelayedEffectOnAReplacedLayerNeverPlays) {
    auto layer = eng::Layer::create();
    scene->addChild(layer);
    Music::playEffectWithDelay("selection.mp3", 0.5, layer.get());
    // Watches the layer without keeping it alive. After the reset below, the scene holds it.
    std::weak_ptr<eng::Layer> watch = layer;
    layer.reset();
    frames(5);
    eng::director().replaceScene(eng::Scene::create());
    // The fixture's own reference would keep the old scene and its layer alive after the
    // replacement, so it has to go too.
    scene.reset();
    frames(1);
    EXPECT_TRUE(watch.expired()) << "the old scene and its layer are released";
    // Two seconds, well past the 0.5 s delay, of which only five frames had run before the switch.
    frames(60);
    EXPECT_EQ(count("effect"), 0);
}

}  // namespace
