// Running states of actions. Only action implementations and the node's action
// list see these; game code holds `Action` values.
#pragma once

#include <memory>

#include "engine/action/action.h"

namespace eng {

inline constexpr double kTimeEpsilon = 1e-6;

class ActionState {
  public:
    virtual ~ActionState() = default;
    // Captures the node's starting values; called in the update where the
    // action begins, right before its first step.
    virtual void start(Node& target) = 0;
    // Advances by dt seconds. Returns the unused part of dt (>= 0) when the
    // action finished in this step, or a negative number while it runs on.
    virtual double step(Node& target, double dt) = 0;
};

// A finite action also answers to a progress t in [0, 1] (easings may overshoot).
class FiniteState : public ActionState {
  public:
    explicit FiniteState(double duration) : duration_(duration) {}
    double duration() const { return duration_; }
    void start(Node& target) override {
        elapsed_ = 0;
        begin(target);
    }
    double step(Node& target, double dt) override;
    // Sets the node to progress t.
    virtual void apply(Node& target, double t) = 0;

  protected:
    virtual void begin(Node& target) = 0;

  private:
    double duration_;
    double elapsed_ = 0;
};

}  // namespace eng
