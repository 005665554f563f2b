#pragma once

// The group of the Maskit slice at mu in long double, written here from the
// generators alone, as the yardstick the search's numbers are held against:
// a = [[1, 2], [0, 1]], b = [[-i mu, -i], [-i, 0]], A and B their inverses.

#include <cmath>
#include <complex>
#include <string>
#include <utility>

namespace limit_test {

using LC = std::complex<long double>;

struct LMatrix {
    LC a, b, c, d;
    LMatrix operator*(const LMatrix& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
    }
    LC operator()(LC z) const { return (a * z + b) / (c * z + d); }
    LC derivative(LC z) const { return LC(1) / ((c * z + d) * (c * z + d)); }
};

inline LMatrix letterMatrix(char letter, LC mu) {
    const LC i(0, 1);
    switch (letter) {
        case 'a': return {1, 2, 0, 1};
        case 'A': return {1, -2, 0, 1};
        case 'b': return {-i * mu, -i, -i, 0};
        default: return {0, i, i, -i * mu};
    }
}

inline LMatrix wordMatrixLong(const std::string& word, LC mu) {
    LMatrix m{1, 0, 0, 1};
    for (char c : word) m = m * letterMatrix(c, mu);
    return m;
}

// Both fixed points of m (c != 0), the attracting one first.
inline std::pair<LC, LC> fixedPoints(const LMatrix& m) {
    const LC root = std::sqrt((m.a + m.d) * (m.a + m.d) - LC(4));
    const LC z1 = (m.a - m.d + root) / (LC(2) * m.c), z2 = (m.a - m.d - root) / (LC(2) * m.c);
    if (std::abs(m.c * z1 + m.d) >= std::abs(m.c * z2 + m.d)) return {z1, z2};
    return {z2, z1};
}

}  // namespace limit_test
