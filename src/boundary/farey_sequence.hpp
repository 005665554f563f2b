#pragma once

// The Farey sequence of order n: the reduced fractions p/q with
// 0 <= p/q <= 1 and 1 <= q <= n, in increasing order. Consecutive terms a/b <
// c/d satisfy bc - ad = 1, and the term after them is (kc - a)/(kd - b) with
// k = floor((n + b)/d): the largest k that keeps the denominator within n.
// The recurrence keeps bc - ad of each pair: a walk started from a pair that
// is not a pair of neighbours (a start outside the sequence) never becomes
// one, and passes over terms all along.
// All arithmetic here is 64-bit, so every order up to the largest int
// (2147483647) is walked and counted without overflow.

#include <cstdint>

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

// The same result by a Stern-Brocot descent towards x in about log n steps;
// the walk's first step uses it, so that the first step of any order is
// immediate.
Fraction fareySuccessorFast(const Fraction& x, int n);

// The terms of the order-n sequence after start, up to the first one that is
// not below end (yielded) or up to the last one below 1/1. The start itself
// is never yielded, nor is any term at or above 1/1.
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

// Counting without walking. The number of reduced p/q with 1 <= q <= n and
// 0 < p/q <= x is, by Moebius inversion over the common factor d of p and q,
//   C(x) = sum over d <= n of mu(d) * S(x, floor(n/d)),
//   S(x, m) = sum over q <= m of floor(q x)   (all fractions, reduced or not).
// S takes O(log) steps for rational x (the floor sum's Euclid-like
// recursion), and floor(n/d) takes only about 2 sqrt(n) values, over whose
// blocks the sum of mu is a difference of the Mertens function; that is
// computed by a sieve up to n^(2/3) and the recursion M(v) = 1 - sum over
// d >= 2 of M(floor(v/d)) above it. An order of 2^31 is counted in about
// 0.1 s. For x = 1 the count is the totient sum phi(1) + ... + phi(n).

// The number of terms of the order-n sequence in (0, 1], i.e. the totient
// sum; 0 for n < 1. (Order 80: 1966.)
std::int64_t fareyTermCount(int n);

// Whether start is a term of the order-n sequence below 1/1 (reduced,
// 0 <= p < q <= order): a walk from it is the sequence itself.
bool startsInSequence(const Fraction& start, int order);

// The number of terms FareyWalk(start, end, order) yields, by counting:
// exact when startsInSequence(start, order), for any end. For another start
// with 0 <= p and 1 <= q (a denominator beyond the order, or a fraction not
// in lowest terms) the walk passes over terms and this is an upper bound,
// since the walk's values rise strictly below 1/1 with denominators within
// the order. A start with q < 1 is not covered (the zoom request refuses
// it): the result is then the whole order's count plus one.
std::int64_t fareyWalkLengthBound(const Fraction& start, const Fraction& end, int order);

// The exact number of terms FareyWalk(start, end, order) yields, so that the
// boundary's records can be stored without a reallocation: counted as above
// when the start is in the sequence, walked otherwise (a few nanoseconds a
// term, against the microseconds of each term's solve).
std::int64_t fareyWalkLength(const Fraction& start, const Fraction& end, int order);

}  // namespace corvane
