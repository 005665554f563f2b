// The closed forms of the chain tails against independent values: the
// Hurwitz zeta function at arguments where it is known exactly, and the
// tail sum of |m + beta|^(-2s) against the sum taken term by term far out
// with the remainder bounded by integrals.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "dimension/hurwitz_tail.hpp"

namespace {

using corvane::dimension::chainTail;
using corvane::dimension::hurwitzZeta;

TEST(HurwitzZeta, KnownValues) {
    const double pi = std::numbers::pi;
    struct Case {
        double sigma, a, expected;
    };
    const Case cases[] = {
        {2.0, 1.0, pi * pi / 6.0},                      // zeta(2)
        {4.0, 1.0, std::pow(pi, 4) / 90.0},             // zeta(4)
        {2.0, 0.5, pi * pi / 2.0},                      // (2^2 - 1) zeta(2)
        {2.0, 3.0, pi * pi / 6.0 - 1.0 - 0.25},         // zeta(2) less two terms
        {6.0, 2.0, std::pow(pi, 6) / 945.0 - 1.0},      // zeta(6) less one
        {2.6, 20.0, 0.0},                               // checked below by summing
    };
    for (const Case& c : cases) {
        double expected = c.expected;
        if (expected == 0.0) {
            // Term by term to n = 10^6, the rest between its integral bounds.
            for (int n = 0; n < 1000000; ++n) expected += std::pow(c.a + n, -c.sigma);
            expected += std::pow(c.a + 1e6, 1.0 - c.sigma) / (c.sigma - 1.0);
        }
        EXPECT_NEAR(hurwitzZeta(c.sigma, c.a), expected, 1e-14 * expected)
            << "sigma " << c.sigma << " a " << c.a;
    }
}

TEST(ChainTail, SumsTheTailOfTheChain) {
    struct Case {
        double s;
        std::complex<double> beta;
        int start;
    };
    const Case cases[] = {
        {1.3, {0.0, 0.0}, 8},    // the real Hurwitz case
        {1.3, {0.4, 3.0}, 8},    // far from the real axis
        {0.8, {-2.5, 1.0}, 10},  // s near 1/2, a negative shift
        {1.9, {5.0, -6.0}, 12},
    };
    for (const Case& c : cases) {
        // Term by term to 4 10^5 terms, then the rest as the integral of
        // (t + x)^(-2s) from the midpoint on (its error is far below 1e-15
        // of the whole for these s, since |m + beta| ~ m there).
        long double direct = 0.0L;
        const int terms = 400000;
        for (int m = c.start; m < c.start + terms; ++m) {
            direct += std::pow(static_cast<long double>(std::norm(static_cast<double>(m) + c.beta)), -static_cast<long double>(c.s));
        }
        const double rest = c.start + terms - 0.5 + c.beta.real();
        direct += std::pow(rest, 1.0 - 2.0 * c.s) / (2.0 * c.s - 1.0);
        EXPECT_NEAR(chainTail(c.s, c.beta, c.start), static_cast<double>(direct), 2e-12 * static_cast<double>(direct))
            << "s " << c.s << " beta " << c.beta << " from " << c.start;
    }
}

}  // namespace
