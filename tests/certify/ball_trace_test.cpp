#include <gtest/gtest.h>

#include <algorithm>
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
        // (here -i mu, the neighbour of the runs of 1/5 and 1/80, is within 1
        // of 2: the runs take the parabolic form)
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

// The run powers near parabolic neighbours (trace near 2, and near -2 in
// the lower half plane) in their form of ball_trace.cpp, against the
// stepwise walk at 1024 bits: at points next to the cusps of 1/1000,
// 999/1000 and 499/1000 the values overlap, and the run powers lose far
// fewer bits (the doubling of the Chebyshev pair loses about log2 k bits a
// doubling there, some 45 over a run of 999).
TEST(BallTraceRunPowers, NearParabolicNeighboursAgreeWithTheStepwiseWalk) {
    struct Case {
        Fraction fraction;
        double re, im;
    };
    const Case cases[] = {
        {{1, 1000}, 3.94781017764e-08, 1.9999901305221511},
        {{999, 1000}, 1.99999996, 1.99999},
        {{499, 1000}, 0.9999993683893395, 1.7320052283832107},
        {{1, 1000}, 0.001, -1.99999},
        {{1, 80}, 0.1, -1.9},
    };
    for (const Case& c : cases) {
        const SternBrocotPath path(c.fraction);
        Acb mu, a, da, b, db;
        acb_set_d_d(mu, c.re, c.im);
        traceBall(path, mu, 128, a, da);
        traceBallStepwise(path, mu, 4096, b, db);
        EXPECT_TRUE(acb_overlaps(a, b)) << c.fraction.p << "/" << c.fraction.q;
        EXPECT_TRUE(acb_overlaps(da, db)) << c.fraction.p << "/" << c.fraction.q;
        // 128 bits leave at least 90 in the value
        Mag value;
        acb_get_mag(value, b);
        mag_mul_2exp_si(value, value, -90);
        EXPECT_LT(mag_cmp(arb_radref(acb_realref(a)), value), 0) << c.fraction.p << "/" << c.fraction.q;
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

// The Taylor coefficients of tau at u0 against Cauchy's formula on values of
// tau alone: tau(u0 + r z) is a polynomial of degree at most q in z, so for
// M > max(q, k) points on the circle, c_k r^k = (1/M) sum_j tau(u0 + r w^j) w^(-jk)
// with w = e^(2 pi i / M), exactly. Fractions whose runs have neighbours of
// large denominator (3/34, 13/34) put the binomial terms of the shift
// (i u)^(2 kc) to the test. Over a ball about u0 the coefficients must hold
// those at u0.
TEST(BallTraceRunPowers, RescaledTaylorCoefficientsAgreeWithCauchysFormula) {
    constexpr slong prec = 256;
    constexpr int order = 6;
    for (const Fraction f : {Fraction{1, 2}, Fraction{2, 5}, Fraction{3, 7}, Fraction{3, 34},
                             Fraction{13, 34}}) {
        Acb u0, c[order + 1];
        acb_set_d_d(u0, 0.21, -0.13);
        corvane::certify::rescaledTaylorBall(f, u0, prec, order, c);
        const slong m = std::max<slong>(f.q, order) + 1;
        Acb radius, sum[order + 1], point, value, root, power;
        acb_set_d(radius, 0.125);
        for (slong j = 0; j < m; ++j) {
            // w^j = e^(2 pi i j / m)
            corvane::certify::Arb angle;
            arb_set_si(angle, 2 * j);
            arb_div_si(angle, angle, m, prec);
            arb_sin_cos_pi(acb_imagref(root), acb_realref(root), angle, prec);
            acb_mul(point, root, radius, prec);
            acb_add(point, point, u0, prec);
            corvane::certify::rescaledTraceBall(f, point, prec, value, nullptr);
            // value w^(-jk), k = 0 .. order
            acb_conj(root, root);
            acb_one(power);
            for (int k = 0; k <= order; ++k) {
                Acb term;
                acb_mul(term, value, power, prec);
                acb_add(sum[k], sum[k], term, prec);
                acb_mul(power, power, root, prec);
            }
        }
        for (int k = 0; k <= order; ++k) {
            Acb expected, scale;
            acb_pow_ui(scale, radius, static_cast<ulong>(k), prec);
            acb_mul_si(scale, scale, m, prec);
            acb_div(expected, sum[k], scale, prec);
            EXPECT_TRUE(acb_overlaps(c[k], expected)) << f.p << "/" << f.q << " c" << k;
            // and both tight, so that the overlap says something
            Mag bound;
            mag_set_ui_2exp_si(bound, 1, -100);
            EXPECT_LT(mag_cmp(arb_radref(acb_realref(c[k])), bound), 0) << f.p << "/" << f.q << " c" << k;
            EXPECT_LT(mag_cmp(arb_radref(acb_realref(expected)), bound), 0) << f.p << "/" << f.q << " c" << k;
        }
        // over a ball about u0
        Acb ball, over[order + 1];
        acb_set(ball, u0);
        mag_set_d(arb_radref(acb_realref(ball)), 1e-3);
        mag_set_d(arb_radref(acb_imagref(ball)), 1e-3);
        corvane::certify::rescaledTaylorBall(f, ball, prec, order, over);
        for (int k = 0; k <= order; ++k) {
            EXPECT_TRUE(acb_contains(over[k], c[k])) << f.p << "/" << f.q << " c" << k;
        }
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
