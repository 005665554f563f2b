#pragma once

// The group floor: the group of a parameter as matrices, its words and its
// cusps, shared by corvane-limit and corvane-dimension.

// The group of a parameter mu of the Maskit slice, as 2x2 matrices.
//
// The generators: a = [[1, 2], [0, 1]], z -> z + 2, the translation whose
// trace is 2 (W_{1/0} is its inverse A), and b = [[-i mu, -i], [-i, 0]],
// z -> mu + 1/z, of trace -i mu (W_{0/1}). Their inverses are
// A = [[1, -2], [0, 1]] and B = [[0, i], [i, -i mu]]. Every matrix here has
// determinant 1 in exact arithmetic.
//
// Letters are numbered in the cyclic order a, b, A, B (0, 1, 2, 3), so the
// inverse of letter k is k + 2 mod 4 and, after a word ending in k, the reduced
// continuations in circular order begin with k + 1, k and k - 1 (mod 4): the
// order in which the depth-first search of limit_search.hpp visits them.
//
// timesLetter multiplies by a generator on the right with its zeros, ones and
// factors i written out, so a product costs two complex products at most, and
// records a bound on the rounding of each entry (see LetterRounding).

#include <array>

#include "slice/complex.hpp"

namespace corvane::limit {

using Letter = int;
inline constexpr Letter letterA = 0;        // a: z + 2
inline constexpr Letter letterB = 1;        // b: mu + 1/z
inline constexpr Letter letterAInverse = 2; // A: z - 2
inline constexpr Letter letterBInverse = 3; // B: 1/(z - mu)

inline constexpr Letter inverseOf(Letter k) { return (k + 2) & 3; }
// The i-th continuation (0, 1, 2) after a word ending in k, in circular order.
inline constexpr Letter childOf(Letter k, int i) { return (k + 1 - i) & 3; }

char letterName(Letter k);  // 'a', 'b', 'A', 'B'

struct Mobius {
    Complex a{1.0, 0.0}, b{0.0, 0.0}, c{0.0, 0.0}, d{1.0, 0.0};

    // (a z + b) / (c z + d).
    Complex operator()(Complex z) const { return (a * z + b) / (c * z + d); }
    // The image of infinity, a / c.
    Complex atInfinity() const { return a / c; }
};

inline Mobius operator*(const Mobius& x, const Mobius& y) {
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d};
}

// The generator of letter k at mu.
Mobius generator(Letter k, Complex mu);

// Entry bounds on the rounding of one right multiplication: for the computed
// product P of M and a generator G, |P_ij - (M G)_ij| <= bound_ij, where every
// entry of M G is a sum of at most two products m_ik g_kj.
struct LetterRounding {
    double b11, b12, b21, b22;
};

// An upper bound of |z| without a square root: |re| + |im|.
inline double modulusBound(Complex z) { return std::fabs(z.re) + std::fabs(z.im); }

// x i and x (-i): exact, a swap and a change of sign.
inline Complex timesI(Complex x) { return {-x.im, x.re}; }
inline Complex timesMinusI(Complex x) { return {x.im, -x.re}; }

// M times the generator of letter k, with nu = -i mu (exact from mu). Inline:
// the searches call it at every word.
inline Mobius timesLetter(const Mobius& m, Letter k, Complex nu) {
    switch (k & 3) {
        case letterA:  // [[1, 2], [0, 1]]
            return {m.a, m.a * 2.0 + m.b, m.c, m.c * 2.0 + m.d};
        case letterAInverse:  // [[1, -2], [0, 1]]
            return {m.a, m.b - m.a * 2.0, m.c, m.d - m.c * 2.0};
        case letterB:  // [[nu, -i], [-i, 0]]
            return {m.a * nu + timesMinusI(m.b), timesMinusI(m.a), m.c * nu + timesMinusI(m.d),
                    timesMinusI(m.c)};
        default:  // [[0, i], [i, nu]]
            return {timesI(m.b), timesI(m.a) + m.b * nu, timesI(m.d), timesI(m.c) + m.d * nu};
    }
}
LetterRounding roundingOfTimesLetter(const Mobius& m, Letter k, double nuBound);

}  // namespace corvane::limit
