#include <gtest/gtest.h>

#include <complex>
#include <functional>

#include "certify/arb_ball.hpp"
#include "certify/ball_trace.hpp"

namespace {

using corvane::Fraction;
using corvane::SternBrocotPath;
using corvane::certify::Acb;
using Poly = std::function<std::complex<long double>(std::complex<long double>)>;

const std::complex<long double> i{0.0L, 1.0L};

// The traces of the first words as polynomials in mu, worked out by hand from
// tr W_{0/1} = -i mu, tr W_{1/0} = 2, tr W_{1/1} = -i mu + 2i, with their
// derivatives.
struct PolynomialCase {
    const char* name;
    Fraction fraction;
    Poly trace;
    Poly derivative;
};

class BallTraceOfKnownWords : public ::testing::TestWithParam<PolynomialCase> {};

std::complex<long double> midpoint(const Acb& z) {
    return {static_cast<long double>(arf_get_d(arb_midref(acb_realref(z)), ARF_RND_NEAR)),
            static_cast<long double>(arf_get_d(arb_midref(acb_imagref(z)), ARF_RND_NEAR))};
}

TEST_P(BallTraceOfKnownWords, EnclosesThePolynomialAndItsDerivative) {
    const auto& c = GetParam();
    const SternBrocotPath path(c.fraction);
    for (const auto mu : {std::complex<long double>(0.25L, 1.5L), std::complex<long double>(1.0L, 2.0L),
                          std::complex<long double>(-0.75L, 0.5L)}) {
        Acb point, value, derivative;
        acb_set_d_d(point, static_cast<double>(mu.real()), static_cast<double>(mu.imag()));
        traceBall(path, point, 128, value, derivative);
        const auto expected = c.trace(mu);
        const auto expectedDerivative = c.derivative(mu);
        EXPECT_NEAR(static_cast<double>(std::abs(midpoint(value) - expected)), 0.0, 1e-14);
        EXPECT_NEAR(static_cast<double>(std::abs(midpoint(derivative) - expectedDerivative)), 0.0,
                    1e-14);
        // The points are exact dyadic numbers, so the balls stay tight.
        for (const Acb* ball : {&value, &derivative}) {
            EXPECT_LT(mag_cmp_2exp_si(arb_radref(acb_realref(*ball)), -100), 0);
            EXPECT_LT(mag_cmp_2exp_si(arb_radref(acb_imagref(*ball)), -100), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, BallTraceOfKnownWords,
    ::testing::Values(
        PolynomialCase{"W01", {0, 1}, [](auto mu) { return -i * mu; }, [](auto) { return -i; }},
        PolynomialCase{"W11", {1, 1}, [](auto mu) { return -i * mu + 2.0L * i; },
                       [](auto) { return -i; }},
        PolynomialCase{"W12", {1, 2}, [](auto mu) { return -mu * mu + 2.0L * mu - 2.0L; },
                       [](auto mu) { return -2.0L * mu + 2.0L; }},
        PolynomialCase{"W13", {1, 3},
                       [](auto mu) {
                           return i * mu * mu * mu - 2.0L * i * mu * mu + 3.0L * i * mu - 2.0L * i;
                       },
                       [](auto mu) { return 3.0L * i * mu * mu - 4.0L * i * mu + 3.0L * i; }},
        // 2/3 is the mirror of 1/3: tr W_{2/3}(mu) = conj tr W_{1/3}(2 - conj mu)
        PolynomialCase{"W23", {2, 3},
                       [](auto mu) {
                           const auto m = 2.0L - std::conj(mu);
                           return std::conj(i * m * m * m - 2.0L * i * m * m + 3.0L * i * m - 2.0L * i);
                       },
                       [](auto mu) {
                           const auto m = 2.0L - std::conj(mu);
                           return -std::conj(3.0L * i * m * m - 4.0L * i * m + 3.0L * i);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using corvane::certify::Acb;
using corvane::certify::Mag;

// The run powers against the step by step walk, a different evaluation of
// the same recursion, on words with long runs (1/80 is one run of 79 turns):
// the balls must overlap, and the run powers' must be the narrower.
TEST(BallTraceRunPowers, AgreeWithTheStepwiseWalkOnLongRuns) {
    for (const Fraction f : {Fraction{1, 5}, Fraction{1, 80}, Fraction{3, 34}, Fraction{7, 80},
                             Fraction{13, 34}, Fraction{41, 100}, Fraction{99, 100}}) {
        const SternBrocotPath path(f);
        Acb mu, a, da, b, db;
        acb_set_d_d(mu, 0.3, 1.9);
        traceBall(path, mu, 256, a, da);
        traceBallStepwise(path, mu, 256, b, db);
        EXPECT_TRUE(acb_overlaps(a, b)) << f.p << "/" << f.q;
        EXPECT_TRUE(acb_overlaps(da, db)) << f.p << "/" << f.q;
        EXPECT_LE(mag_cmp(arb_radref(acb_realref(a)), arb_radref(acb_realref(b))), 0) << f.p << "/" << f.q;
        // and tight: 256 bits leave well over 150
        Mag value, radius;
        acb_get_mag(value, a);
        mag_mul_2exp_si(value, value, -150);
        EXPECT_LT(mag_cmp(arb_radref(acb_realref(a)), value), 0) << f.p << "/" << f.q;
    }
}

// tau(u) = (i u)^q tr W_{p/q}(2p/q + 1/u), from the rescaled recursion and
// from the plain trace at the point.
TEST(BallTraceRunPowers, TheRescaledTraceIsTheScaledTrace) {
    for (const Fraction f : {Fraction{1, 2}, Fraction{3, 7}, Fraction{1, 80}, Fraction{13, 34}}) {
        Acb u, tau, mu, t, scale;
        acb_set_d_d(u, 0.05, -0.02);
        corvane::certify::rescaledTraceBall(f, u, 256, tau, nullptr);
        acb_inv(mu, u, 256);
        Acb mean;
        acb_set_si(mean, 2 * f.p);
        acb_div_si(mean, mean, f.q, 256);
        acb_add(mu, mu, mean, 256);
        traceBall(SternBrocotPath(f), mu, 256, t, nullptr);
        acb_mul_onei(scale, u);
        acb_pow_ui(scale, scale, static_cast<ulong>(f.q), 256);
        acb_mul(t, t, scale, 256);
        EXPECT_TRUE(acb_overlaps(tau, t)) << f.p << "/" << f.q;
    }
}

// The Taylor coefficients of tr W_{1/3} = i mu^3 - 2i mu^2 + 3i mu - 2i:
// c1 = 3i mu^2 - 4i mu + 3i, c2 = 3i mu - 2i, c3 = i.
TEST(BallTraceRunPowers, TaylorCoefficientsOfOneThird) {
    const std::complex<long double> mu(0.25L, 1.5L);
    Acb point, c[4];
    acb_set_d_d(point, 0.25, 1.5);
    corvane::certify::traceTaylorBall(SternBrocotPath(Fraction{1, 3}), point, 128, 3, c);
    const std::complex<long double> expected[] = {
        i * mu * mu * mu - 2.0L * i * mu * mu + 3.0L * i * mu - 2.0L * i,
        3.0L * i * mu * mu - 4.0L * i * mu + 3.0L * i, 3.0L * i * mu - 2.0L * i, i};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(static_cast<double>(std::abs(midpoint(c[k]) - expected[k])), 0.0, 1e-14) << k;
    }
}

}  // namespace
