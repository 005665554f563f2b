#pragma once

// A test function affine on each piece for the proven bounds
// (dimension_bounds.hpp): f_i(x) = a_i + Re(b_i (x - p_i)) on leaf i, p_i the
// centre of its disc, the leading eigenvector of the induced operator
// discretised to first order: the value and the gradient of L_s f at each
// leaf's centre, from the values and gradients of f at the images,
//   (L_s f)(x) = sum_B |c xi + d|^(-2s) f_t(M xi),   xi = x or conj x,
// with P = (c xi + d)^(-s), Q = (M xi - p_t) P (holomorphic in xi):
//   value    a_t |P|^2 + Re(b_t Q conj P),
//   gradient a_t 2 conj(P) P' + b_t Q' conj(P) + conj(b_t Q) P'
// (the gradient g written so that the linear part is Re(g y), y = xi - xi_p;
// conjugated for a branch that reverses orientation). Where f is the true
// eigenfunction to first order on pieces of distortion epsilon, the min-max
// inequalities hold to within about epsilon^2, not epsilon: the enclosure is
// narrower by about that factor than with f constant on the pieces. The
// chains' tails (from the power firstTail on) enter with their value at the
// centre and no gradient; their weight is small there. This is an
// approximation, and is no part of any claim: whatever f it gives, the
// check in balls decides.

#include <vector>

#include "dimension/gasket_tree.hpp"

namespace corvane::dimension {

struct AffineFunction {
    std::vector<double> a;
    std::vector<Point> b;
    double lambda = 0.0;  // the power iteration's eigenvalue
};

// From the piecewise-constant eigenvector `start` (with b = 0).
AffineFunction affineEigenfunction(const GasketTree& tree, double s, const std::vector<double>& start,
                                   int threads);

}  // namespace corvane::dimension
