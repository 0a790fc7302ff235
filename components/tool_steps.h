// The draggable tools of a step-by-step activity and its step counter: each tool's
// node and home (its position as loaded) and its state, and the standard moves the
// activities make with them (bob, glide home, park or slide off an edge, pick up,
// let go), written once over the toolkit of Animations.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "shell/animations.h"

class Animations;
namespace eng {
class Node;
}

// One enum instead of parallel flags.
enum class ToolState { Resting, Held, Flying, Placed };

struct Tool {
    eng::Node* node = nullptr;
    eng::Vec2 home;  // position as loaded
    ToolState state = ToolState::Resting;
};

class ToolSteps {
  public:
    static constexpr float kBobHeight = 10;  // points
    // Finds `prefix` + 0 .. count-1 under `root`; a missing one is logged and stood in
    // for by an empty node added to the root, so the step order still holds.
    void bind(Animations& layer, eng::Node* root, int count, const std::string& prefix = "btn");
    // Adds one more tool (a node found elsewhere); returns its index.
    int add(eng::Node* node);

    int count() const { return static_cast<int>(tools_.size()); }
    Tool& tool(int i) { return tools_.at(i); }
    const Tool& tool(int i) const { return tools_.at(i); }
    eng::Node* node(int i) const { return tools_.at(i).node; }
    eng::Vec2 home(int i) const { return tools_.at(i).home; }
    bool isHeld(int i) const { return tools_.at(i).state == ToolState::Held; }
    void setState(int i, ToolState s) { tools_.at(i).state = s; }

    // The step counter.
    int step() const { return step_; }
    void setStep(int s) { step_ = s; }
    int advance() { return ++step_; }

    // Whether tool i's bounding box contains p (parent space).
    bool hits(int i, eng::Vec2 p) const;

    // shakeNode(tool, 0, 10, t): an endless bob of 10 points, t seconds each way.
    void bob(int i, float t);
    // resetPosition to its home: stopFirst stops its actions first (glide home), else
    // the glide joins what runs (glide home without stopping).
    void glideHome(int i, bool stopFirst = true);
    // setPositionScreenLeft/Right at the y of its home, over t seconds; t = 0 parks it
    // just outside the screen.
    void slideOffLeft(int i, float t = 0);
    void slideOffRight(int i, float t = 0);
    // setPositionScreenButtom at the x of its home, over t seconds.
    void slideOffBottom(int i, float t);

    // Picks tool i up: onBtnTouchDrag (actions stop, the button sound), local z-order
    // `z`, Held.
    void pick(int i, int z);
    // Lets go of tool i: onBtnTouchEnded(home, what), Resting.
    void release(int i, ToolRelease what);

  private:
    Animations* layer_ = nullptr;
    std::vector<Tool> tools_;
    int step_ = 0;
};
