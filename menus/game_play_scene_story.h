// The story: "going.csb" plays once with a voice line, then particles burst and
// the Next button wiggles to invite the player on. Next opens the activity
// selection, Home returns to the main menu; touches draw a sparkle trail.
#pragma once

#include <memory>

#include "engine/event/event_dispatcher.h"
#include "shell/load_ad.h"
#include "shell/scene_frame.h"

namespace eng {
class Timeline;
}

class GamePlaySceneStory : public loadAd {
  public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<GamePlaySceneStory> create();
    bool init() override;
    // Starts the story.
    void onEnterTransitionDidFinish() override;

    // The Home/Next handler of the frame.
    void buttonHandler(eng::MenuItem* sender);

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch);

    // For inspection (tests, tools).
    eng::MenuItem* homeButton() const { return buttons_.home; }
    eng::MenuItem* nextButton() const { return buttons_.next; }
    eng::Timeline* rootTimeline() const { return rootTimeline_.get(); }

  private:
    void loadContent();
    // The scene's exit dialog, which owns the back key.
    void attachExitDialog();

    FrameButtons buttons_;
    eng::Node* root_ = nullptr;
    eng::Node* boy_ = nullptr;
    eng::Node* girl_ = nullptr;
    std::shared_ptr<eng::Timeline> rootTimeline_;
    std::shared_ptr<eng::Timeline> boyTimeline_;
    std::shared_ptr<eng::Timeline> girlTimeline_;
};
