// Boy dress-up, the ninth activity: the boy stands before the tree, the ship and
// the sun, and the player dresses him from the item grid in jeans, a shirt, shoes
// and a tie. Each pick is put on at once with a burst, a chime, a voice line and the
// category's sound, and hides, shows or reorders some of the boy's own parts so the
// new piece sits right. One pick in each of the four categories runs the completion
// sequence. The camera shows up with the first pick. Home leads to the activity
// selection, Next to the meal. Level 9.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <span>

#include "components/eye_followers.h"
#include "components/item_grid.h"
#include "components/photo_capture.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class Timeline;
struct Touch;
}  // namespace eng

class GamePlaySceneDressupBoy : public loadAd {
  public:
    static constexpr int kCategories = 4;  // jeans, shirt, shoes, tie

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneDressupBoy> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);

    void gridFun() { grid_.gridFun(); }
    void gridFunOut() { grid_.gridFunOut(); }

    // The boy's node at the end of `chain`, which starts below boy -> 340 -> 552
    // (null when a link is missing).
    [[nodiscard]] eng::Node* boyPart(std::span<const int> chain) const;
    eng::Node* boyPart(std::initializer_list<int> chain) const {
        return boyPart(std::span<const int>(chain.begin(), chain.size()));
    }

    // State, for tests.
    eng::Node* sceneRoot() const { return root_; }
    eng::Node* boy() const { return boy_; }
    bool isWorn(int category) const { return grid_.isDone(category); }
    bool isCompleted() const { return frame_.completed; }
    bool isTouchEnabled() const { return touchGate; }
    const ItemGrid& grid() const { return grid_; }
    const EyeFollowers& eyes() const { return eyes_; }
    const ActivityFrame& frame() const { return frame_; }
    const PhotoCapture& photo() const { return photo_; }

  private:
    void buildContent();
    void picked(int category);
    // The category's sound and the node changes of its row, in row order.
    void dressFor(int category);

    ActivityFrame frame_;
    ItemGrid grid_;
    PhotoCapture photo_;
    EyeFollowers eyes_;
    eng::Node* root_ = nullptr;
    eng::Node* boy_ = nullptr;
    eng::Node* body_ = nullptr;  // boy -> 340 -> 552, where the reactions' chains start
    std::shared_ptr<eng::Timeline> timeline_;
};
