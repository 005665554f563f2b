/*
 * Multiplies out a word's matrix in long double while each entry carries a radius bounding its
 * error. The generators enter with radius 0, so the radii come from the rounding of the products
 * alone, passed on and enlarged from letter to letter.
 */
#include "limit/ball_matrix.hpp"

#include <cfloat>

#include "group/words.hpp"

namespace corvane::limit {

namespace {

constexpr long double longUnit = LDBL_EPSILON / 2;

Ball dot(const Ball& x, const Ball& y, const Ball& z, const Ball& w) {
    const long double ax = std::abs(x.value), ay = std::abs(y.value), az = std::abs(z.value),
                      aw = std::abs(w.value);
    Ball out;
    out.value = x.value * y.value + z.value * w.value;
    // With |x| = 2, |y| = 3 and radii r and s, the first product contributes 2s + 3r + rs.
    const long double carried = ax * y.radius + x.radius * ay + x.radius * y.radius +
                                az * w.radius + z.radius * aw + z.radius * w.radius;
    out.radius = (carried + 4 * longUnit * (ax * ay + az * aw)) * (1 + 8 * longUnit);
    return out;
}

}  // namespace

BallMatrix ballProduct(const BallMatrix& x, const BallMatrix& y) {
    return {dot(x.a, y.a, x.b, y.c), dot(x.a, y.b, x.b, y.d), dot(x.c, y.a, x.d, y.c),
            dot(x.c, y.b, x.d, y.d)};
}

BallMatrix ballWordMatrix(const std::string& word, Complex mu) {
    // Widening a double to long double loses nothing, hence the zero radius.
    auto exact = [](Complex z) { return Ball{LongComplex(z.re, z.im), 0}; };
    auto letter = [&](char name) {
        const Mobius g = generator(letterFromName(name), mu);  // 0, +-1, +-2, +-i, -i mu: exact
        return BallMatrix{exact(g.a), exact(g.b), exact(g.c), exact(g.d)};
    };
    // Starts from the identity, which is also the result for an empty word.
    BallMatrix m{exact({1, 0}), exact({0, 0}), exact({0, 0}), exact({1, 0})};
    for (char name : word) m = ballProduct(m, letter(name));
    return m;
}

}  // namespace corvane::limit
