// Easing curves: progress 0..1 in, eased progress out (the usual Penner formulas).
#pragma once

namespace eng::easing {

double cubicIn(double t);
double cubicOut(double t);
double cubicInOut(double t);
// Overshoots by about 10 % before settling (overshoot constant 1.70158).
double backOut(double t);
// period in progress units; 0.3 is the customary default.
double elasticInOut(double t, double period);
double bounceOut(double t);
double bounceInOut(double t);

}  // namespace eng::easing
