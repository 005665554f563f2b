#pragma once

// Complex balls with double-double midpoints: a disc { z : |z - m| <= r }
// whose midpoint's parts are each the unevaluated sum hi + lo of two doubles
// (about 106 bits), and whose radius r is one double. They enclose, as the
// discs of doubles of double_ball.hpp do, every result for every point of
// their inputs, with a rounding some 2^-50 of theirs, at a fraction of the
// cost of Arb's balls at 128 bits: for the value and the derivative at an
// exact point (the direct test's f(c) and f'(c), the tube's centres), where
// the rounding alone sets the width of the Krawczyk set.
//
// Theorem. The radius arithmetic is that of double_ball.hpp: for discs A, B
// and any z in A, w in B, |z w - a b| <= |a| rb + |b| ra + ra rb and
// |(z + w) - (a + b)| <= ra + rb, so a disc about the computed midpoint
// whose radius adds the midpoint's error to these spreads holds every
// result; |a| <= |a_hi| + |a_lo| (the moduli of the two doubles' complex
// numbers) by the triangle inequality.
//
// The midpoint's error. In round-to-nearest (binary64, u = 2^-53), an
// operation's exact result t and its rounded value x satisfy
// |t - x| <= u |x| in the normal range (Higham, Accuracy and Stability,
// (2.5)); a sum or a difference that falls below it is exact, and a product
// or a fused product loses at most eta = 2^-1075 there. Two error-free
// transformations are used:
// - TwoSum(a, b) = (s, e) with s = fl(a + b) and s + e = a + b exactly, for
//   every pair of finite doubles whose sum does not overflow (Knuth, TAOCP
//   vol. 2, 4.2.2, Theorem B; six additions, no branch);
// - TwoProd(a, b) = (p, e) with p = fl(a b) and e = fl(a b - p) by one
//   fused multiply-add (std::fma, correctly rounded by IEEE 754 whether in
//   hardware or in the library): a b - p is a double in the normal range,
//   so e is exact there; in general |a b - p - e| <= u |e| + eta.
// A product's real part (the imaginary part likewise) is
//     x_r y_r - x_i y_i = (p1 + e1) - (p2 + e2)
//         + (x_rh y_rl + x_rl y_rh - x_ih y_il - x_il y_ih)
//         + (x_rl y_rl - x_il y_il),
// with (p1, e1), (p2, e2) the TwoProd of the high parts and
// (s, e3) = TwoSum(p1, -p2). The middle terms are formed in doubles and
// summed with e1 - e2 and e3 into t, each product and each sum rounded
// once; the last bracket is left out; and the result is TwoSum(s, t), exact.
// So the error of the real part is at most u times the sum of the moduli of
// the computed products and partial sums (and of e1, e2), plus the left-out
// |x_rl y_rl| + |x_il y_il|, plus a few eta; over both parts the left-out
// terms are at most (|x_rl| + |x_il|)(|y_rl| + |y_il|). A sum's part:
// TwoSum of the high parts (s, e), t = fl(fl(x_l + y_l) + e), TwoSum(s, t):
// error at most u (|fl(x_l + y_l)| + |t|). Twice a ball is exact.
//
// The radius is rounded up as in double_ball.hpp: every term raised to at
// least F = 2^-500 (F also covers the few eta of an operation, F > 2^-1070),
// the expression in non-negative doubles of depth below 64, and the stored
// radius its value times 1 + 2^-44; so the stored radius is at least the
// exact value of the bound.
//
// Where it stops holding: when a part overflows or turns into NaN (the
// moduli square the parts, so about 2^511): finite() says so and the caller
// takes another ball. The rounding mode must be round-to-nearest, and the
// compiler must not contract or reassociate (-ffp-contract=off, no
// -ffast-math, as the project builds): TwoSum's exactness rests on each
// operation being rounded as written. A midpoint converted from Arb's has
// its rounding to 106 bits added to the radius (fromAcb).

#include <acb.h>

#include <cmath>

#include "certify/double_ball.hpp"

namespace corvane::certify {

struct DoubleDoubleBall {
    double reHi = 0.0, reLo = 0.0;
    double imHi = 0.0, imLo = 0.0;
    double rad = 0.0;  // >= +0
};

namespace doubledouble {

// s + e = a + b exactly.
[[gnu::always_inline]] inline void twoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// The midpoint's modulus bound |hi| + |lo| of one ball, before rounding up.
inline double modulusTerm(const DoubleDoubleBall& x) {
    return doubleball::modulusTerm(x.reHi, x.imHi) +
           (std::fabs(x.reLo) + std::fabs(x.imLo));
}

}  // namespace doubledouble

inline bool finite(const DoubleDoubleBall& x) {
    return std::isfinite(x.reHi) && std::isfinite(x.reLo) && std::isfinite(x.imHi) &&
           std::isfinite(x.imLo) && std::isfinite(x.rad);
}

[[gnu::always_inline]] inline DoubleDoubleBall add(const DoubleDoubleBall& x,
                                                   const DoubleDoubleBall& y) {
    using namespace doubleball;
    using doubledouble::twoSum;
    DoubleDoubleBall r;
    double s, e;
    twoSum(x.reHi, y.reHi, s, e);
    const double lowRe = x.reLo + y.reLo;
    const double tRe = lowRe + e;
    twoSum(s, tRe, r.reHi, r.reLo);
    twoSum(x.imHi, y.imHi, s, e);
    const double lowIm = x.imLo + y.imLo;
    const double tIm = lowIm + e;
    twoSum(s, tIm, r.imHi, r.imLo);
    const double terms = (std::fabs(lowRe) + std::fabs(tRe)) + (std::fabs(lowIm) + std::fabs(tIm));
    r.rad = roundedUp(floored(x.rad) + floored(y.rad) + floored(terms) * unitRoundoff);
    return r;
}

inline DoubleDoubleBall sub(const DoubleDoubleBall& x, const DoubleDoubleBall& y) {
    return add(x, DoubleDoubleBall{-y.reHi, -y.reLo, -y.imHi, -y.imLo, y.rad});
}

// Exact, or not finite.
inline DoubleDoubleBall twice(const DoubleDoubleBall& x) {
    return DoubleDoubleBall{2 * x.reHi, 2 * x.reLo, 2 * x.imHi, 2 * x.imLo, 2 * x.rad};
}

[[gnu::always_inline]] inline DoubleDoubleBall mul(const DoubleDoubleBall& x,
                                                   const DoubleDoubleBall& y) {
    using namespace doubleball;
    using doubledouble::twoSum;
    DoubleDoubleBall r;
    // real: x_r y_r - x_i y_i
    const double p1 = x.reHi * y.reHi, e1 = std::fma(x.reHi, y.reHi, -p1);
    const double p2 = x.imHi * y.imHi, e2 = std::fma(x.imHi, y.imHi, -p2);
    double s, e3;
    twoSum(p1, -p2, s, e3);
    const double c1 = x.reHi * y.reLo, c2 = x.reLo * y.reHi;
    const double c3 = x.imHi * y.imLo, c4 = x.imLo * y.imHi;
    const double a1 = c1 + c2, a2 = c3 + c4, a3 = a1 - a2, a4 = e1 - e2, a5 = a3 + a4;
    const double t = a5 + e3;
    twoSum(s, t, r.reHi, r.reLo);
    const double termsRe = ((std::fabs(e1) + std::fabs(e2)) +
                            ((std::fabs(c1) + std::fabs(c2)) + (std::fabs(c3) + std::fabs(c4)))) +
                           (((std::fabs(a1) + std::fabs(a2)) + (std::fabs(a3) + std::fabs(a4))) +
                            (std::fabs(a5) + std::fabs(t)));
    // imaginary: x_r y_i + x_i y_r
    const double q1 = x.reHi * y.imHi, f1 = std::fma(x.reHi, y.imHi, -q1);
    const double q2 = x.imHi * y.reHi, f2 = std::fma(x.imHi, y.reHi, -q2);
    double v, f3;
    twoSum(q1, q2, v, f3);
    const double d1 = x.reHi * y.imLo, d2 = x.reLo * y.imHi;
    const double d3 = x.imHi * y.reLo, d4 = x.imLo * y.reHi;
    const double b1 = d1 + d2, b2 = d3 + d4, b3 = b1 + b2, b4 = f1 + f2, b5 = b3 + b4;
    const double w = b5 + f3;
    twoSum(v, w, r.imHi, r.imLo);
    const double termsIm = ((std::fabs(f1) + std::fabs(f2)) +
                            ((std::fabs(d1) + std::fabs(d2)) + (std::fabs(d3) + std::fabs(d4)))) +
                           (((std::fabs(b1) + std::fabs(b2)) + (std::fabs(b3) + std::fabs(b4))) +
                            (std::fabs(b5) + std::fabs(w)));
    // the left-out products of the low parts
    const double leftOut = floored(std::fabs(x.reLo) + std::fabs(x.imLo)) *
                           floored(std::fabs(y.reLo) + std::fabs(y.imLo));
    const double error = floored(termsRe + termsIm) * unitRoundoff + termFloor + leftOut;
    const double ra = floored(x.rad), rb = floored(y.rad);
    const double spread = doubledouble::modulusTerm(x) * rb + doubledouble::modulusTerm(y) * ra + ra * rb;
    r.rad = roundedUp(spread + error);
    return r;
}

// A disc holding the ball x (its midpoint rounded to a double-double, that
// rounding and the box's corners added to the radius); not finite when x is
// not or lies outside the double range.
DoubleDoubleBall doubleDoubleFromAcb(acb_srcptr x);

// The exact point re + i im.
inline DoubleDoubleBall fromDoubles(double re, double im) {
    return DoubleDoubleBall{re, 0.0, im, 0.0, 0.0};
}

// A ball holding the disc x (the square about its exact midpoint of
// half-width its radius, rounded up); indeterminate when x is not finite.
void toAcb(const DoubleDoubleBall& x, acb_ptr result);

}  // namespace corvane::certify
