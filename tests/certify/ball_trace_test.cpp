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
