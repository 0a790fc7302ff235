// The story: "going.csb" plays once with a voice line, then particles burst and
// the Next button wiggles to invite the player on. Next opens the activity
// selection, Home returns to the main menu; touches only draw the sparkle trail.
#pragma once

#include <memory>

#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class Timeline;
}

class GamePlaySceneStory : public loadAd {
  public:
    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneStory> create();
    bool init() override;
    // Starts the story.
    void onEnterTransitionDidFinish() override;

    // The Home/Next handler of the frame.
    void buttonHandler(eng::MenuItem* sender);

    // For inspection (tests, tools).
    eng::MenuItem* homeButton() const { return frame_.buttons.home; }
    eng::MenuItem* nextButton() const { return frame_.buttons.next; }
    eng::Timeline* rootTimeline() const { return rootTimeline_.get(); }

  private:
    void loadContent();

    ActivityFrame frame_;
    eng::Node* root_ = nullptr;
    eng::Node* boy_ = nullptr;
    eng::Node* girl_ = nullptr;
    std::shared_ptr<eng::Timeline> rootTimeline_;
    std::shared_ptr<eng::Timeline> boyTimeline_;
    std::shared_ptr<eng::Timeline> girlTimeline_;
};
