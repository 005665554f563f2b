#pragma once

// Fractions p/q as the Farey walk and the trace walk use them.
//
// A fraction is a pair of ints that is never reduced: the walk produces the
// fractions it produces, and the zoom request matches a file's records by
// numerator and denominator exactly as written (2/4 is not 1/2 there). Values
// are compared by the sign of the cross product a.p*b.q - b.p*a.q, which is
// exact for every pair of ints because it is formed in 64 bits (two 31-bit
// products and their difference fit); comparing the doubles p/q instead would
// merge neighbours of large denominator. The comparisons assume positive
// denominators, which every fraction of a run has.

#include <cstdint>

namespace corvane {

// p/q, never reduced: 2/4 and 1/2 are distinct records that compare equal.
struct Fraction {
    int p = 0;
    int q = 1;
};

// Sign source of every comparison: a.p*b.q - b.p*a.q, in 64 bits so that no
// pair of int fractions can overflow it.
inline std::int64_t crossProduct(const Fraction& a, const Fraction& b) {
    return std::int64_t{a.p} * b.q - std::int64_t{b.p} * a.q;
}

inline bool lessThan(const Fraction& a, const Fraction& b) { return crossProduct(a, b) < 0; }
inline bool greaterThan(const Fraction& a, const Fraction& b) { return crossProduct(a, b) > 0; }
inline bool sameValue(const Fraction& a, const Fraction& b) { return crossProduct(a, b) == 0; }

// Numerator and denominator exactly as written: 2/4 is not 1/2 here.
inline bool sameTerms(const Fraction& a, const Fraction& b) { return a.p == b.p && a.q == b.q; }

inline double fractionValue(const Fraction& f) {
    return static_cast<double>(f.p) / static_cast<double>(f.q);
}

}  // namespace corvane
