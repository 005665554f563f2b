#pragma once

// The tails of the parabolic chains in closed form.
//
// Along a chain the matrices are E R (I + m N) T with N nilpotent (a
// parabolic matrix P of trace 2 sigma is sigma (I + N), N^2 = 0, so
// P^m = sigma^m (I + m N)); the derivative of the m-th map at a point is
// 1 / |u + m v|^2 with u, v fixed complex numbers, and the tail of the
// transfer operator's sum is
//   sum_{m >= M} |u + m v|^(-2s) = |v|^(-2s) sum_{m >= M} |m + beta|^(-2s),
// beta = u / v. With beta = x + i y,
//   |m + beta|^(-2s) = ((m + x)^2 + y^2)^(-s)
//                    = sum_k binom(-s, k) y^(2k) (m + x)^(-2s-2k),
// which converges for |y| < m + x, and summed over m gives the Hurwitz
// zeta function: sum_k binom(-s, k) y^(2k) zeta(2s + 2k, M + x). The
// callers take M with |y| < (M + x) / 2, so the terms fall by at least a
// factor of four each (times (s + k)/(k + 1)).
//
// zeta(sigma, a) = sum_{n >= 0} (a + n)^-sigma for sigma > 1 by
// Euler-Maclaurin from a >= 12 on: the first terms summed while a < 12, then
// the integral, half the first term and ten Bernoulli corrections; the
// remainder is below the next correction, B_22 / 22! (sigma)_21 a^(-sigma-21),
// under 1e-17 of the sum for sigma <= 8 and a >= 12 (and smaller still for
// the larger sigma of the later terms, which are themselves tiny).

#include <complex>

namespace corvane::dimension {

double hurwitzZeta(double sigma, double a);

// sum_{m >= start} |m + beta|^(-2s), for s > 1/2 and |Im beta| < (start + Re beta) / 2.
double chainTail(double s, std::complex<double> beta, int start);

}  // namespace corvane::dimension
