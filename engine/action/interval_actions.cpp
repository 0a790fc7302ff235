// Interval and instant actions that change one property of their node.
#include <algorithm>
#include <cmath>

#include "engine/action/action_state.h"
#include "engine/core/node.h"
#include "engine/core/progress_bar.h"

namespace eng {

// Turns elapsed seconds into progress for finite actions and supplies the states that write that
// progress to a node. The public functions store their parameters in an immutable description,
// from which each run makes its own state; begin then captures the node's starting values and
// apply sets the value for a given t. Moves add their offsets to what other actions do, while
// scale, rotation, fade and tint write values worked out from their own start. Instant actions are
// states of zero length that act once on reaching the end.
double FiniteState::step(Node& target, double dt) {
    // With no length there is nothing to divide by, so the action ends at once and hands back the
    // whole dt for the next step.
    if (duration_ <= kTimeEpsilon) {
        apply(target, 1.0);
        return dt;
    }
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) {
        apply(target, 1.0);
        // With 0.48 s of 0.5 gone, a dt of 0.05 leaves 0.03 s unused. The tolerance can end an
        // action just short of its duration, and without the max that negative remainder would
        // read as still running.
        return std::max(0.0, elapsed_ - duration_);
    }
    apply(target, elapsed_ / duration_);
    return -1;
}

// Enough for finite actions, whose progress-driven state also steps by time; descriptions that can
// be endless override it.
std::unique_ptr<ActionState> ActionDef::make() const {
    return makeFinite();
}

namespace {

// A finite action made from a state factory.
template <typename State, typename... Params>
class SimpleDef final : public ActionDef {
  public:
    // The parameters are kept by value and copied into every state, so one action can run on many
    // nodes without sharing anything that changes.
    SimpleDef(double duration, Params... params) : duration_(duration), params_(params...) {}
    double duration() const override { return duration_; }
    std::unique_ptr<FiniteState> makeFinite() const override {
        return std::apply(
            [this](const Params&... p) { return std::make_unique<State>(duration_, p...); },
            params_);
    }

  private:
    double duration_;
    std::tuple<Params...> params_;
};

template <typename State, typename... Params>
Action makeAction(double duration, Params... params) {
    // A negative duration becomes 0, so the action finishes in its first step.
    return Action(
        std::make_shared<SimpleDef<State, Params...>>(std::max(0.0, duration), params...));
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// Moves stack: each frame a move first takes over whatever other actions did to
// the position since its last frame, then adds its own offset. A move and a
// shake running together therefore add up.
class OffsetMove : public FiniteState {
  public:
    using FiniteState::FiniteState;

  protected:
    // Has to run in begin, before the first setOffset, which measures outside changes against
    // these values.
    void beginMove(Node& n) {
        baseX_ = prevX_ = n.exactX();
        baseY_ = prevY_ = n.exactY();
    }
    // With base 100 and offset 10 the move leaves the node at 110. If a shake then puts it at 113,
    // the next call raises the base to 103, and an offset of 20 gives 123. The exact coordinates
    // are written and compared so that the move sees only what others changed.
    void setOffset(Node& n, double ox, double oy) {
        baseX_ += n.exactX() - prevX_;
        baseY_ += n.exactY() - prevY_;
        prevX_ = baseX_ + ox;
        prevY_ = baseY_ + oy;
        n.setExactPosition(prevX_, prevY_);
    }
    double baseX_ = 0, baseY_ = 0, prevX_ = 0, prevY_ = 0;
};

class MoveState final : public OffsetMove {
  public:
    MoveState(double d, Vec2 target, bool relative)
        : OffsetMove(d), target_(target), relative_(relative) {}
    // An absolute target is turned into a distance from the start once, here. If another action
    // shifts the node meanwhile, the end point shifts by the same amount.
    void begin(Node& n) override {
        beginMove(n);
        dx_ = relative_ ? target_.x : target_.x - n.exactX();
        dy_ = relative_ ? target_.y : target_.y - n.exactY();
    }
    void apply(Node& n, double t) override { setOffset(n, dx_ * t, dy_ * t); }

  private:
    Vec2 target_;
    bool relative_;
    double dx_ = 0, dy_ = 0;
};

struct BezierPoints {
    Vec2 c1, c2, end;
};

class BezierState final : public OffsetMove {
  public:
    BezierState(double d, BezierPoints pts, bool relative)
        : OffsetMove(d), pts_(pts), relative_(relative) {}
    void begin(Node& n) override {
        beginMove(n);
        if (!relative_) {
            Vec2 start = n.position();
            pts_ = {pts_.c1 - start, pts_.c2 - start, pts_.end - start};
        }
    }
    void apply(Node& n, double t) override {
        // The first point is 0 because the curve is an offset from the start. At t = 0.5 the four
        // weights are 1/8, 3/8, 3/8 and 1/8.
        auto curve = [t](double a, double b, double c, double d) {
            double u = 1 - t;
            return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
        };
        setOffset(n, curve(0, pts_.c1.x, pts_.c2.x, pts_.end.x),
                  curve(0, pts_.c1.y, pts_.c2.y, pts_.end.y));
    }

  private:
    BezierPoints pts_;
    bool relative_;
};

class ScaleState final : public FiniteState {
  public:
    ScaleState(double d, float sx, float sy, bool relative)
        : FiniteState(d), sx_(sx), sy_(sy), relative_(relative) {}
    // A relative scale multiplies the starting one: from 0.5, a factor of 2 ends at 1. Under a
    // repeat each pass starts from the last result, so the factors compound.
    void begin(Node& n) override {
        fromX_ = n.scaleX();
        fromY_ = n.scaleY();
        toX_ = relative_ ? fromX_ * sx_ : sx_;
        toY_ = relative_ ? fromY_ * sy_ : sy_;
    }
    void apply(Node& n, double t) override {
        n.setScale(static_cast<float>(lerp(fromX_, toX_, t)),
                   static_cast<float>(lerp(fromY_, toY_, t)));
    }

  private:
    float sx_, sy_;
    bool relative_;
    double fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

class RotateState final : public FiniteState {
  public:
    RotateState(double d, float degrees, bool relative)
        : FiniteState(d), degrees_(degrees), relative_(relative) {}
    void begin(Node& n) override {
        from_ = n.rotation();
        to_ = relative_ ? from_ + degrees_ : degrees_;
    }
    // The angle runs straight between the two numbers and does not look for the shorter way: from
    // 350 to 10 it turns back through 340 degrees.
    void apply(Node& n, double t) override {
        n.setRotation(static_cast<float>(lerp(from_, to_, t)));
    }

  private:
    float degrees_;
    bool relative_;
    double from_ = 0, to_ = 0;
};

class FadeState final : public FiniteState {
  public:
    FadeState(double d, int to) : FiniteState(d), to_(to) {}
    void begin(Node& n) override { from_ = n.opacity(); }
    void apply(Node& n, double t) override {
        // An overshooting easing can push the value outside 0..255, which would not fit the byte,
        // so it is clamped before rounding.
        double v = std::clamp(lerp(from_, to_, t), 0.0, 255.0);
        n.setOpacity(static_cast<uint8_t>(std::lround(v)));
    }

  private:
    int to_;
    int from_ = 255;
};

class TintState final : public FiniteState {
  public:
    TintState(double d, Color3 to) : FiniteState(d), to_(to) {}
    void begin(Node& n) override { from_ = n.color(); }
    void apply(Node& n, double t) override {
        // Mixes one channel, with the same clamp against overshoot as in a fade.
        auto mix = [t](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::lround(std::clamp(lerp(a, b, t), 0.0, 255.0)));
        };
        n.setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
    }

  private:
    Color3 to_;
    Color3 from_;
};

class ProgressState final : public FiniteState {
  public:
    ProgressState(double d, float from, float to, bool hasFrom)
        : FiniteState(d), from_(from), to_(to), hasFrom_(hasFrom) {}
    // Without a given start the bar's current percentage is read on each begin. On a node that is
    // not a progress bar the action only takes up its time.
    void begin(Node& n) override {
        bar_ = dynamic_cast<ProgressBar*>(&n);
        if (!hasFrom_ && bar_) from_ = bar_->percentage();
    }
    void apply(Node&, double t) override {
        if (bar_) bar_->setPercentage(static_cast<float>(lerp(from_, to_, t)));
    }

  private:
    float from_, to_;
    bool hasFrom_;
    ProgressBar* bar_ = nullptr;
};

class DelayState final : public FiniteState {
  public:
    explicit DelayState(double d) : FiniteState(d) {}
    void begin(Node&) override {}
    void apply(Node&, double) override {}
};

// Instant actions run once, when their progress reaches the end.
template <typename Fn>
class InstantState final : public FiniteState {
  public:
    // The duration argument is there because SimpleDef passes it to every state; the length is
    // fixed at 0 whatever it holds.
    InstantState(double, Fn fn) : FiniteState(0), fn_(std::move(fn)) {}
    // Rearmed on each begin, so the function runs again on every pass of a repeat or forever.
    void begin(Node&) override { done_ = false; }
    void apply(Node& n, double t) override {
        // An eased sequence whose time dips below zero can apply a leading instant step at 1 more
        // than once before moving on; the flag keeps it to a single run.
        if (t < 1.0 || done_) return;
        done_ = true;
        fn_(n);
    }

  private:
    Fn fn_;
    bool done_ = false;
};

template <typename Fn>
Action instant(Fn fn) {
    return makeAction<InstantState<Fn>, Fn>(0, std::move(fn));
}

}  // namespace

Action moveTo(double t, Vec2 p) {
    return makeAction<MoveState, Vec2, bool>(t, p, false);
}
Action moveBy(double t, Vec2 d) {
    return makeAction<MoveState, Vec2, bool>(t, d, true);
}
Action bezierTo(double t, Vec2 c1, Vec2 c2, Vec2 end) {
    return makeAction<BezierState, BezierPoints, bool>(t, {c1, c2, end}, false);
}
Action bezierBy(double t, Vec2 c1, Vec2 c2, Vec2 end) {
    return makeAction<BezierState, BezierPoints, bool>(t, {c1, c2, end}, true);
}
Action scaleTo(double t, float s) {
    return scaleTo(t, s, s);
}
Action scaleTo(double t, float sx, float sy) {
    return makeAction<ScaleState, float, float, bool>(t, sx, sy, false);
}
Action scaleBy(double t, float s) {
    return scaleBy(t, s, s);
}
Action scaleBy(double t, float sx, float sy) {
    return makeAction<ScaleState, float, float, bool>(t, sx, sy, true);
}
Action rotateTo(double t, float deg) {
    return makeAction<RotateState, float, bool>(t, deg, false);
}
Action rotateBy(double t, float deg) {
    return makeAction<RotateState, float, bool>(t, deg, true);
}
// Starts from the node's current opacity, so a node already at 255 shows no fade unless it is made
// transparent first.
Action fadeIn(double t) {
    return makeAction<FadeState, int>(t, 255);
}
Action fadeOut(double t) {
    return makeAction<FadeState, int>(t, 0);
}
Action fadeTo(double t, uint8_t o) {
    return makeAction<FadeState, int>(t, o);
}
Action tintTo(double t, Color3 c) {
    return makeAction<TintState, Color3>(t, c);
}
Action progressTo(double t, float percent) {
    // The 0 is only a filler: with hasFrom false, begin replaces it with the bar's own percentage.
    return makeAction<ProgressState, float, float, bool>(t, 0.f, percent, false);
}
Action progressFromTo(double t, float from, float to) {
    return makeAction<ProgressState, float, float, bool>(t, from, to, true);
}
Action delay(double t) {
    return makeAction<DelayState>(t);
}

Action call(std::function<void()> fn) {
    // The function is copied into each running state, so anything it captures by pointer or
    // reference must outlive the action.
    return instant([fn = std::move(fn)](Node&) {
        if (fn) fn();
    });
}
Action show() {
    return instant([](Node& n) { n.setVisible(true); });
}
Action hide() {
    return instant([](Node& n) { n.setVisible(false); });
}
Action place(Vec2 p) {
    return instant([p](Node& n) { n.setPosition(p); });
}
Action removeSelf() {
    return instant([](Node& n) { n.removeFromParent(true); });
}

}  // namespace eng
