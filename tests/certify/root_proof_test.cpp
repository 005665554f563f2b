#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "certify/arb_ball.hpp"
#include "certify/point_claims.hpp"

namespace {

using corvane::Fraction;
using corvane::SternBrocotPath;
using corvane::certify::Acb;
using corvane::certify::Arf;
using corvane::certify::ProofOutcome;
using corvane::certify::proveCusp;
using corvane::certify::proveRayPoint;

const double sqrt3 = std::sqrt(3.0);

// With every Newton step the enclosure is as tight as the precision allows;
// with the last step left out it is looser, but it still holds the root.
TEST(RootProof, TheEnclosureOfTheCuspOfOneHalfHoldsOnePlusRootThreeI) {
    const SternBrocotPath path(Fraction{1, 2});
    Arf two;
    arf_set_si(two, 2);
    for (const auto& [shortNewton, tightBits] : {std::pair{false, 200}, std::pair{true, 150}}) {
        Acb start, enclosure, exact;
        acb_set_d_d(start, 1.0, 1.7);
        ASSERT_EQ(encloseRoot(path, two, start, 256, enclosure, shortNewton), ProofOutcome::proved);
        arb_one(acb_realref(exact));
        arb_sqrt_ui(acb_imagref(exact), 3, 512);
        EXPECT_TRUE(acb_contains(enclosure, exact)) << shortNewton;
        EXPECT_LT(mag_cmp_2exp_si(arb_radref(acb_imagref(enclosure)), -tightBits), 0) << shortNewton;
    }
}

// A cusp written off its root by a known amount: the proven distance is at
// least the true distance and hardly more.
struct OffsetCase {
    const char* name;
    Fraction fraction;
    double re, im;   // the root, to double precision
    double dre, dim; // the offset written into the point
};

class CuspsOffTheirRoot : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CuspsOffTheirRoot, AreProvedAtAboutTheirOffset) {
    const auto& c = GetParam();
    const auto proof = proveCusp(c.fraction, c.re + c.dre, c.im + c.dim);
    ASSERT_EQ(proof.outcome, ProofOutcome::proved);
    const double offset = std::hypot(c.dre, c.dim);
    EXPECT_GE(proof.distance, offset * (1 - 1e-6));
    EXPECT_LE(proof.distance, offset * (1 + 1e-6) + 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, CuspsOffTheirRoot,
    ::testing::Values(OffsetCase{"ZeroOne", {0, 1}, 0.0, 2.0, 0.0, 0.0},
                      OffsetCase{"ZeroOneMoved", {0, 1}, 0.0, 2.0, 1e-9, -2e-9},
                      OffsetCase{"OneHalfMoved", {1, 2}, 1.0, sqrt3, 0.0, 1e-6},
                      OffsetCase{"OneHalfFarOff", {1, 2}, 1.0, sqrt3, 3e-3, 4e-3},
                      OffsetCase{"OneOneMoved", {1, 1}, 2.0, 2.0, -1e-7, 0.0},
                      // the long runs of large q, whose points the test after a
                      // Newton step in double-double discs proves (roots from
                      // -cusp P/Q -digits 20)
                      OffsetCase{"OneThousandthMoved", {1, 1000}, 3.94781017764e-08,
                                 1.9999901305221511202, 3e-13, -4e-13},
                      OffsetCase{"FourNinetyNineThousandthsMoved", {499, 1000},
                                 0.9999993683893394663, 1.7320052283832106630, -2e-11, 1e-11},
                      OffsetCase{"FourNinetyNineThousandthsFarOff", {499, 1000},
                                 0.9999993683893394663, 1.7320052283832106630, 3e-9, 4e-9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RootProof, TheExactCuspOfZeroOneIsAtDistanceZero) {
    const auto proof = proveCusp(Fraction{0, 1}, 0.0, 2.0);
    ASSERT_EQ(proof.outcome, ProofOutcome::proved);
    EXPECT_EQ(proof.distance, 0.0);
}

// Along Re mu = 1 the trace of W_{1/2}, -mu^2 + 2 mu - 2, is y^2 - 1: real. A
// point on that line is on the locus itself; one moved off it by d lies about
// d from the root of trace = Re trace(z).
struct RayCase {
    const char* name;
    double re, im;
    double low, high;  // bounds of the proven distance
};

class RayPointsOfOneHalf : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayPointsOfOneHalf, AreProvedAtTheirDistanceFromTheLocus) {
    const auto& c = GetParam();
    const auto proof = proveRayPoint(Fraction{1, 2}, c.re, c.im);
    ASSERT_EQ(proof.outcome, ProofOutcome::proved);
    EXPECT_GE(proof.distance, c.low);
    EXPECT_LE(proof.distance, c.high);
}

INSTANTIATE_TEST_SUITE_P(Points, RayPointsOfOneHalf,
                         ::testing::Values(RayCase{"OnTheLine", 1.0, 2.5, 0.0, 1e-30},
                                           RayCase{"NearTheEnd", 1.0, 1.0 + 1.0 / 64, 0.0, 1e-30},
                                           RayCase{"OffTheLine", 1.0 + 1e-9, 2.5, 0.9e-9, 1.1e-9}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    Fraction fraction;
    double re, im;
    ProofOutcome outcome;
};

class PointsThatAreNotProved : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PointsThatAreNotProved, SayWhy) {
    const auto& c = GetParam();
    EXPECT_EQ(proveCusp(c.fraction, c.re, c.im).outcome, c.outcome);
    EXPECT_EQ(proveRayPoint(c.fraction, c.re, c.im).outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointsThatAreNotProved,
    ::testing::Values(RefusedCase{"NaN", {1, 2}, NAN, 1.7, ProofOutcome::notFinite},
                      RefusedCase{"Infinite", {1, 2}, 1.0, INFINITY, ProofOutcome::notFinite},
                      RefusedCase{"NegativeNumerator", {-1, 2}, 1.0, 1.7, ProofOutcome::notSliceFraction},
                      RefusedCase{"ZeroDenominator", {1, 0}, 1.0, 1.7, ProofOutcome::notSliceFraction},
                      RefusedCase{"ZeroOverZero", {0, 0}, 0.0, 2.0, ProofOutcome::notSliceFraction},
                      RefusedCase{"ZeroOverMinusFive", {0, -5}, 0.0, 2.0, ProofOutcome::notSliceFraction},
                      RefusedCase{"MinusThreeOverMinusThree", {-3, -3}, 2.0, 2.0,
                                  ProofOutcome::notSliceFraction},
                      RefusedCase{"AboveOne", {5, 3}, 1.0, 1.7, ProofOutcome::notSliceFraction},
                      // 1/100002 is 100001 steps below 1/1
                      RefusedCase{"PathTooLong", {1, 100002}, 0.0, 2.0, ProofOutcome::wordTooLong}),
    [](const auto& info) { return std::string(info.param.name); });

// At the double root of the derivative of W_{1/2}'s trace, mu = 1, Newton's
// method has nothing to divide by: the point is not proved, never a crash.
TEST(RootProof, ACriticalPointIsNotProved) {
    EXPECT_NE(proveCusp(Fraction{1, 2}, 1.0, 0.0).outcome, ProofOutcome::proved);
}

TEST(RootProof, WorkingPrecisionGrowsThreeBitsAStep) {
    // 1/80 is 79 steps below 1/1, a path of 80 continued-fraction terms.
    EXPECT_EQ(corvane::certify::workingPrecision(SternBrocotPath(Fraction{1, 80}), 0), 128 + 3 * 80);
    EXPECT_EQ(corvane::certify::workingPrecision(SternBrocotPath(Fraction{1, 2}), 10), 128 + 6 + 10);
}

}  // namespace
