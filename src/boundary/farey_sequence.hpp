#pragma once

#include <cstddef>

#include "slice/fraction.hpp"

namespace corvane {

// The term after cur, given the consecutive terms prev and cur of the Farey
// sequence of order n. No checking: other pairs still give a fraction by the
// same formula. The arithmetic is 64-bit, so no int fractions overflow it.
Fraction fareyNext(const Fraction& prev, const Fraction& cur, int n);

// The smallest j/i with 1 <= i <= n and 0 <= j <= i strictly between x and
// 1/1, in its first (reduced) form; 1/1 when there is none. The reference:
// every j/i is tried, denominators ascending, so that an equal value keeps
// its first form.
Fraction fareySuccessor(const Fraction& x, int n);

// The same result with one candidate per denominator, the smallest j with
// j/i > x; the walk's first step uses it, since the search above costs n^2/2
// comparisons.
Fraction fareySuccessorFast(const Fraction& x, int n);

// The terms of the order-n sequence after start, up to the first one that is
// not below end (yielded) or up to the last one below 1/1. The start itself
// is never yielded.
class FareyWalk {
public:
    FareyWalk(const Fraction& start, const Fraction& end, int order);

    // Writes the next term and returns true, or returns false at the end.
    bool next(Fraction& term);

private:
    Fraction prev_;
    Fraction cur_;
    Fraction end_;
    int order_;
    bool done_;
};

// The number of terms a FareyWalk from start to end in the given order
// yields, found by walking it (a few nanoseconds a term, against the
// microseconds of each term's solve), so that the boundary's records can be
// stored without a reallocation.
std::size_t fareyWalkLength(const Fraction& start, const Fraction& end, int order);

}  // namespace corvane
