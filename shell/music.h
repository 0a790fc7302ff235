// Music: the game's audio facade over eng::audio(), inherited by every scene through
// loadAd, and the pieces of the music toggle button that Animations puts in each scene.
//
// Settings: "isMuteOnOff" true -> the background-music operations do nothing;
// "isSoundMute" true -> effects are not played. "KSound" is the toggle's state.
//
// Music holds no state, so every operation is static: scenes call them unqualified
// (`playEffect("selection.mp3", false)`), Animations (not itself a Music) calls them as
// `Music::...`. The toggle's state lives in Animations (the sound-on flag and the sound
// button); the toggle helpers take it as arguments. Animations wires them like this (the
// scene keeps the returned item with setSoundButton, as its sound-button field):
//
//   std::shared_ptr<eng::MenuItem> Animations::getSoundButton(eng::Vec2 position) {
//       return Music::createSoundButton(
//           position, soundOn, [this](eng::MenuItem* s) { soundButtonCallback(s); });
//   }
//   void Animations::soundButtonCallback(eng::MenuItem* sender) {
//       if (sender && sender == soundButton) toggleSound();
//   }
//   void Animations::toggleSound() { Music::flipSound(soundOn, soundButton); }
//
// (The helpers carry other names than Animations' operations on purpose: loadAd derives
// from both, and one name in two bases would make every scene's call ambiguous.)
#pragma once

#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/menu.h"

namespace eng {
class Node;
}

class Music {
  public:
    // The toggle's two pictures.
    static constexpr const char* kSoundOnImage = "btn-sounfOn.png";
    static constexpr const char* kSoundOffImage = "btn-soundOff.png";

    // Background music, looping; nothing when "isMuteOnOff" is true.
    static void playbackGroundMusic(const std::string& path);
    // 0.0 .. 1.0; nothing when "isMuteOnOff" is true.
    static void setbackGroundMusicVolume(float volume);
    // Pitch 1.0, pan 0.0, gain 1.0; the engine's effect id, or 0 when "isSoundMute" is
    // true (then nothing plays).
    static unsigned int playEffect(const std::string& path, bool loop);
    // `layer` waits `delay` seconds, then plays the effect once. The wait is an action of
    // `layer`: it dies with the layer, so a replaced scene never plays it. The path is
    // copied, so any string will do.
    static void playEffectWithDelay(const std::string& path, double delay, eng::Node* layer);
    static void stopEffect(unsigned int id);
    static void stopAllEffect();

    // The toggle button at `position`: both faces "btn-sounfOn.png" when `soundOn`, else
    // "btn-soundOff.png"; `onPress` is its callback (Animations' sound button callback).
    [[nodiscard]] static std::shared_ptr<eng::MenuItem> createSoundButton(
        eng::Vec2 position, bool soundOn, eng::MenuItem::Callback onPress);
    // The toggle itself: flips `soundOn`, writes "KSound", sets the music volume to 0.0 or
    // 1.0 (never starts or stops the music) and gives `soundButton` (if any) fresh faces
    // of the new state's picture.
    static void flipSound(bool& soundOn, eng::MenuItem* soundButton);
};
