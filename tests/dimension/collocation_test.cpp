// The collocation against independent facts: the published dimension of the
// Apollonian gasket (the cusp of 0/1) to 12 digits and more within the
// stated error; the slice's symmetries delta(mu) = delta(2 - conj mu) =
// delta(mu + 2), each side computed from its own group; delta >= 1; the
// same bits on one thread and on several; the tail quadrature against the
// sum it replaces; the refusal where the induced maps do not contract (close
// to a cusp given as -mu), with the fallback to McMullen's method.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dimension/chart_group.hpp"
#include "dimension/collocation_estimate.hpp"
#include "dimension/collocation_operator.hpp"
#include "dimension/collocation_system.hpp"
#include "dimension/dimension_method.hpp"
#include "group/cusp_parameter.hpp"

using namespace corvane;
using namespace corvane::dimension;

namespace {

constexpr double gasketDimension = 1.3056867280498771846459862068510408911060264414964682964461883889969864;

CollocationEstimate collocationAt(std::complex<double> mu, double target, int threads = 2,
                                  std::optional<Fraction> cusp = std::nullopt) {
    CollocationRequest r;
    r.mu = mu;
    r.cusp = cusp;
    r.target = target;
    r.threads = threads;
    return estimateByCollocation(r);
}

}  // namespace

TEST(Collocation, TheGasketToTwelveDigitsAndMoreWithinTheStatedError) {
    // (14 digits: the long tests.)
    for (int digits : {12}) {
        const CollocationEstimate e =
            collocationAt({0.0, 2.0}, collocationTarget(digits), 2, Fraction{0, 1});
        ASSERT_TRUE(e.applied) << e.why;
        EXPECT_TRUE(e.reached) << digits;
        EXPECT_LE(e.error, collocationTarget(digits));
        EXPECT_LE(std::fabs(e.delta - gasketDimension), e.error) << digits << " " << e.delta;
        // The values approach the published one from resolution to resolution.
        for (const CollocationLevel& level : e.levels) {
            EXPECT_LT(std::fabs(level.delta - gasketDimension), 2e-5) << level.nodes;
        }
    }
}

TEST(Collocation, TheSameBitsOnOneThreadAndOnSeveral) {
    const CollocationEstimate one = collocationAt({0.5, 2.5}, 1e-5, 1);
    ASSERT_TRUE(one.applied) << one.why;
    for (int threads : {2, 3}) {
        const CollocationEstimate many = collocationAt({0.5, 2.5}, 1e-5, threads);
        ASSERT_EQ(many.levels.size(), one.levels.size());
        for (std::size_t i = 0; i < one.levels.size(); ++i) {
            EXPECT_EQ(std::memcmp(&many.levels[i].delta, &one.levels[i].delta, sizeof(double)), 0)
                << threads << " threads, level " << i;
        }
        EXPECT_EQ(many.error, one.error);
    }
}

TEST(Collocation, TheSlicesSymmetriesAndDeltaAtLeastOne) {
    // mu, its mirror image 2 - conj mu and its translate mu + 2: conjugate
    // groups (the mirror by complex conjugation and a change of generators),
    // built here each from its own parameter, so the pieces, discs and
    // branches all differ.
    // (More points and digits: the long tests.)
    for (const std::complex<double> mu : {std::complex<double>{0.5, 2.5}}) {
        const CollocationEstimate e = collocationAt(mu, 1e-6, 2);
        const CollocationEstimate mirror = collocationAt(2.0 - std::conj(mu), 1e-6, 2);
        const CollocationEstimate shifted = collocationAt(mu + 2.0, 1e-6, 2);
        ASSERT_TRUE(e.applied && mirror.applied && shifted.applied) << mu;
        EXPECT_LE(std::fabs(e.delta - mirror.delta), e.error + mirror.error) << mu;
        EXPECT_LE(std::fabs(e.delta - shifted.delta), e.error + shifted.error) << mu;
        EXPECT_GE(e.delta + e.error, 1.0) << mu;
        EXPECT_LT(e.delta, 2.0) << mu;
    }
}

TEST(Collocation, TheTailQuadratureSumsTheSeries) {
    // sum_{m >= M} (m + x0)^(-2s) f(1 / (m + x0)) for f analytic near [0, 1/(M + x0)],
    // summed directly to 10^6 terms and the rest by the integrals of its
    // first two terms in t (f(0) + f'(0) t; the next is below 1e-18): the
    // quadrature's points and weights give it to the sum's own accuracy.
    for (const double s : {0.8, 1.3, 1.9}) {
        const int start = 9;
        const double shift = 0.37;
        auto f = [](double t) { return std::exp(-3.0 * t) / (1.0 + 2.0 * t); };
        double direct = 0.0;
        const int last = 1000000;
        for (int m = last; m >= start; --m) direct += std::pow(m + shift, -2.0 * s) * f(1.0 / (m + shift));
        const double beyond = last + 0.5 + shift;
        direct += std::pow(beyond, 1.0 - 2.0 * s) / (2.0 * s - 1.0) * f(0.0) -
                  5.0 * std::pow(beyond, -2.0 * s) / (2.0 * s);
        double quadrature = 0.0;
        for (const auto& [t, w] : tailQuadrature(s, start, shift, 12)) quadrature += w * f(t);
        EXPECT_NEAR(quadrature, direct, 1e-13 * direct) << s;
    }
}

TEST(Collocation, DiscsHoldTheirImagesWithRoom) {
    const ChartGroup group = chartGroup({0.0, 2.0}, Fraction{0, 1});
    std::string why;
    const auto system = buildCollocationSystem(group, 4, why);
    ASSERT_TRUE(system) << why;
    ASSERT_GT(system->eta, 0.0);
    for (const CollocationBranch& b : system->branches) {
        const Disc& from = system->discs[b.from];
        const Disc wide{from.centre, (1.0 + system->eta) * from.radius};
        const Disc image = imageDisc(b.map, wide);
        const Disc& to = system->discs[b.to];
        // The image of the widened disc inside the target (to the rounding).
        EXPECT_LE(std::abs(image.centre - to.centre) + image.radius, to.radius * (1.0 + 1e-9))
            << system->pieces[b.from] << " -> " << system->pieces[b.to];
    }
    // Each piece's node, the limit point of its word followed by its last
    // letter for ever, lies in its disc.
    for (std::size_t j = 0; j < system->pieces.size(); ++j) {
        const std::string& w = system->pieces[j];
        const Point node = wordMatrix(group, w)(group.generatorFixedPoints[letterOf(w.back())]);
        EXPECT_LE(std::abs(node - system->discs[j].centre), system->discs[j].radius) << w;
    }
}

TEST(Collocation, CloseToACuspGivenAsMuItFallsBackToMcMullensMethod) {
    // 1 + 1.76i lies just above the cusp of 1/2 (1 + 1.732i), whose word is
    // not induced at a parameter given by -mu: nearly parabolic, it keeps the
    // discs from being mapped inside each other.
    DimensionRequest request;
    request.mu = {1.0, 1.76};
    request.threads = 2;
    const CollocationEstimate c = collocationAt(request.mu, 1e-8);
    EXPECT_FALSE(c.applied);
    EXPECT_FALSE(c.why.empty());
    const DimensionResult only = computeDimension(request, DimensionMethod::collocation, 8);
    EXPECT_TRUE(only.failed);
    const DimensionResult automatic = computeDimension(request, DimensionMethod::automatic, 3);
    ASSERT_FALSE(automatic.failed) << automatic.why;
    EXPECT_FALSE(automatic.collocation);
    EXPECT_FALSE(automatic.fallback.empty());
    EXPECT_GT(automatic.delta, 1.0);
}
