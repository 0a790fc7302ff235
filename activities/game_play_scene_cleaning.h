// Cleaning, the third activity: the couple's hotel room is made ready in a fixed
// order. The brush sweeps the dust away, the sponge wipes the dirt off (the girl
// comes in between), the stone holder is tapped open and its stones are spread
// (the boy comes in), and then the player picks a bed cover and a carpet from the
// item grid. Both picked, the completion sequence pays the coins. The camera shows
// up with the first pick. Home leads to the activity selection, Next to the face
// spa. Level 3.
#pragma once

#include <array>
#include <memory>

#include "components/item_grid.h"
#include "components/photo_capture.h"
#include "components/tool_steps.h"
#include "frame/activity_frame.h"
#include "shell/load_ad.h"

namespace eng {
class Timeline;
struct Touch;
}  // namespace eng

class GamePlaySceneCleaning : public loadAd {
  public:
    // The step counter's values, in play order (0 comes last: the decorating).
    enum Step : int { Decorating = 0, Brush = 2, Sponge = 3, StoneHolder = 4, Stones = 5 };
    // Tool indices. The two cleaning tools sit at the index of their step.
    enum ToolIndex : int {
        BedButton = 0,  // btn4, grid category 0
        CarpetButton,   // btn5, grid category 1
        BrushTool,      // btn0
        SpongeTool,     // btn1
        HolderTool,     // btn2
        SpreadTool,     // btn3, child of btn2
        kToolCount
    };
    static constexpr int kStones = 5;

    [[nodiscard]] static std::shared_ptr<eng::Scene> createScene();
    [[nodiscard]] static std::shared_ptr<GamePlaySceneCleaning> create();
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
    int step() const { return tools_.step(); }
    eng::Node* tool(int i) const { return tools_.node(i); }
    eng::Vec2 toolHome(int i) const { return tools_.home(i); }
    bool isDragging(int i) const { return tools_.isHeld(i); }
    eng::Node* stone(int i) const { return stones_[i]; }
    eng::Node* dirt() const { return fixed_[0]; }  // fixed0, wiped by the sponge
    eng::Node* dust() const { return fixed_[1]; }  // fixed1, swept by the brush
    bool isBedChosen() const { return grid_.isDone(0); }
    bool isCarpetChosen() const { return grid_.isDone(1); }
    bool isCompleted() const { return frame_.completed; }
    bool isTouchEnabled() const { return touchGate; }
    const ItemGrid& grid() const { return grid_; }
    const ActivityFrame& frame() const { return frame_; }
    const PhotoCapture& photo() const { return photo_; }

  private:
    void buildContent();
    // Rules 2 to 5 of touch began; each returns whether it decided, and the result.
    bool grabTool(eng::Vec2 p);
    bool openHolder(eng::Vec2 p);
    bool spreadStones(eng::Vec2 p);
    bool touchGrid(eng::Vec2 p);
    void picked(int category);
    // The held tool's step is done: it leaves, and the next step is prepared.
    void finishCleaningStep(int toolIndex);
    // Loads the room's timeline again and plays one of its animations on the root.
    std::shared_ptr<eng::Timeline> replayRoomAnimation(const char* animation);
    eng::Node* cleanedNode(int step) const;

    ActivityFrame frame_;
    ItemGrid grid_;
    PhotoCapture photo_;
    ToolSteps tools_;
    eng::Node* root_ = nullptr;
    std::shared_ptr<eng::Timeline> timeline_;      // the one run at set-up ("enter")
    std::shared_ptr<eng::Timeline> stepTimeline_;  // "halfDone" or "halfDone1"
    std::array<eng::Node*, 4> fixed_{};            // fixed0 .. fixed3
    std::array<eng::Node*, kStones> stones_{};
};
