// The coin basket every activity lays over its scene: the launch's coin total
// (settings "totalCoins") printed on the basket's bar, a coin that flies into the
// basket whenever coins are paid, and one pop-up panel that announces either a
// finished level (two digit places) or the coin total (three digit places).
//
// Digits are shown by fading in one of ten ready-made sprites per place (one per
// digit value, frames "c0.png".."c9.png" of the digit sheet); the other nine of
// that place stay transparent.
//
// What the three coin places show (the places cannot hold more):
//   total 100..999  -> three digits in places 1, 2, 3
//   total  10..99   -> two digits in places 1 and 2, both 30 points right
//   total   0..9    -> the one digit in the middle place 2, unshifted
//   total >= 1000   -> 999 (the bar's label still prints the true total)
// The level places show levels 0..99; a level above 99 shows as 99.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "shell/music.h"

namespace eng {
class Label;
class ParticleSystem;
class Sprite;
}  // namespace eng

class Coins : public eng::Layer, public Music {
  public:
    static constexpr int kLevelPlaces = 2;
    static constexpr int kCoinPlaces = 3;

    // Null when set-up fails; otherwise the caller adds it to its scene.
    [[nodiscard]] static std::shared_ptr<Coins> createCoins();
    // The pictures its set-up takes, for decoding ahead.
    static std::vector<std::string> pictures();
    Coins() = default;
    // Empties the sprite-frame cache and the texture cache.
    ~Coins() override;
    bool init() override;

    // Writes "currentLevel".
    void setLevel(int level);
    // Layer coordinates. Packing: (434, 900); off screen: (-654, 880).
    void setBucketPosition(eng::Vec2 p);
    // Pays n coins: the total changes at once, then a coin flies into the basket (1.9 s).
    void updateCoins(int n);

    // The level pop-up, at once (both names do the same).
    void levelCompleted();
    void showLevel() { levelCompleted(); }
    // The score pop-up, at once.
    void showScore();
    // The same after `delay` seconds (an action of this layer).
    void levelCompleted(float delay);
    void showLevel(float delay) { levelCompleted(delay); }
    void showScore(float delay);

    int getTotalCoins() const { return totalCoins_; }
    int getSceneCoins() const { return sceneCoins_; }
    // Clamps to 0; stores "totalCoins" and prints it on the bar.
    void setTotalCoins(int v);
    void setSceneCoins(int v);
    int getCurrentLevel() const { return currentLevel_; }

    // The pieces, for the scenes that place them and for tests.
    eng::Label* totalLabel() const { return totalLabel_; }
    eng::Sprite* popup() const { return popup_; }
    eng::Sprite* basket() const { return basket_; }
    eng::Sprite* bar() const { return bar_; }
    eng::Sprite* levelCaption() const { return levelCaption_; }
    eng::Sprite* completeCaption() const { return completeCaption_; }
    eng::Sprite* congratsCaption() const { return congratsCaption_; }
    eng::Sprite* youEarnCaption() const { return youEarnCaption_; }
    // place: 0-based; digit 0..9.
    eng::Sprite* levelDigit(int place, int digit) const { return levelDigits_[place][digit]; }
    eng::Sprite* coinDigit(int place, int digit) const { return coinDigits_[place][digit]; }
    eng::Vec2 levelPlace(int place) const { return levelPlaces_[place]; }
    eng::Vec2 coinPlace(int place) const { return coinPlaces_[place]; }
    eng::ParticleSystem* completionParticles() const { return particles_; }

  private:
    using DigitRow = std::array<eng::Sprite*, 10>;

    eng::Sprite* addImage(eng::Node* parent, const std::string& path, eng::Vec2 pos, int z);

    // In declaration order of the layer's state.
    eng::Size visibleSize_;
    int totalCoins_ = 0;
    int sceneCoins_ = 0;
    int currentLevel_ = 0;
    eng::Label* totalLabel_ = nullptr;
    eng::Sprite* popup_ = nullptr;
    eng::Sprite* basket_ = nullptr;
    eng::Sprite* bar_ = nullptr;
    eng::Sprite* completeCaption_ = nullptr;
    eng::Sprite* congratsCaption_ = nullptr;
    eng::Sprite* levelCaption_ = nullptr;
    eng::Sprite* youEarnCaption_ = nullptr;
    std::array<DigitRow, kLevelPlaces> levelDigits_{};
    std::array<DigitRow, kCoinPlaces> coinDigits_{};
    std::array<eng::Vec2, kLevelPlaces> levelPlaces_{};
    std::array<eng::Vec2, kCoinPlaces> coinPlaces_{};
    std::string assetPrefix_;
    std::string soundPrefix_;
    eng::ParticleSystem* particles_ = nullptr;
    float popupHold_ = 0;   // seconds a pop-up stays fully shown
    float coinFlight_ = 0;  // seconds of the coin's move, also its easing period
};
