#pragma once

// Complex arithmetic with rules fixed to the bit.
//
// Every number the program writes is the end of a long chain of complex
// products and differences (a trace walk of up to q - 1 steps, five walks per
// Newton step, up to a hundred steps per solve), so the exact rounding of each
// operation is part of the output. The operations here are the textbook ones
// written out, with nothing left to the library:
//   (a + bi)(c + di) = (ac - bd) + (ad + bc)i, each product rounded, no fused
//   multiply-add (the build forbids contraction: -ffp-contract=off);
//   x / y by Smith's method: divide out the divisor's larger part first,
//   r = d/c, w = c + r d, ((a + b r)/w, (b - a r)/w) when |d| < |c|, and the
//   mirror image otherwise, which avoids overflow in c^2 + d^2;
//   |z| = hypot(re, im), scaled against overflow and underflow.
//
// The NaN rules are a contract with the root finder: a divisor with both parts
// zero, or with a NaN part, gives NaN in both parts of the quotient (where
// std::complex would give infinities), and |z| is NaN whenever a part is NaN.
// A Newton step with a vanishing derivative thus yields a NaN iterate, whose
// NaN modulus passes the stop test and ends the solve.
//
// Where it stops working: products are not scaled, so parts beyond about
// 1e154 overflow to infinity; the traces of words with large denominators far
// from the slice reach that, and the infinities and NaNs then flow through
// unchecked, as the results of a failed solve are meant to.

#include <bit>
#include <cmath>
#include <cstdint>

namespace corvane {

// A complex number with fixed rules of arithmetic; see the note above for
// why std::complex is not used.
struct Complex {
    double re = 0.0;
    double im = 0.0;

    constexpr Complex() = default;
    constexpr Complex(double real, double imag) : re(real), im(imag) {}
};

inline constexpr Complex I{0.0, 1.0};

inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator-(Complex a) { return {-a.re, -a.im}; }
inline Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex operator*(Complex a, double s) { return {a.re * s, a.im * s}; }
inline Complex operator*(double s, Complex a) { return {s * a.re, s * a.im}; }

// Divides out the divisor's larger part first; a zero or NaN divisor gives
// NaN in both parts.
inline Complex operator/(Complex x, Complex y) {
    const double a = x.re, b = x.im, c = y.re, d = y.im;
    const Complex undefined{NAN, NAN};
    if (std::isnan(c) || std::isnan(d)) return undefined;
    if (std::fabs(d) < std::fabs(c)) {
        const double r = d / c;
        const double w = c + r * d;
        if (std::isnan(w) || w == 0.0) return undefined;
        return {(a + b * r) / w, (b - a * r) / w};
    }
    if (d == 0.0) return undefined;
    const double r = c / d;
    const double w = d + r * c;
    if (std::isnan(w) || w == 0.0) return undefined;
    return {(a * r + b) / w, (b * r - a) / w};
}

// Scaled against overflow and underflow; NaN whenever a part is NaN (hypot
// alone would give infinity for an infinite part beside a NaN).
inline double abs(Complex z) {
    if (std::isnan(z.re) || std::isnan(z.im)) return NAN;
    return std::hypot(z.re, z.im);
}

// Exact equality of the bit patterns of both parts: +0 and -0 differ, and a
// NaN equals a NaN of the same pattern.
inline bool sameBits(Complex a, Complex b) {
    return std::bit_cast<std::uint64_t>(a.re) == std::bit_cast<std::uint64_t>(b.re) &&
           std::bit_cast<std::uint64_t>(a.im) == std::bit_cast<std::uint64_t>(b.im);
}

}  // namespace corvane
