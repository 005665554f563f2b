#pragma once

// Where a word's matrix puts a region that holds a branch's limit points,
// against the window: the pruning test of the limit search, per node.
//
// The branch of w b is w(Lambda_b), of w B is w(Lambda_B), and a word ending
// in a (A) has its branch in its image of a half-plane right (left) of both
// (limit_search.hpp). A Möbius map takes a disc not holding its pole to a
// disc and a half-plane to a disc, found here in closed form; whenever the
// image holds infinity the answer is `partly`. The image is widened by a
// relative 1e-9 and 1e-12 of its centre's modulus against the rounding of
// this computation, which is a few units of 2^-53 of the same sizes. This
// decides only which branches are searched (an estimate of the window's
// content, as sound as the regions), never a vertex's value.

#include <algorithm>
#include <cmath>

#include "group/mobius.hpp"
#include "limit/limit_search.hpp"
#include "slice/complex.hpp"

namespace corvane::limit {

// A disc, or a half-plane Re z >= x (right) or Re z <= x (left) with infinity.
struct Region {
    enum Kind { disc, rightOf, leftOf } kind = disc;
    Complex centre;
    double radius = 0.0;
    double x = 0.0;
};

enum class Fit { outside, inside, partly };

inline Fit fitDisc(Complex centre, double radius, const Window& w) {
    if (!(radius >= 0.0) || !std::isfinite(radius) || !std::isfinite(centre.re) ||
        !std::isfinite(centre.im)) {
        return Fit::partly;
    }
    const double dx = std::max({w.left - centre.re, 0.0, centre.re - w.right});
    const double dy = std::max({w.bottom - centre.im, 0.0, centre.im - w.top});
    if (dx * dx + dy * dy > radius * radius) return Fit::outside;
    if (centre.re - radius >= w.left && centre.re + radius <= w.right &&
        centre.im - radius >= w.bottom && centre.im + radius <= w.top) {
        return Fit::inside;
    }
    return Fit::partly;
}

inline Complex conj(Complex z) { return {z.re, -z.im}; }
inline double norm2(Complex z) { return z.re * z.re + z.im * z.im; }

// Where m puts a region; `partly` whenever the image holds infinity. The
// image is widened a little against the rounding of this computation.
inline Fit fitImage(const Mobius& m, const Region& r, const Window& w) {
    constexpr double widen = 1.0 + 1e-9;
    if (r.kind == Region::disc) {
        const Complex den = m.c * r.centre + m.d;
        const double denominator = norm2(den) - norm2(m.c) * r.radius * r.radius;
        if (!(denominator > 0.0)) return Fit::partly;
        const Complex centre =
            ((m.a * r.centre + m.b) * conj(den) - m.a * conj(m.c) * (r.radius * r.radius)) *
            (1.0 / denominator);
        return fitDisc(centre, r.radius / denominator * widen + 1e-12 * abs(centre), w);
    }
    const bool right = r.kind == Region::rightOf;
    if (m.c.re == 0.0 && m.c.im == 0.0) {
        // A translate z + b (a power of a): the half-plane moves along.
        const double edge = r.x + m.b.re;
        if (right ? edge > w.right : edge < w.left) return Fit::outside;
        return Fit::partly;
    }
    const Complex pole = -m.d / m.c;
    if (right ? pole.re >= r.x : pole.re <= r.x) return Fit::partly;
    // z -> c z + d takes the half-plane to one without 0, whose nearest
    // boundary point to 0 is zeta0; 1/zeta takes that to the disc on the
    // diameter [0, 1/zeta0], and m(z) = a/c - 1/(c (c z + d)).
    const Complex p0 = m.c * Complex{r.x, 0.0} + m.d;
    const Complex e = m.c * I;
    const Complex zeta0 = p0 - e * ((conj(e) * p0).re / norm2(e));
    const Complex inverse = Complex{1.0, 0.0} / (m.c * zeta0 * 2.0);
    const Complex centre = m.a / m.c - inverse;
    return fitDisc(centre, abs(inverse) * widen + 1e-12 * abs(centre), w);
}

}  // namespace corvane::limit
