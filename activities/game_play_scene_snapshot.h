// The photo result, the last scene of the trip: the meal's capture over the whole
// window, the coin total's pop-up, and two pulsing buttons: save the picture to the
// gallery (once per visit) or go home to the main menu. No touches of its own; the
// back key belongs to the exit dialog.
#pragma once

#include <memory>
#include <string>

#include "components/photo_capture.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

class Coins;
namespace eng {
class Menu;
class MenuItem;
class Sprite;
}  // namespace eng

class GamePlaySceneSnapShot : public loadAd {
  public:
    // Shown -> saving (menu hidden) -> saved (menu shown, save button disabled).
    enum class SaveState { Shown, Saving, Saved };

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneSnapShot> create();
    bool init() override;

    void buttonCallback(eng::MenuItem* sender);
    // Completion of the save button's capture.
    void captureCallback(bool ok, const std::string& path);

    // For tests.
    Coins* coins() const { return coins_; }
    eng::Menu* menu() const { return menu_; }
    eng::MenuItem* homeButton() const { return home_; }
    eng::MenuItem* saveButton() const { return save_; }
    eng::Sprite* photo() const { return photo_; }
    SaveState saveState() const { return state_; }
    const ActivityFrame& frame() const { return frame_; }

  private:
    // Coins, menu, photo and score pop-up: the scene's own part of the frame set-up.
    void buildContent();

    ActivityFrame frame_;
    Coins* coins_ = nullptr;
    eng::Menu* menu_ = nullptr;
    eng::MenuItem* home_ = nullptr;
    eng::MenuItem* save_ = nullptr;
    eng::Sprite* photo_ = nullptr;
    SaveState state_ = SaveState::Shown;
};
