// The title screen: the couple, sun, tree, ship, balloons and title on an animated
// background; Play leads to the story, more-fun opens the publisher's store page.
// Starts the background music, allows the banner for the rest of the
// application's life, and carries the more-games panel that owns the back key.
#pragma once

#include <array>
#include <memory>

#include "engine/event/event_dispatcher.h"
#include "shell/load_ad.h"

namespace eng {
class Menu;
class MenuItem;
class ParticleSystem;
class Timeline;
}  // namespace eng

class MainMenu : public loadAd {
  public:
    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<MainMenu> create();
    bool init() override;
    // Starts "bg.mp3" when music is on.
    void onEnter() override;
    // Starts the idle animations, the title's motion and the Play button's slide.
    void onEnterTransitionDidFinish() override;

    // Callback of the Play and more-fun buttons.
    void buttonHandler(eng::MenuItem* sender);

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch);

    // For inspection (tests, tools).
    eng::MenuItem* playButton() const { return playButton_; }
    eng::MenuItem* moreFunButton() const { return moreFunButton_; }
    eng::Node* eye(int i) const { return eyes_[i]; }
    eng::Vec2 eyeRest(int i) const { return eyeRest_[i]; }
    eng::Timeline* titleTimeline() const { return titleTimeline_.get(); }
    eng::Timeline* coupleTimeline() const { return coupleTimeline_.get(); }

  private:
    void buildMenu();
    void loadContent();
    void resolveEyes();
    // Creates the more-games panel (added to the layer as the set-up's last step).
    void attachMoreGamesPanel();
    // The balloon cycle, forever on the layer: float, fly, reset.
    void startBalloonCycle();
    // The 10 s idle cycle of the couple and the sparkles.
    void startIdleCycle();
    void moveEyes(eng::Vec2 touchPoint);
    void restEyes();

    std::shared_ptr<eng::Node> moreGamesPanel_;  // until the set-up's last step
    eng::Node* root_ = nullptr;
    eng::Node* couple_ = nullptr;
    eng::Node* title_ = nullptr;
    eng::Node* ship_ = nullptr;
    std::shared_ptr<eng::Timeline> rootTimeline_;
    std::shared_ptr<eng::Timeline> coupleTimeline_;
    std::shared_ptr<eng::Timeline> titleTimeline_;
    std::shared_ptr<eng::Timeline> shipTimeline_;
    eng::ParticleSystem* sparkles_ = nullptr;
    std::array<eng::Node*, 3> eyes_{};
    std::array<eng::Vec2, 3> eyeRest_{};
    eng::MenuItem* playButton_ = nullptr;
    eng::MenuItem* moreFunButton_ = nullptr;
    eng::Menu* menu_ = nullptr;
};
