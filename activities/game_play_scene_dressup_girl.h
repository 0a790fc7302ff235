// Girl dress-up, the seventh activity: the player dresses the girl from the item
// grid with a necklace, a bag, a dress, earrings and shoes, each one of twelve. Every
// pick is worn at once with a burst, a chime and a happy line; once each of the five
// categories has been worn the completion sequence runs. Home leads to the activity
// selection, Next to the Boy spa. Level 7.
#pragma once

#include <array>
#include <memory>

#include "components/eye_followers.h"
#include "components/item_grid.h"
#include "components/photo_capture.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class Sprite;
class Timeline;
struct Touch;
}  // namespace eng

class GamePlaySceneDressupGirl : public loadAd {
  public:
    // Categories, in the grid's order.
    enum Category { kNecklace, kBag, kDress, kEarrings, kShoes, kCategories };

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneDressupGirl> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);

    void gridFun() { grid_.gridFun(); }
    void gridFunOut() { grid_.gridFunOut(); }

    // State, for tests.
    eng::Node* sceneRoot() const { return root_; }
    const ItemGrid& grid() const { return grid_; }
    bool isWorn(int c) const { return grid_.isDone(c); }
    bool isCompleted() const { return frame_.completed; }
    bool isTouchEnabled() const { return touchGate; }
    eng::Sprite* target(int c) const { return targets_[c]; }
    eng::Node* dressCover() const { return dressCover_; }
    eng::Node* eyes() const { return eyes_.size() > 0 ? eyes_.eye(0) : nullptr; }
    eng::Vec2 eyesRest() const { return eyes_.size() > 0 ? eyes_.restOf(0) : eng::Vec2{}; }
    const ActivityFrame& frame() const { return frame_; }
    const PhotoCapture& photo() const { return photo_; }

  private:
    void buildContent();
    // A thumbnail of the current category was tapped.
    void pickItem(int n);

    ActivityFrame frame_;
    ItemGrid grid_;
    PhotoCapture photo_;
    EyeFollowers eyes_;

    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    std::array<eng::Sprite*, kCategories> targets_{};
    eng::Node* dressCover_ = nullptr;  // the girl's own clothes, which a dress replaces
};
