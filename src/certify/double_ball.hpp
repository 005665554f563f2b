#pragma once

// Complex balls of doubles: a disc { z : |z - m| <= r } with a midpoint m of
// two doubles and a radius r, whose operations enclose, as Arb's balls do,
// every result for every point of their inputs, at a few nanoseconds an
// operation instead of Arb's hundred.
//
// Theorem (midpoint-radius arithmetic; S. M. Rump, "Fast and parallel
// interval arithmetic", BIT 39, 1999, for the real case; the complex discs
// of Gargantini and Henrici). For discs A = (a, ra), B = (b, rb) and any
// z in A, w in B:
//     |(z + w) - (a + b)| <= ra + rb,
//     |z w - a b| = |a (w - b) + b (z - a) + (z - a)(w - b)|
//                 <= |a| rb + |b| ra + ra rb.
// So a disc about the computed midpoint whose radius adds the error of that
// midpoint to these bounds holds every result.
//
// The midpoint's error. In round-to-nearest (IEEE 754 binary64, the default
// mode, never changed here), with u = 2^-53 and x = fl(t) the rounded result
// of an exact t: |t - x| <= u |x| in the normal range (t = x / (1 + d),
// |d| <= u: Higham, Accuracy and Stability, Thm 2.2 and (2.5)), and a sum or
// a difference that falls below the normal range is exact; a product adds at
// most eta = 2^-1075 (half the smallest subnormal) in the subnormal range.
// With p1 = fl(ar br), p2 = fl(ai bi), p3 = fl(ar bi), p4 = fl(ai br),
// mr = fl(p1 - p2), mi = fl(p3 + p4), the real part's error is at most
// u |p1| + u |p2| + u |mr| + 2 eta and the imaginary part's likewise, so the
// error of the midpoint mr + i mi is at most (the modulus is at most the sum
// of the parts)
//     u (|mr| + |mi| + |p1| + |p2| + |p3| + |p4|) + 4 eta,
// every term a computed double; for a sum, u (|mr| + |mi|). Multiplying
// by 2 is exact (or overflows).
//
// The radius is rounded upward by a final factor. Every operation on the
// radius's terms acts on non-negative doubles, in round-to-nearest; each
// term is first raised to at least F = 2^-500 (a larger bound is still a
// bound), so that no product or square of two of them falls below the
// normal range (F^2 = 2^-1000), and an exact result t of an operation with
// rounded value x then satisfies t <= x / (1 - u) (sqrt too, correctly
// rounded). By induction over the expression, with + and * monotone on
// non-negative numbers, the exact radius expression of inputs that are
// themselves upper bounds is at most R / (1 - u)^k, R its computed value
// and k the depth of the expression (at most 64 here). The stored radius is
// fl(R c) with c = 1 + 2^-44: fl(R c) >= R c (1 - u) >= R / (1 - u)^k for
// every k up to about 2^9. |a| is sqrt(ar^2 + ai^2) computed so; F also
// stands for the 4 eta of the four products (F > 2^-1073). Radii below
// 2^-500 are so rounded up to it: nothing computed here comes near.
// Floating-point subnormals would also cost a hundred cycles an operand.
//
// Where it stops holding: when a midpoint or radius overflows (|z| about
// 2^512 already, since |a| squares the parts) or turns into NaN. Every such
// ball is not finite, and finite() says so: the caller must then take Arb's
// ball, whose exponents do not overflow (ball_trace.hpp does). Below the
// double range nothing is lost but tightness: radii never drop below
// 2^-500, and a midpoint product that underflows is covered by the F term.
// The midpoints of the inputs must be exact: a ball converted from Arb's
// gets the rounding of its midpoint added to its radius (fromAcb). The
// rounding mode must be the default, round-to-nearest; and the build must
// not contract a * b + c into a fused operation (-ffp-contract=off, as the
// project builds), although the bounds above would hold for a fused one
// too.

#include <acb.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane::certify {

struct DoubleBall {
    double re = 0.0;
    double im = 0.0;
    double rad = 0.0;  // >= +0
};

namespace doubleball {

inline constexpr double unitRoundoff = 0x1p-53;
inline constexpr double termFloor = 0x1p-500;  // F
inline constexpr double roundingFactor = 1.0 + 0x1p-44;  // c

// The next double above x >= +0 (x itself when it is +infinity or NaN): for
// x + 0.0 (which makes -0 into +0) the bits of a finite non-negative double
// count up in the order of the values, so adding 1 steps to the next one;
// the bits of +infinity and of every NaN are not below 0x7ff0000000000000
// (a NaN with the sign set is above it) and are left. Used where a bound is
// rounded up once (the conversions), not in the arithmetic.
inline double nextUp(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x + 0.0);
    return std::bit_cast<double>(bits + static_cast<std::uint64_t>(bits < 0x7ff0000000000000u));
}

// Upper bounds of sums, products and moduli of non-negative doubles, each
// rounded up on its own (for the conversions).
inline double addUp(double a, double b) { return nextUp(a + b); }
inline double mulUp(double a, double b) { return nextUp(a * b); }
inline double modulusUp(double re, double im) {
    return nextUp(std::sqrt(addUp(mulUp(re, re), mulUp(im, im))));
}

// max(x, F), NaN kept.
inline double floored(double x) { return x < termFloor ? termFloor : x; }

// sqrt(ar^2 + ai^2) from the floored parts, to be rounded up with the rest.
inline double modulusTerm(double re, double im) {
    const double r = floored(std::fabs(re)), i = floored(std::fabs(im));
    return std::sqrt(r * r + i * i);
}

// The stored radius of a computed radius expression (see above).
inline double roundedUp(double r) { return r * roundingFactor; }

}  // namespace doubleball

inline bool finite(const DoubleBall& x) {
    return std::isfinite(x.re) && std::isfinite(x.im) && std::isfinite(x.rad);
}

[[gnu::always_inline]] inline DoubleBall add(const DoubleBall& a, const DoubleBall& b) {
    using namespace doubleball;
    DoubleBall r;
    r.re = a.re + b.re;
    r.im = a.im + b.im;
    const double error = floored(std::fabs(r.re) + std::fabs(r.im)) * unitRoundoff;
    r.rad = roundedUp(floored(a.rad) + floored(b.rad) + error);
    return r;
}

inline DoubleBall sub(const DoubleBall& a, const DoubleBall& b) {
    return add(a, DoubleBall{-b.re, -b.im, b.rad});
}

// Exact, or not finite.
inline DoubleBall twice(const DoubleBall& a) { return DoubleBall{2 * a.re, 2 * a.im, 2 * a.rad}; }

[[gnu::always_inline]] inline DoubleBall mul(const DoubleBall& a, const DoubleBall& b) {
    using namespace doubleball;
    const double p1 = a.re * b.re, p2 = a.im * b.im, p3 = a.re * b.im, p4 = a.im * b.re;
    DoubleBall r;
    r.re = p1 - p2;
    r.im = p3 + p4;
    const double terms = (std::fabs(r.re) + std::fabs(r.im)) +
                         ((std::fabs(p1) + std::fabs(p2)) + (std::fabs(p3) + std::fabs(p4)));
    const double error = floored(terms) * unitRoundoff + termFloor;
    const double ra = floored(a.rad), rb = floored(b.rad);
    const double spread = modulusTerm(a.re, a.im) * rb + modulusTerm(b.re, b.im) * ra + ra * rb;
    r.rad = roundedUp(spread + error);
    return r;
}

// The convolution term sum_{i=0..k} x[i] y[k-i] of two truncated power
// series, in one pass: each product's midpoint error bounded as in mul, the
// rounding of each partial sum by u times its computed parts, the spreads
// summed, and one rounding up at the end (the expression's depth stays
// below 64 for k <= 6). xModulus and yModulus hold modulusTerm of the
// midpoints, xRadius, yRadius the floored radii and xSum, ySum the sums
// |re| + |im| of the midpoints, computed once for the whole series: the
// four products' |p| sum to at most (1 + u) times the product of the sums,
// and the computed product is covered, with the rest, by the final factor.
[[gnu::always_inline]] inline DoubleBall convolution(const DoubleBall* x, const double* xModulus,
                                                     const double* xRadius, const double* xSum,
                                                     const DoubleBall* y, const double* yModulus,
                                                     const double* yRadius, const double* ySum,
                                                     int k) {
    using namespace doubleball;
    double re = 0.0, im = 0.0, terms = 0.0, spread = 0.0;
    for (int i = 0; i <= k; ++i) {
        const DoubleBall& a = x[i];
        const DoubleBall& b = y[k - i];
        const double p1 = a.re * b.re, p2 = a.im * b.im, p3 = a.re * b.im, p4 = a.im * b.re;
        const double pr = p1 - p2, pi = p3 + p4;
        // |p1| + |p2| + |p3| + |p4| <= (|ar| + |ai|)(|br| + |bi|) (1 + u):
        // one product of the parts' sums, formed once a coefficient.
        terms += (std::fabs(pr) + std::fabs(pi)) + xSum[i] * ySum[k - i];
        if (i == 0) {
            re = pr;
            im = pi;
        } else {
            re += pr;
            im += pi;
            terms += std::fabs(re) + std::fabs(im);
        }
        spread += xModulus[i] * yRadius[k - i] + yModulus[k - i] * xRadius[i] +
                  xRadius[i] * yRadius[k - i];
    }
    const double error = floored(terms) * unitRoundoff + termFloor * static_cast<double>(k + 1);
    return DoubleBall{re, im, roundedUp(spread + error)};
}

// a times the exact real k.
inline DoubleBall mulReal(const DoubleBall& a, double k) {
    using namespace doubleball;
    DoubleBall r;
    r.re = a.re * k;
    r.im = a.im * k;
    const double error = floored(std::fabs(r.re) + std::fabs(r.im)) * unitRoundoff + termFloor;
    r.rad = roundedUp(floored(a.rad) * floored(std::fabs(k)) + error);
    return r;
}

// A disc holding the ball x (its midpoint rounded to doubles, the rounding
// and the box's corners added to the radius); not finite when x is not or
// lies outside the double range.
DoubleBall fromAcb(acb_srcptr x);

// A ball holding the disc x (the square about its midpoint of half-width
// its radius, rounded up).
void toAcb(const DoubleBall& x, acb_ptr result);

// An exact real as a ball: k rounded to a double, with that rounding.
DoubleBall fromArf(arf_srcptr k);

}  // namespace corvane::certify
