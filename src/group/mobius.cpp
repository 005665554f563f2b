#include "group/mobius.hpp"

#include <cfloat>

namespace corvane::limit {

namespace {

// A complex product rounds by at most 2 sqrt(2) u |x||y| (each of its real
// products and its difference rounded once, u = 2^-53), and the sum of two
// such products by at most u more of the sum: under 3.84 u (|x1||y1| + |x2||y2|)
// in all, here rounded up to 4 u. Exact products (by 1, 2, i) fit the same bound.
constexpr double productRounding = 4.0 * (DBL_EPSILON / 2.0);

}  // namespace

char letterName(Letter k) { return "abAB"[k & 3]; }


Mobius generator(Letter k, Complex mu) {
    const Complex nu = -mu * I;
    switch (k & 3) {
        case letterA: return {{1, 0}, {2, 0}, {0, 0}, {1, 0}};
        case letterAInverse: return {{1, 0}, {-2, 0}, {0, 0}, {1, 0}};
        case letterB: return {nu, {0, -1}, {0, -1}, {0, 0}};
        default: return {{0, 0}, {0, 1}, {0, 1}, nu};
    }
}

LetterRounding roundingOfTimesLetter(const Mobius& m, Letter k, double nuBound) {
    const double a = modulusBound(m.a), b = modulusBound(m.b), c = modulusBound(m.c),
                 d = modulusBound(m.d);
    const double r = productRounding;
    switch (k & 3) {
        case letterA:
        case letterAInverse: return {0.0, r * (2.0 * a + b), 0.0, r * (2.0 * c + d)};
        case letterB: return {r * (a * nuBound + b), 0.0, r * (c * nuBound + d), 0.0};
        default: return {0.0, r * (a + b * nuBound), 0.0, r * (c + d * nuBound)};
    }
}

}  // namespace corvane::limit
