#pragma once

// The transfer operator of the induced system discretised by collocation on
// discs (Bandtlow and Jenkinson's method for analytic maps, as Pollicott and
// Vytnova use it for dimensions of limit sets).
//
// The eigenfunction h of L_s h(z) = sum_g |g'(z)|^s h(g z) is real-analytic
// on each piece's disc D, and so is the holomorphic function H(z, w) of two
// variables with h(z) = H(z, conj z), on D x conj(D). The weight factors as
// |g'(z)|^s = (c z + d)^-s conj(c w + d)^-s at w = conj z, each factor
// holomorphic on D (the pole -d/c lies outside), so
//   (L H)(z, w) = sum_g (c z + d)^-s H(g z, conj g (w)) conj((c w' + d)^-s),
// a sum of tensor products of one-variable operators K_g f(z) =
// (c z + d)^-s f(g z). H on a disc is held by its values at the N roots of
// unity on the disc's circle in each variable (an N x N matrix; for h real
// it is Hermitian), its interpolant the polynomial of degree N - 1 in each;
// K_g becomes the N x N matrix of the weights at the nodes times the
// Lagrange basis of the target disc at the images of the nodes, and the
// operator is H_j <- sum_g K_g H_i K_g^*, which maps positive semidefinite
// matrices to positive semidefinite ones: the leading eigenvalue is real and
// the power iteration finds it.
//
// Convergence. With every branch mapping its disc into its target's within
// the ratio 1 / (1 + eta) (collocation_system.hpp), the composition
// operators are nuclear on the discs' Hardy spaces and the interpolation's
// error in the leading eigenvalue falls like (1 + eta)^-N, exponentially in
// the nodes (Bandtlow and Jenkinson, Adv. Math. 2008).
//
// The tails. A family's maps from m = M on, g_m = m0 + m m1, are taken
// together: with t = 1 / (m + x0) the summand (m + x0)^(2s) K_m (.) K_m^* is
// analytic in t on [0, 1 / (M + x0)] (its singularities lie at
// |t| >= 1 / spread, six times further out), so it is replaced by its
// interpolant at Q Chebyshev points t_q, and the sum over m by weights
// W_q = sum_{m >= M} (m + x0)^(-2s) l_q(1 / (m + x0)): a few hundred terms
// summed directly and the rest in closed form, l_q expanded in powers of t
// and sum_m (m + x0)^(-2s-n) = zeta(2s + n, m + x0) (hurwitz_tail.hpp).
// Each t_q is a map of the family at the real m = 1 / t_q - x0.

#include <complex>
#include <vector>

#include "dimension/block_workers.hpp"
#include "dimension/collocation_system.hpp"

namespace corvane::dimension {

struct CollocationOperator {
    int nodes = 0;
    std::size_t pieces = 0;
    // The terms of each row piece, in a fixed order: target piece, weight and
    // K (N x N, row-major, real and imaginary parts apart) with its
    // conjugate transpose.
    std::vector<std::size_t> rowStart;  // pieces + 1
    std::vector<int> target;
    std::vector<double> weight;
    std::vector<double> kRe, kIm, hRe, hIm;  // N * N per term
};

CollocationOperator collocationOperator(const CollocationSystem& system, double s, int nodes,
                                        int tailNodes, BlockWorkers& workers);

// The leading eigenvalue, by the power iteration from (and into) h, which
// holds pieces * N * N values, real then imaginary parts per piece.
double leadingEigenvalue(const CollocationOperator& op, std::vector<double>& h,
                         BlockWorkers& workers);

// The tail weights W_q at the Chebyshev points t_q of [0, 1 / (start + shift)]
// (t_q then W_q), for tests.
std::vector<std::pair<double, double>> tailQuadrature(double s, int start, double shift,
                                                      int points);

}  // namespace corvane::dimension
