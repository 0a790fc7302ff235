// The activity selection: the map of the trip ("selection.csb") with water, smoke
// and fish, on which ten buttons stand for the ten activities. The first touch on a
// button marks it with a burst and, 0.7 s later, opens that activity; from that touch
// on nothing else in the scene reacts. Home returns to the main menu.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/button_widget.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class ParticleSystem;
class Timeline;
}  // namespace eng

class GamePlaySceneSelection : public loadAd {
  public:
    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneSelection> create();
    bool init() override;

    // The scene class that button number `n` (1 to 10) opens; null outside the table.
    [[nodiscard]] static const char* activityForButton(int n);

    // The Home/Next handler of the frame.
    void buttonHandler(eng::MenuItem* sender);
    // Every touch event of activity button `n`, whatever its phase.
    void onActivityButton(int n, eng::ButtonWidget* button);

    // For inspection (tests, tools).
    eng::MenuItem* homeButton() const { return frame_.buttons.home; }
    eng::MenuItem* nextButton() const { return frame_.buttons.next; }
    eng::ButtonWidget* activityButton(int n) const;
    int selectedActivity() const { return selectedActivity_; }
    bool isSelectionOpen() const { return selectionOpen_; }
    eng::ParticleSystem* selectedMarker() const { return selectedMarker_; }

  private:
    void loadContent();
    void startAmbience();
    void bindActivityButtons();
    // `node` runs a new timeline of `file` playing `animation` looping, `delay` s from now.
    void startLoopLater(double delay, eng::Node* node, const char* file, const char* animation);

    ActivityFrame frame_;
    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> fullTimeline_;
    std::vector<std::shared_ptr<eng::Timeline>> loops_;  // water, smoke, objects, fish
    int selectedActivity_ = 0;
    bool selectionOpen_ = true;
    eng::ParticleSystem* selectedMarker_ = nullptr;
};
