// The collocation's long checks: the gasket to 14 digits; the cusps and
// interior points of the table of values, each confirmed by McMullen's
// eigenvalue method, a genuinely different discretisation (piecewise
// constant on hundreds of thousands of pieces against polynomials on a few
// hundred discs), within the two stated errors; the symmetries at more
// points and more digits; the ray of 0/1 approaching the gasket's dimension.

#include <gtest/gtest.h>

#include <cmath>

#include "dimension/collocation_estimate.hpp"
#include "dimension/dimension_estimate.hpp"
#include "dimension/dimension_method.hpp"
#include "group/cusp_parameter.hpp"

using namespace corvane;
using namespace corvane::dimension;

namespace {

constexpr double gasketDimension = 1.3056867280498771846459862068510408911060264414964682964461883889969864;

CollocationEstimate collocationAt(std::complex<double> mu, double target,
                                  std::optional<Fraction> cusp = std::nullopt) {
    CollocationRequest r;
    r.mu = mu;
    r.cusp = cusp;
    r.target = target;
    r.threads = 4;
    return estimateByCollocation(r);
}

std::complex<double> cuspAt(Fraction f) {
    const Complex c = limit::cuspByFareyWalk(f);
    return {c.re, c.im};
}

}  // namespace

TEST(CollocationLong, TheGasketToFourteenDigits) {
    const CollocationEstimate e = collocationAt({0.0, 2.0}, collocationTarget(14), Fraction{0, 1});
    ASSERT_TRUE(e.applied) << e.why;
    EXPECT_TRUE(e.reached);
    EXPECT_LE(std::fabs(e.delta - gasketDimension), e.error) << e.delta;
    EXPECT_LE(e.error, collocationTarget(14));
}

TEST(CollocationLong, McMullensMethodConfirmsTheTable) {
    struct Case {
        std::complex<double> mu;
        std::optional<Fraction> cusp;
    };
    // 3/10 is left out: there the collocation finds no discs (it falls back
    // to McMullen's method, so the two would be one).
    const Case cases[] = {
        {cuspAt({1, 2}), Fraction{1, 2}}, {cuspAt({1, 3}), Fraction{1, 3}},
        {cuspAt({2, 5}), Fraction{2, 5}}, {{1.0, 1.9}, std::nullopt},
        {{1.0, 2.5}, std::nullopt},       {{0.5, 2.5}, std::nullopt},
    };
    for (const Case& c : cases) {
        const CollocationEstimate e = collocationAt(c.mu, 1e-7, c.cusp);
        ASSERT_TRUE(e.applied) << c.mu << ": " << e.why;
        DimensionRequest request;
        request.mu = c.mu;
        request.cusp = c.cusp;
        request.threads = 4;
        request.epsilon = epsilonForDigits(3);
        const DimensionEstimate m = estimateDimension(request);
        ASSERT_FALSE(m.failed) << c.mu << ": " << m.why;
        EXPECT_LE(std::fabs(e.delta - m.delta), e.error + m.error)
            << c.mu << ": collocation " << e.delta << " ± " << e.error << ", McMullen " << m.delta
            << " ± " << m.error;
    }
}

TEST(CollocationLong, TheSymmetriesToNineDigits) {
    for (const std::complex<double> mu : {std::complex<double>{0.3, 2.2}, {1.0, 2.5}, {0.8, 2.9}}) {
        const CollocationEstimate e = collocationAt(mu, 1e-9);
        const CollocationEstimate mirror = collocationAt(2.0 - std::conj(mu), 1e-9);
        const CollocationEstimate shifted = collocationAt(mu + 2.0, 1e-9);
        ASSERT_TRUE(e.applied && mirror.applied && shifted.applied) << mu;
        EXPECT_LE(std::fabs(e.delta - mirror.delta), e.error + mirror.error) << mu;
        EXPECT_LE(std::fabs(e.delta - shifted.delta), e.error + shifted.error) << mu;
        EXPECT_GE(e.delta + e.error, 1.0) << mu;
    }
}

TEST(CollocationLong, TheRayOfZeroApproachesTheGasket) {
    // mu = t i down the pleating ray of 0/1 to its cusp 2i: delta rises
    // towards the gasket's value (McMullen: continuous along the ray), the
    // gap shrinking with t - 2.
    double previousGap = INFINITY;
    for (const double t : {2.5, 2.2, 2.1, 2.05, 2.02}) {
        const CollocationEstimate e = collocationAt({0.0, t}, 1e-8);
        ASSERT_TRUE(e.applied) << t << ": " << e.why;
        const double gap = gasketDimension - e.delta;
        EXPECT_GT(gap, e.error) << t;
        EXPECT_LT(gap, previousGap) << t;
        previousGap = gap;
    }
    EXPECT_LT(previousGap, 0.02);
}
