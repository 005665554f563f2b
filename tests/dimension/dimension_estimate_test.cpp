// The estimate of delta against independent facts: the published dimension
// of the Apollonian gasket at the cusp of 0/1, the symmetries of the slice
// (the group at 2 - conj(mu) is the mirror image of the group at mu, the
// group at mu + 2 is conjugate to it), delta >= 1 (the limit set holds round
// circles), the approach along the pleating ray of 0/1 to the gasket's
// value, a finer resolution agreeing within the error stated at a coarser
// one, and the same result on every number of threads.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <utility>

#include "dimension/chart_group.hpp"
#include "dimension/dimension_estimate.hpp"
#include "group/cusp_parameter.hpp"

namespace {

using namespace corvane::dimension;
using corvane::Fraction;

// Vytnova and Wormell, arXiv:2406.04922 (a proven enclosure of width 1e-130).
constexpr double gasketDimension = 1.3056867280498771846459862068510408911060264414964682964461883889969864;

DimensionEstimate estimateAt(std::complex<double> mu, double epsilon,
                             std::optional<Fraction> cusp = std::nullopt, int threads = 2) {
    DimensionRequest request;
    request.mu = mu;
    request.cusp = cusp;
    request.epsilon = epsilon;
    request.threads = threads;
    return estimateDimension(request);
}

std::complex<double> cusp(int p, int q) {
    const corvane::Complex mu = corvane::limit::cuspByFareyWalk(Fraction{p, q});
    return {mu.re, mu.im};
}

TEST(ChartGroup, GeneratorsAndParabolicWordsKeepTheirTraces) {
    // tr a = 2, tr b = -i mu, tr abAB = -2 for every mu; W_{1/2} = bbA has
    // trace 2 at its cusp. Conjugation to the chart keeps every trace.
    for (const std::complex<double> mu : {std::complex<double>{0.3, 2.4}, {1.7, 3.1}}) {
        const ChartGroup group = chartGroup(mu, std::nullopt);
        for (const Matrix& g : group.generators) {
            EXPECT_NEAR(std::abs(g.a * g.d - g.b * g.c - 1.0), 0.0, 1e-14);
        }
        const Matrix a = group.generators[0], b = group.generators[1];
        EXPECT_NEAR(std::abs(a.a + a.d - 2.0), 0.0, 1e-14);
        EXPECT_NEAR(std::abs(b.a + b.d + std::complex<double>{0.0, 1.0} * mu), 0.0, 1e-13);
        const Matrix k = wordMatrix(group, "abAB");
        EXPECT_NEAR(std::abs(k.a + k.d + 2.0), 0.0, 1e-12);
    }
    const std::complex<double> half = cusp(1, 2);
    const ChartGroup atCusp = chartGroup(half, Fraction{1, 2});
    const Matrix w = wordMatrix(atCusp, "bbA");
    EXPECT_NEAR(std::abs(w.a + w.d - 2.0), 0.0, 1e-10);
    // a, A, the commutator's 8 cyclic permutations and W_{1/2}'s 6.
    EXPECT_EQ(atCusp.patterns.size(), 2u + 8u + 6u);
}

TEST(DimensionEstimate, CoversThePublishedDimensionOfTheGasket) {
    // The estimate's error must hold the truth at every resolution.
    for (const int digits : {2, 3, 4}) {
        const DimensionEstimate e =
            estimateAt({0.0, 2.0}, epsilonForDigits(digits), Fraction{0, 1});
        ASSERT_FALSE(e.failed) << e.why;
        EXPECT_LE(std::fabs(e.delta - gasketDimension), e.error) << "digits " << digits;
        EXPECT_LT(e.error, 10.0 * std::pow(10.0, -digits)) << "digits " << digits;
        ASSERT_EQ(e.cuts.size(), 4u);
        for (std::size_t i = 1; i < e.cuts.size(); ++i) {
            EXPECT_GT(e.cuts[i].pieces, e.cuts[i - 1].pieces);
        }
    }
}

TEST(DimensionEstimate, TheSliceSymmetriesGiveTheSameDimension) {
    // Independent computations at mu, 2 - conj(mu) and mu + 2 (the tree,
    // the chart and the chains all differ), compared within their errors.
    const std::complex<double> points[] = {{0.5, 2.5}, {0.3, 2.0}, {0.8, 1.95}};
    for (const std::complex<double> mu : points) {
        const double epsilon = epsilonForDigits(3);
        const DimensionEstimate here = estimateAt(mu, epsilon);
        const DimensionEstimate mirror = estimateAt(2.0 - std::conj(mu), epsilon);
        const DimensionEstimate shifted = estimateAt(mu + 2.0, epsilon);
        ASSERT_FALSE(here.failed || mirror.failed || shifted.failed);
        EXPECT_LE(std::fabs(here.delta - mirror.delta), here.error + mirror.error) << mu;
        EXPECT_LE(std::fabs(here.delta - shifted.delta), here.error + shifted.error) << mu;
        // The limit set holds round circles, and is not the whole sphere.
        EXPECT_GE(here.delta + here.error, 1.0) << mu;
        EXPECT_LT(here.delta, 2.0) << mu;
    }
}

TEST(DimensionEstimate, RisesAlongTheRayOfZeroToTheGasket) {
    // The positive ray of 0/1 is mu = t i, t > 2 (tr b = t real); down it the
    // group converges to the gasket's, and delta with it (McMullen 1999).
    double before = 1.0;
    for (const double t : {3.0, 2.5, 2.2, 2.1, 2.05, 2.02, 2.005}) {
        const DimensionEstimate e = estimateAt({0.0, t}, epsilonForDigits(3));
        ASSERT_FALSE(e.failed) << t;
        EXPECT_GT(e.delta - e.error, before) << "t = " << t;
        EXPECT_LT(e.delta - e.error, gasketDimension) << "t = " << t;
        before = e.delta - e.error;
        if (t == 2.005) {
            EXPECT_NEAR(e.delta, gasketDimension, 0.01);
        }
    }
}

TEST(DimensionEstimate, AFinerResolutionAgreesWithinTheStatedError) {
    // Cusps and interior points where nothing is published: the finer cut's
    // value lies within the coarser one's stated error.
    struct Case {
        std::complex<double> mu;
        std::optional<Fraction> cusp;
    };
    // (2/5 and 3/10, whose pieces are many more, in long/.)
    const Case cases[] = {{cusp(1, 2), Fraction{1, 2}},
                          {cusp(1, 3), Fraction{1, 3}},
                          {{1.0, 1.9}, std::nullopt},
                          {{1.0, 2.5}, std::nullopt},
                          {{0.5, 2.5}, std::nullopt}};
    for (const Case& c : cases) {
        // The finer run's cut is half the coarser's finest: a cut the
        // coarser one never made, whose value its error must foresee.
        const double epsilon = epsilonForDigits(3);
        const DimensionEstimate coarse = estimateAt(c.mu, epsilon, c.cusp);
        const DimensionEstimate fine = estimateAt(c.mu, epsilon / 2.0, c.cusp);
        ASSERT_FALSE(coarse.failed || fine.failed) << c.mu;
        EXPECT_LE(std::fabs(coarse.delta - fine.delta), coarse.error) << c.mu;
        EXPECT_LT(fine.error, coarse.error) << c.mu;
    }
}

TEST(DimensionEstimate, TheSameOnEveryNumberOfThreads) {
    // The operator's rows built in blocks and, with a thread for every
    // thousand rows, the power iteration too: the same bits as on one.
    DimensionRequest request;
    request.mu = {0.7, 2.3};
    request.epsilon = epsilonForDigits(3);
    request.threads = 1;
    const DimensionEstimate one = estimateDimension(request);
    const std::pair<int, std::size_t> cases[] = {{2, 2000000}, {3, 1000}, {8, 4000}};
    for (const auto& [threads, rows] : cases) {
        request.threads = threads;
        request.rowsPerThread = rows;
        const DimensionEstimate many = estimateDimension(request);
        EXPECT_EQ(one.delta, many.delta) << threads << " threads, " << rows;
        EXPECT_EQ(one.error, many.error) << threads << " threads, " << rows;
    }
}

TEST(DimensionEstimate, FarUpTheDimensionFallsTowardsOne) {
    // The pieces are cut by the distortion of the maps on them, so that the
    // limit set's parts near Im z = 0 and near Im z = Im mu are resolved
    // alike however far apart: the count of pieces stays about the same far
    // up, and delta falls towards 1 (measured; see the manual).
    double before = 2.0;
    std::size_t pieces = 0;
    for (const double height : {3.0, 10.0, 100.0}) {
        const DimensionEstimate e = estimateAt({1.0, height}, epsilonForDigits(3));
        ASSERT_FALSE(e.failed) << height;
        EXPECT_LT(e.delta + e.error, before) << height;
        EXPECT_GE(e.delta + e.error, 1.0) << height;
        before = e.delta + e.error;
        if (pieces > 0) {
            EXPECT_GT(e.cuts.back().pieces, pieces / 2) << height;
            EXPECT_LT(e.cuts.back().pieces, pieces * 2) << height;
        }
        pieces = e.cuts.back().pieces;
    }
}

TEST(DimensionEstimate, ParametersWhereTheGroupIsNotDiscreteFail) {
    // Below the boundary (mu = 1 + 1.2 i; at 1 + i the commutator's
    // neighbour W_{1/2} is elliptic) the pieces do not shrink: the run stops
    // at its limits and says so, never returning a number.
    DimensionRequest request;
    request.mu = {1.0, 1.2};
    request.epsilon = epsilonForDigits(3);
    request.maxLeaves = 200000;
    request.depthGuard = 2000;
    const DimensionEstimate e = estimateDimension(request);
    EXPECT_TRUE(e.failed);
    EXPECT_FALSE(e.why.empty());
}

}  // namespace
