#pragma once

// The group of a parameter mu in the bounded chart zeta = h / (z + i h),
// h = max(1, Im mu / 2), with its parabolic words.
//
// The limit set lies in the strip 0 <= Im z <= Im mu and reaches infinity
// (the fixed point of a); the lower half-plane is a component of the regular
// set, so the point -i h lies at distance at least h from the limit set and
// the Moebius map C(z) = h / (z + i h) carries the limit set into a bounded
// set of the zeta-plane of size about 1, infinity to 0. Hausdorff dimension is the same in both
// charts (C is bi-Lipschitz on the limit set for the spherical metric, and a
// Moebius map is conformal), and in the zeta-chart every generator's
// derivative is bounded on the limit set, so the transfer operator needs no
// special case at infinity. The generators are conjugated, C g C^-1, as
// matrices of determinant 1: |g'(zeta)| = 1 / |c zeta + d|^2.
//
// The parabolic words are the primitive words whose powers accumulate
// nowhere but at one fixed point with derivative 1 there: a and A (at
// infinity), the commutator abAB and its inverse BAba with their cyclic
// permutations (parabolic for every mu: tr abAB = -2), and at the cusp of p/q
// the Farey word W_{p/q} and its inverse with theirs. Each cyclic
// permutation P is kept as a pattern: an infinite word that begins with
// P P P ... for long runs lies near the fixed point of P, where the
// transfer operator's eigenfunction is singular (it grows like the inverse
// of the distance) and the operator must be induced (transfer_operator.hpp).

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "slice/fraction.hpp"

namespace corvane::dimension {

using Point = std::complex<double>;

// A Moebius map (a zeta + b) / (c zeta + d) of determinant 1.
struct Matrix {
    Point a{1.0, 0.0}, b{0.0, 0.0}, c{0.0, 0.0}, d{1.0, 0.0};
    Point operator()(Point z) const { return (a * z + b) / (c * z + d); }
};

Matrix operator*(const Matrix& x, const Matrix& y);
Matrix inverse(const Matrix& m);
// |m'(z)|^2 = 1 / |c z + d|^4 as its logarithm, log |m'(z)| = -log |c z + d|^2.
double logDerivative(const Matrix& m, Point z);

// Letters as in the group floor: a, b, A, B are 0, 1, 2, 3; the inverse of
// k is k + 2 mod 4.
using Letter = int;
inline constexpr Letter inverseLetter(Letter k) { return (k + 2) & 3; }
Letter letterOf(char name);

struct ChartGroup {
    Point mu;
    double chartDepth = 1.0;  // h
    std::array<Matrix, 4> generators;  // in the zeta-chart
    // The attracting fixed point of each generator (the only one where it
    // is parabolic), in the zeta-chart.
    std::array<Point, 4> generatorFixedPoints;
    // The cyclic permutations of the parabolic words, as letter strings.
    std::vector<std::string> patterns;
    // For each last letter k: zeta-points whose images under a word ending
    // in k mark the extent of its piece (the fixed points of the continuations
    // that may follow k: the two commutator words, k itself, and at a cusp the
    // parabolic word's permutations).
    std::array<std::vector<Point>, 4> markers;
};

// The group at mu; with a cusp, W_{p/q} is taken to be parabolic at mu.
ChartGroup chartGroup(Point mu, const std::optional<Fraction>& cusp);

Matrix wordMatrix(const ChartGroup& group, const std::string& word);
// N with P = sigma (I + N), sigma = +-1 the sign of the trace, for a
// parabolic P (trace +-2): N^2 = 0, so P^m = sigma^m (I + m N) and the maps
// of a parabolic chain are linear in m.
Matrix parabolicNilpotent(const Matrix& period);
// The attracting fixed point (the only one, for a parabolic matrix).
Point attractingFixedPoint(const Matrix& m);

}  // namespace corvane::dimension
