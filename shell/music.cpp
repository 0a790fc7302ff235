// Music: effects and background music through eng::audio(), honouring the two mute
// settings, and the music toggle's button and switch.
#include "shell/music.h"

#include "engine/action/action.h"
#include "engine/audio/audio.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"

namespace {

// Forwards sound requests to the engine after checking the mute setting that applies, and runs the
// music toggle. Mute settings are read on each call, so a change counts from the next one.
// Stopping effects is not gated, so sounds already playing can be ended while muted.
bool musicMuted() {
    return eng::settings().getBool("isMuteOnOff", false);
}
bool effectsMuted() {
    return eng::settings().getBool("isSoundMute", false);
}

const char* soundImage(bool soundOn) {
    return soundOn ? Music::kSoundOnImage : Music::kSoundOffImage;
}

}  // namespace

void Music::playbackGroundMusic(const std::string& path) {
    if (musicMuted()) return;
    eng::audio().playMusic(path, true);
}

// While muted, the toggle still flips and is saved, but the volume stays as it was.
void Music::setbackGroundMusicVolume(float volume) {
    if (musicMuted()) return;
    eng::audio().setMusicVolume(volume);
}

unsigned int Music::playEffect(const std::string& path, bool loop) {
    if (effectsMuted()) return 0;
    return static_cast<unsigned int>(eng::audio().playEffect(path, loop, 1.0f, 0.0f, 1.0f));
}

void Music::playEffectWithDelay(const std::string& path, double delay, eng::Node* layer) {
    if (!layer) {
        eng::log("Music: delayed effect \"%s\" has no layer to wait on; not played", path.c_str());
        return;
    }
    // The wait belongs to the layer, and the mute setting is checked when the effect is due, not
    // when it is requested.
    layer->runAction(
        eng::sequence({eng::delay(delay), eng::call([path] { playEffect(path, false); })}));
}

void Music::stopEffect(unsigned int id) {
    eng::audio().stopEffect(static_cast<int>(id));
}

void Music::stopAllEffect() {
    eng::audio().stopAllEffects();
}

std::shared_ptr<eng::MenuItem> Music::createSoundButton(eng::Vec2 position, bool soundOn,
                                                        eng::MenuItem::Callback onPress) {
    const char* image = soundImage(soundOn);
    // Each face gets a sprite of its own, though both show the same picture.
    auto item = eng::MenuItem::create(eng::Sprite::create(image), eng::Sprite::create(image),
                                      std::move(onPress));
    if (item) item->setPosition(position);
    return item;
}

void Music::flipSound(bool& soundOn, eng::MenuItem* soundButton) {
    // Flipped first, because the setting, the volume and the picture below all follow the new
    // value. From false it becomes true, "KSound" is stored as true and the volume goes to 1.0.
    // The reference changes the caller's own flag.
    soundOn = !soundOn;
    eng::settings().setBool("KSound", soundOn);
    setbackGroundMusicVolume(soundOn ? 1.0f : 0.0f);
    if (soundButton) {
        const char* image = soundImage(soundOn);
        soundButton->setNormalImage(eng::Sprite::create(image));
        soundButton->setSelectedImage(eng::Sprite::create(image));
    }
}
