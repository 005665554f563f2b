/*
 * Checks that ModulusBound, built once from a bound, answers its two strict comparisons exactly as
 * a comparison with abs(w) would. Both tests feed points to one shared helper, which takes abs(w)
 * as the reference. The first crosses special bounds with special coordinates, and the second
 * samples points around ordinary bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "slice/complex.hpp"
#include "slice/modulus_bound.hpp"

using namespace corvane;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Both decisions of the bound against the exact modulus.
void expectExactDecisions(double bound, Complex w) {
    const ModulusBound decide(bound);
    // The two decisions are not opposites: when the modulus equals the bound, or either is NaN,
    // both must be false.
    EXPECT_EQ(decide.exceededBy(w), abs(w) > bound)
        << "|(" << w.re << ", " << w.im << ")| > " << bound;
    EXPECT_EQ(decide.exceeds(w), bound > abs(w))
        << bound << " > |(" << w.re << ", " << w.im << ")|";
}

TEST(ModulusBound, SpecialValuesDecideAsTheModulus) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    // Squares leave the double range here: 1e200 squared overflows to infinity and 1e-200 squared
    // underflows to zero, so comparing squares alone would misjudge such bounds.
    const std::vector<double> bounds = {1e-13, 1e-7, 0.1, 1.0, 3e150, 0.0, -1.0, nan, inf,
                                        tiny,  1e-200, 1e200, huge};
    const std::vector<double> parts = {0.0, -0.0, 1e-13, -1e-13, 0.1, 1e-160, 1e160, -1e200,
                                       tiny, huge, -huge, inf, -inf, nan};
    for (const double bound : bounds) {
        for (const double re : parts) {
            for (const double im : parts) expectExactDecisions(bound, {re, im});
        }
    }
}

// Points whose modulus lies within a few units in the last place of the
// bound, where only the exact modulus can decide, and points a little farther
// out, where the squared modulus decides alone.
TEST(ModulusBound, PointsAtTheBoundDecideAsTheModulus) {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_int_distribution<int> ulps(-8, 8);
    std::uniform_real_distribution<double> relative(-1e-9, 1e-9);
    for (const double bound : {1e-13, 1e-7, 0.1, 0.25, 7.0}) {
        for (int trial = 0; trial < 20000; ++trial) {
            const double theta = angle(random);
            double radius = bound;
            if (trial % 2 == 0) {
                // Counts k towards zero, one neighbouring double per pass: k = -3 moves three
                // doubles down, and k = 0 leaves the radius at the bound.
                for (int k = ulps(random); k != 0; k += k > 0 ? -1 : 1) {
                    radius = std::nextafter(radius, k > 0 ? inf : 0.0);
                }
            } else {
                radius = bound * (1.0 + relative(random));
            }
            expectExactDecisions(bound, {radius * std::cos(theta), radius * std::sin(theta)});
            // On the axes the modulus is the radius itself, without the rounding of cos and sin,
            // so k = 0 tests exact equality.
            expectExactDecisions(bound, {radius, 0.0});
            expectExactDecisions(bound, {0.0, -radius});
        }
    }
}

}  // namespace
