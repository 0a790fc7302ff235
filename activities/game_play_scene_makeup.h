// Makeup, the sixth activity: for each of four looks (eyelashes, lips, tattoo, eye
// make-up) the player opens a category of the item grid, picks one of twelve, and
// paints it on with the category's brush: every finger movement of the brush over
// the face fades the look in by one step. Four painted looks complete the activity.
// Home leads to the activity selection, Next to Girl dress-up. Level 6.
#pragma once

#include <array>
#include <memory>

#include "components/eye_followers.h"
#include "components/item_grid.h"
#include "components/photo_capture.h"
#include "components/tool_steps.h"
#include "engine/core/geometry.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class Sprite;
class Timeline;
struct Touch;
}  // namespace eng

class GamePlaySceneMakeup : public loadAd {
  public:
    static constexpr int kCategories = 4;  // eyelashes, lips, tattoo, eye make-up
    // The area a brush must touch to paint, in the layer's space.
    static constexpr eng::Rect kFaceRect{236, 258, 180, 221};
    // A look whose opacity rises above this is finished.
    static constexpr int kPaintedOpacity = 235;

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneMakeup> create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    void onTouchCancelled(const eng::Touch& touch) { onTouchEnded(touch); }
    void buttonCallback(eng::MenuItem* sender);

    // The grid's two operations, as every grid activity has them.
    void gridFun() { grid_.gridFun(); }
    void gridFunOut() { grid_.gridFunOut(); }

    // State, for tests.
    eng::Node* sceneRoot() const { return root_; }
    const ItemGrid& grid() const { return grid_; }
    eng::Node* brush(int i) const { return brushes_.node(i); }
    eng::Vec2 brushRest(int i) const { return brushes_.home(i); }
    bool isDragging(int i) const { return brushes_.isHeld(i); }
    int currentBrush() const { return currentBrush_; }
    int currentCategory() const { return grid_.currentCategory(); }
    bool isPainted(int i) const { return grid_.isDone(i); }
    bool isCompleted() const { return frame_.completed; }
    bool isTouchEnabled() const { return touchGate; }
    eng::Sprite* target(int i) const { return targets_[i]; }
    eng::Node* eyes() const { return eyes_.size() > 0 ? eyes_.eye(0) : nullptr; }
    eng::Vec2 eyesRest() const { return eyes_.size() > 0 ? eyes_.restOf(0) : eng::Vec2{}; }
    eng::Node* girlPart(int tag) const;
    const ActivityFrame& frame() const { return frame_; }
    const PhotoCapture& photo() const { return photo_; }

  private:
    void buildContent();
    // Every brush on screen stops and leaves to the right.
    void sendBrushesAway();
    void grabBrush(int i);
    // A thumbnail of the current category was tapped.
    void pickLook(int n);
    // The held brush rubbed the face once.
    void paintStep();
    void lookPainted();

    ActivityFrame frame_;
    ItemGrid grid_;
    PhotoCapture photo_;
    EyeFollowers eyes_;
    ToolSteps brushes_;  // btnBrush0 .. btnBrush3; Held = dragged by the finger

    eng::Node* root_ = nullptr;
    eng::Node* girl_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;
    std::array<eng::Sprite*, kCategories> targets_{};
    int currentBrush_ = 0;
    // Per category: its look was painted to the end at least once. The grid's current
    // category (the last category button or grabbed brush) is the one a finished look
    // marks.
};
