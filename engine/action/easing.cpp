// Easing curves and the action wrappers that apply them.
#include "engine/action/easing.h"

#include <cmath>
#include <numbers>

#include "engine/action/action_state.h"
#include "engine/core/stable_math.h"

namespace eng {
namespace easing {

double cubicIn(double t) {
    return t * t * t;
}

// The cubic-in curve turned about its middle: t shifts to -1..0, so the cube runs from -1 up to 0
// and adding 1 brings it back to 0..1.
double cubicOut(double t) {
    t -= 1;
    return t * t * t + 1;
}

// Both halves meet at 0.5: at t = 0.5 the doubled t is 1, and the second branch gives 0.5 * (-1 +
// 2).
double cubicInOut(double t) {
    t *= 2;
    if (t < 1) return 0.5 * t * t * t;
    t -= 2;
    return 0.5 * (t * t * t + 2);
}

// Peaks near 1.1 at about t = 0.58, then falls back to exactly 1.
double backOut(double t) {
    constexpr double s = 1.70158;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

double elasticInOut(double t, double period) {
    // The formula is only near 0 and 1 at the ends (off by up to 0.0005), so they are returned
    // exactly.
    if (t <= 0 || t >= 1) return t;
    // Keeps the division by period below from hitting zero.
    if (period <= 0) period = 0.3 * 1.5;
    double s = period / 4;
    double w = 2 * std::numbers::pi / period;
    t = t * 2 - 1;
    if (t < 0) return -0.5 * stableExp2(10 * t) * stableSin((t - s) * w);
    return stableExp2(-10 * t) * stableSin((t - s) * w) * 0.5 + 1;
}

// Four parabolas joined where each reaches 1; the later three dip to 0.75, 0.9375 and 0.984375. k
// is 2.75 squared, so the first reaches 1 at t = 1 / 2.75.
double bounceOut(double t) {
    constexpr double k = 7.5625;
    if (t < 1 / 2.75) return k * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}

// First half is bounceOut mirrored, second half bounceOut itself, each at half height: 0.25 gives
// (1 - 0.765625) * 0.5, about 0.117.
double bounceInOut(double t) {
    if (t < 0.5) return (1 - bounceOut(1 - t * 2)) * 0.5;
    return bounceOut(t * 2 - 1) * 0.5 + 0.5;
}

}  // namespace easing

namespace {

class EaseState final : public FiniteState {
  public:
    // The base reads the duration before inner is moved from; base initializers run first.
    EaseState(std::unique_ptr<FiniteState> inner, std::function<double(double)> curve)
        : FiniteState(inner->duration()), inner_(std::move(inner)), curve_(std::move(curve)) {}
    void begin(Node& n) override { inner_->start(n); }
    // The end skips the curve, so the inner action lands exactly on its target whatever rounding
    // or a custom curve yields. In nested easings, an outer overshoot above 1 is cut to 1 here.
    void apply(Node& n, double t) override { inner_->apply(n, t >= 1.0 ? 1.0 : curve_(t)); }

  private:
    std::unique_ptr<FiniteState> inner_;
    std::function<double(double)> curve_;
};

class EaseDef final : public ActionDef {
  public:
    EaseDef(std::shared_ptr<const ActionDef> inner, std::function<double(double)> curve)
        : inner_(std::move(inner)), curve_(std::move(curve)) {}
    double duration() const override { return inner_->duration(); }
    // Each run gets its own inner state and a copy of the curve. The inner action must be finite,
    // which wrap() checks.
    std::unique_ptr<FiniteState> makeFinite() const override {
        return std::make_unique<EaseState>(inner_->makeFinite(), curve_);
    }

  private:
    std::shared_ptr<const ActionDef> inner_;
    std::function<double(double)> curve_;
};

Action wrap(Action inner, std::function<double(double)> curve) {
    // Only finite actions have a progress to reshape; an endless one runs as it is.
    if (!inner || !inner.def()->finite()) return inner;
    return Action(std::make_shared<EaseDef>(inner.shared(), std::move(curve)));
}

}  // namespace

Action easeCubicIn(Action inner) {
    return wrap(std::move(inner), easing::cubicIn);
}
Action easeCubicOut(Action inner) {
    return wrap(std::move(inner), easing::cubicOut);
}
Action easeCubicInOut(Action inner) {
    return wrap(std::move(inner), easing::cubicInOut);
}
Action easeBackOut(Action inner) {
    return wrap(std::move(inner), easing::backOut);
}
Action easeElasticInOut(Action inner, float period) {
    return wrap(std::move(inner), [period](double t) { return easing::elasticInOut(t, period); });
}
Action easeBounceInOut(Action inner) {
    return wrap(std::move(inner), easing::bounceInOut);
}
// The curve works in float here, and f is not asked for progress 1, which EaseState handles
// itself.
Action ease(Action inner, std::function<float(float)> f) {
    return wrap(std::move(inner),
                [f = std::move(f)](double t) { return f(static_cast<float>(t)); });
}

}  // namespace eng
