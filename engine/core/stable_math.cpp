// Sine, cosine and powers of two from basic operations: reduction to [-pi/4, pi/4] by
// multiples of pi/2 (pi/2 in two parts, so the reduction loses little), then polynomials
// (the classic minimax coefficients of the freely distributed fdlibm kernels).
#include "engine/core/stable_math.h"

namespace eng {
namespace {

constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPiOver2High = 1.57079632673412561417e+00;  // the first 33 bits
constexpr double kPiOver2Low = 6.07710050650619224932e-11;   // pi/2 - kPiOver2High

double sinKernel(double x) {  // |x| <= pi/4
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x + z * x * (S1 + z * r);
}

double cosKernel(double x) {  // |x| <= pi/4
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    return w + (((1.0 - w) - half) + z * r);
}

// x - n * pi/2 for the nearest whole n; the quadrant n mod 4 in `quadrant`.
double reduce(double x, int& quadrant) {
    const double n = std::nearbyint(x * kTwoOverPi);
    quadrant = static_cast<int>(std::fmod(n, 4.0));
    if (quadrant < 0) quadrant += 4;
    return (x - n * kPiOver2High) - n * kPiOver2Low;
}

}  // namespace

double stableSin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN
    int q;
    const double r = reduce(x, q);
    switch (q) {
        case 0:
            return sinKernel(r);
        case 1:
            return cosKernel(r);
        case 2:
            return -sinKernel(r);
        default:
            return -cosKernel(r);
    }
}

double stableCos(double x) {
    if (!std::isfinite(x)) return x - x;
    int q;
    const double r = reduce(x, q);
    switch (q) {
        case 0:
            return cosKernel(r);
        case 1:
            return -sinKernel(r);
        case 2:
            return -cosKernel(r);
        default:
            return sinKernel(r);
    }
}

double stableExp2(double x) {
    if (std::isnan(x)) return x;
    if (x > 1024) return HUGE_VAL;
    if (x < -1075) return 0;
    // 2^x = 2^k * e^(f ln 2) with |f| <= 1/2; the series to the 14th power is exact to
    // well below an ulp there (|f ln 2| <= 0.35).
    const double k = std::nearbyint(x);
    const double t = (x - k) * 6.93147180559945309417e-01;
    // Horner's form from the smallest term up: 1 + t(1 + t/2(1 + t/3(...))).
    double sum = 1.0;
    for (int i = 14; i >= 1; --i) sum = 1.0 + t * sum / i;
    return std::ldexp(sum, static_cast<int>(k));
}

}  // namespace eng
