// Actions: small immutable values describing a change over time, made by free
// functions and run on a node (`node->runAction(eng::moveTo(0.5, p))`). Running an
// action makes a private state from the value, so one value can run on many nodes.
//
// Timing contract (fixed step): an action started during a frame begins at the next
// frame's update, which already advances it by one frame interval; an action of
// duration d ends on the first update at which its elapsed time reaches d. A
// sequence starts its next step in the update where the previous one ended, with
// the surplus time carried over; instant actions run in the update where they are
// reached. A spawn lasts as long as its longest member.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

class Node;
class SpriteFrame;
class ActionState;
class FiniteState;

// Shared description of an action; immutable once made.
class ActionDef {
  public:
    virtual ~ActionDef() = default;
    // Seconds; infinity for actions that never end.
    virtual double duration() const = 0;
    bool finite() const { return duration() != std::numeric_limits<double>::infinity(); }
    // For finite actions only.
    virtual std::unique_ptr<FiniteState> makeFinite() const = 0;
    virtual std::unique_ptr<ActionState> make() const;
};

class Action {
  public:
    Action() = default;
    explicit Action(std::shared_ptr<const ActionDef> def) : def_(std::move(def)) {}
    const ActionDef* def() const { return def_.get(); }
    const std::shared_ptr<const ActionDef>& shared() const { return def_; }
    double duration() const { return def_ ? def_->duration() : 0.0; }
    explicit operator bool() const { return static_cast<bool>(def_); }

  private:
    std::shared_ptr<const ActionDef> def_;
};

// Interval actions; t in seconds.
Action moveTo(double t, Vec2 position);
Action moveBy(double t, Vec2 delta);
// Cubic Bezier from the start through two control points to the end.
Action bezierTo(double t, Vec2 control1, Vec2 control2, Vec2 end);
Action bezierBy(double t, Vec2 control1, Vec2 control2, Vec2 end);
Action scaleTo(double t, float scale);
Action scaleTo(double t, float sx, float sy);
Action scaleBy(double t, float scale);
Action scaleBy(double t, float sx, float sy);
// Degrees, clockwise.
Action rotateTo(double t, float degrees);
Action rotateBy(double t, float degrees);
Action fadeIn(double t);
Action fadeOut(double t);
Action fadeTo(double t, uint8_t opacity);
Action tintTo(double t, Color3 color);
// Percent 0..100 of a progress bar.
Action progressTo(double t, float percent);
Action progressFromTo(double t, float fromPercent, float toPercent);
// Shows each frame for `delayPerFrame` seconds, on a sprite.
Action animate(std::vector<std::shared_ptr<SpriteFrame>> frames, double delayPerFrame,
               bool restoreOriginalFrame = false);
Action delay(double t);

// Instant actions.
Action call(std::function<void()> fn);
Action show();
Action hide();
Action place(Vec2 position);
Action removeSelf();

// Composition.
Action sequence(std::vector<Action> steps);
Action spawn(std::vector<Action> members);
Action repeat(Action inner, int times);
Action forever(Action inner);

// Easing wrappers (of finite actions; the result lasts as long as the inner one).
Action easeCubicIn(Action inner);
Action easeCubicOut(Action inner);
Action easeCubicInOut(Action inner);
Action easeBackOut(Action inner);
Action easeElasticInOut(Action inner, float period = 0.3f);
Action easeBounceInOut(Action inner);
// Any other easing: f maps progress 0..1 to eased progress (f(0) = 0, f(1) = 1).
Action ease(Action inner, std::function<float(float)> f);

}  // namespace eng
