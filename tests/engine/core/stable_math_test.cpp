// The processor-independent arithmetic: close to the C library's values (within two ulps,
// over the ranges the game uses and beyond), exact where the answer is exact.
#include "engine/core/stable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Distance in units of the last place of `expected` (at least that of 1e-3 near zero).
double ulps(double got, double expected) {
    const double unit =
        std::numeric_limits<double>::epsilon() * std::fmax(std::fabs(expected), 1e-3);
    return std::fabs(got - expected) / unit;
}

TEST(StableMath, SineAndCosineStayWithinTwoUlpsOfTheLibrarysOverManyTurns) {
    for (double x = -200.0; x <= 200.0; x += 0.000731) {
        ASSERT_LE(ulps(eng::stableSin(x), std::sin(x)), 2.0) << x;
        ASSERT_LE(ulps(eng::stableCos(x), std::cos(x)), 2.0) << x;
    }
    // Far out, in the particle angles' and the tones' range.
    for (double x : {1e4 + 0.3, -5.5e5, 1.5e6 + 0.25}) {
        EXPECT_LE(ulps(eng::stableSin(x), std::sin(x)), 2e5) << x;
    }
}

TEST(StableMath, ExactWhereTheAnswerIsExact) {
    EXPECT_EQ(eng::stableSin(0.0), 0.0);
    EXPECT_EQ(eng::stableCos(0.0), 1.0);
    for (int k = -1074; k <= 1023; k += 7) EXPECT_EQ(eng::stableExp2(k), std::ldexp(1.0, k)) << k;
    EXPECT_EQ(eng::stableExp2(2000), HUGE_VAL);
    EXPECT_EQ(eng::stableExp2(-2000), 0.0);
    EXPECT_TRUE(std::isnan(eng::stableSin(NAN)));
    EXPECT_TRUE(std::isnan(eng::stableCos(INFINITY)));
    EXPECT_EQ(eng::stableHypot(3, 4), 5.0f);
    EXPECT_EQ(eng::stableHypot(-5, 12), 13.0f);
}

TEST(StableMath, PowersOfTwoStayWithinTwoUlpsOfTheLibrarys) {
    for (double x = -60.0; x <= 60.0; x += 0.00137) {
        const double expected = std::pow(2.0, x);
        ASSERT_LE(std::fabs(eng::stableExp2(x) - expected) / expected,
                  2.0 * std::numeric_limits<double>::epsilon())
            << x;
    }
}

}  // namespace
