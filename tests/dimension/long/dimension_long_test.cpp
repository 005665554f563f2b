// The estimate at the cusps of 2/5 and 3/10, whose pieces are many more than
// elsewhere: a finer resolution agrees within the error stated at a coarser
// one, as the quick tests check at 1/2 and 1/3; and the default resolution
// at the cusp of 0/1 holds the published dimension of the gasket.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dimension/dimension_bounds.hpp"
#include "dimension/dimension_estimate.hpp"
#include "group/cusp_parameter.hpp"

namespace {

using namespace corvane::dimension;
using corvane::Fraction;

constexpr double gasketDimension = 1.3056867280498771846459862068510408911060264414964682964461883889969864;

DimensionEstimate estimateAtCusp(int p, int q, double epsilon) {
    const corvane::Complex mu = corvane::limit::cuspByFareyWalk(Fraction{p, q});
    DimensionRequest request;
    request.mu = {mu.re, mu.im};
    request.cusp = Fraction{p, q};
    request.epsilon = epsilon;
    request.threads = 4;
    return estimateDimension(request);
}

TEST(DimensionLong, AFinerResolutionAgreesAtTheCuspsOfTwoFifthsAndThreeTenths) {
    for (const Fraction f : {Fraction{2, 5}, Fraction{3, 10}}) {
        const double epsilon = epsilonForDigits(3);
        const DimensionEstimate coarse = estimateAtCusp(f.p, f.q, epsilon);
        const DimensionEstimate fine = estimateAtCusp(f.p, f.q, epsilon / 2.0);
        ASSERT_FALSE(coarse.failed || fine.failed) << f.p << "/" << f.q;
        EXPECT_LE(std::fabs(coarse.delta - fine.delta), coarse.error) << f.p << "/" << f.q;
        EXPECT_LT(fine.error, coarse.error) << f.p << "/" << f.q;
    }
}

TEST(DimensionLong, TheDefaultResolutionHoldsTheGasketsDimension) {
    const DimensionEstimate e = estimateAtCusp(0, 1, epsilonForDigits(4));
    ASSERT_FALSE(e.failed) << e.why;
    EXPECT_LE(std::fabs(e.delta - gasketDimension), e.error);
}

}  // namespace

// The proof as the program makes it at 8 and at 13 digits (the default's,
// -digits 3, is a quick test): proven, the published dimension inside, and
// no wider than asked (N digits: width at most 5 10^-N, so that the printed
// bounds share the first N digits; measured 4.1e-9 and 5.4e-14).
TEST(DimensionBoundsLong, ProofsHoldThePublishedDimensionToTheirDigits) {
    if (!corvane::dimension::proofAvailable()) GTEST_SKIP() << "built without Arb";
    struct Case {
        int digits;
        double width;
    };
    for (const Case c : {Case{8, 5e-8}, Case{13, 5e-13}}) {
        corvane::dimension::ProofRequest request = corvane::dimension::proofRequestForDigits(c.digits);
        request.threads = 4;
        const corvane::dimension::ProvenEnclosure enclosure =
            corvane::dimension::proveGasketDimension(request);
        ASSERT_TRUE(enclosure.proven) << enclosure.why;
        EXPECT_LE(enclosure.lower, gasketDimension) << c.digits;
        EXPECT_GE(enclosure.upper, gasketDimension) << c.digits;
        EXPECT_LE(enclosure.upper - enclosure.lower, c.width) << c.digits;
    }
}
