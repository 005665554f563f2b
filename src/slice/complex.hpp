#pragma once

#include <cmath>

namespace corvane {

// A complex number with fixed rules of arithmetic. std::complex is not used:
// its division gives infinities for a zero divisor, and the root finder relies
// on a NaN quotient there to end a solve whose derivative vanished.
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
bool sameBits(Complex a, Complex b);

}  // namespace corvane
