// Arithmetic that gives the same bits on every processor. The C library's hypot, sin,
// cos and pow may differ in the last bit between processors (fused multiply-adds on one,
// a code path chosen at run time from the processor's features on another), and what
// they compute reaches the trace (hit tests of rotated nodes, eased positions) and the
// generated pictures. These use only the basic IEEE operations, which round alike
// everywhere (with contraction off, as the build has it).
#pragma once

#include <cmath>

namespace eng {

// sqrt(x*x + y*y): the float products are exact in double and sqrt rounds correctly.
inline float stableHypot(float x, float y) {
    const double sum = static_cast<double>(x) * x + static_cast<double>(y) * y;
    return static_cast<float>(std::sqrt(sum));
}

// Within about an ulp of the true values for |x| below 2^20 (radians); further out the
// argument reduction loses accuracy but not determinism.
double stableSin(double x);
double stableCos(double x);
// 2 to the power x, within about an ulp.
double stableExp2(double x);

}  // namespace eng
