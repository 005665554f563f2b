/*
 * Sums the tail of a parabolic chain as a binomial series in Hurwitz zeta values, each found by
 * direct summation followed by Euler-Maclaurin.
 */
#include "dimension/hurwitz_tail.hpp"

#include <cmath>

namespace corvane::dimension {

double hurwitzZeta(double sigma, double a) {
    double sum = 0.0;
    while (a < 12.0) {
        sum += std::pow(a, -sigma);
        a += 1.0;
    }
    // B_2k for k = 1 .. 10.
    static constexpr double bernoulli[10] = {1.0 / 6,        -1.0 / 30,       1.0 / 42,
                                             -1.0 / 30,      5.0 / 66,        -691.0 / 2730,
                                             7.0 / 6,        -3617.0 / 510,   43867.0 / 798,
                                             -174611.0 / 330};
    sum += std::pow(a, 1.0 - sigma) / (sigma - 1.0) + 0.5 * std::pow(a, -sigma);
    // Term k: B_2k / (2k)! sigma (sigma + 1) ... (sigma + 2k - 2) a^(-sigma - 2k + 1).
    double factorial = 1.0, rising = sigma, power = std::pow(a, -sigma - 1.0);
    for (int k = 1; k <= 10; ++k) {
        factorial *= (2.0 * k - 1.0) * (2.0 * k);
        sum += bernoulli[k - 1] / factorial * rising * power;
        // Two more factors per step: term 1 uses sigma alone, term 2 uses sigma (sigma + 1) (sigma
        // + 2).
        rising *= (sigma + 2.0 * k - 1.0) * (sigma + 2.0 * k);
        power /= a * a;
    }
    return sum;
}

double chainTail(double s, std::complex<double> beta, int start) {
    const double a = start + beta.real();
    const double y2 = beta.imag() * beta.imag();
    double sum = 0.0, coefficient = 1.0;
    for (int k = 0; k < 200; ++k) {
        const double term = coefficient * hurwitzZeta(2.0 * s + 2.0 * k, a);
        sum += term;
        // The test is relative to the sum so far. A real beta makes the second term zero, so the
        // loop stops at k = 1.
        if (std::fabs(term) <= 1e-18 * std::fabs(sum)) break;
        // Ratio of consecutive binomials: binom(-s, k + 1) / binom(-s, k) = -(s + k) / (k + 1).
        coefficient *= -(s + k) / (k + 1.0) * y2;
    }
    return sum;
}

}  // namespace corvane::dimension
