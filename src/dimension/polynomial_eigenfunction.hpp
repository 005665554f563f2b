#pragma once

// A test function polynomial on each piece for the proven bounds
// (dimension_bounds.hpp): on leaf i, with y = x - p_i (p_i the double centre
// of its disc),
//   f_i(x) = sum_{a+b<=k} F_ab y^a conj(y)^b,   F_ba = conj(F_ab),
// a real polynomial of degree k in (y, conj y), the leading eigenvector of
// the induced operator discretised to order k: the Taylor coefficients of
// L_s f at each leaf's centre to order k, from the polynomials of f at the
// images. For a branch x -> M(xi), xi = x or conj x, lower row (c, d), and
// P = (c xi + d)^(-s), Z = M(xi) - p_t (both holomorphic in xi),
//   |P|^2 f_t(M xi) = sum_ab F_ab (P Z^a) conj(P Z^b),
// so with A_a = P Z^a (Taylor series in xi - xi_p to order k, in closed form:
// ball_series.hpp) the coefficient of u^n conj(u)^l, u = xi - xi_p, is
// sum_ab F_ab A_a[n] conj(A_b[l]) (n and l swapped for a branch that
// reverses orientation, u = conj y). Where f is the true eigenfunction to
// order k on pieces of distortion epsilon, L_s f - lambda f vanishes at each
// centre to order k and is about epsilon^(k+1) over the piece. The chains'
// tails (from the power firstTail on) enter with their weight at the centre
// times the target's value at its centre, and no higher terms. This is an
// approximation and no part of any claim: whatever f it gives, the check in
// balls decides.

#include <vector>

#include "dimension/gasket_tree.hpp"

namespace corvane::dimension {

struct PolynomialFunction {
    int order = 0;
    // Leaf i's F_ab at [i * side * side + a * side + b], side = order + 1;
    // zero where a + b > order, F_ba = conj(F_ab) exactly, F_aa real.
    std::vector<Point> coefficients;
    double lambda = 0.0;  // the power iteration's eigenvalue

    int side() const { return order + 1; }
    Point coefficient(std::size_t leaf, int a, int b) const {
        return coefficients[(leaf * side() + a) * side() + b];
    }
    Point& coefficient(std::size_t leaf, int a, int b) {
        return coefficients[(leaf * side() + a) * side() + b];
    }
};

// One chain tail of a leaf's row, expanded about the leaf's centre to the
// test function's order k: H_{alpha j} (k + 1 coefficients each, at
// (alpha (k + 1) + j) (k + 1)), C_{alpha j, alpha' j'} (at ((alpha (k + 1) +
// j) (k + 1) + alpha') (k + 1) + j') and omega = w* - p_t.
struct TailExpansion {
    int target = 0;
    bool anti = false;
    std::vector<Point> h, c;
    Point omega;
};

// From the piecewise-constant eigenvector `start` (the higher coefficients
// zero), or from `warm` (the eigenfunction at a nearby s, of this order on
// this tree) where given, with each leaf's tails in the order of its row's
// tail terms.
PolynomialFunction polynomialEigenfunction(const GasketTree& tree, double s, int order,
                                           const std::vector<double>& start,
                                           const std::vector<std::vector<TailExpansion>>& tails,
                                           int threads, const PolynomialFunction* warm = nullptr);

}  // namespace corvane::dimension
