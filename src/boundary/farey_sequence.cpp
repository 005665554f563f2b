// The Farey walk of a run and its first step (farey_sequence.hpp states the
// recurrence and its limits).
//
// The walk needs two consecutive terms for its recurrence; from the single
// start it finds the first of them by a Stern-Brocot descent
// (fareySuccessorFast, about log n steps), against which the brute force
// reference fareySuccessor is tested. Failure modes: a start outside the
// sequence (a zoom start from a file of a higher order) gives a pair that is
// not a pair of neighbours, and the recurrence can then step over 1/1; the
// walk stops at the first term at or above 1/1 instead of running on.

#include "boundary/farey_sequence.hpp"

#include <cstdint>

namespace corvane {

namespace {

constexpr Fraction one{1, 1};

}  // namespace

Fraction fareyNext(const Fraction& prev, const Fraction& cur, int n) {
    const std::int64_t a = prev.p, b = prev.q, c = cur.p, d = cur.q;
    const std::int64_t k = (std::int64_t{n} + b) / d;
    return Fraction{static_cast<int>(k * c - a), static_cast<int>(k * d - b)};
}

Fraction fareySuccessor(const Fraction& x, int n) {
    Fraction best = one;
    // 64-bit counters: n may be the largest int.
    for (std::int64_t i = 1; i <= n; ++i) {
        for (std::int64_t j = 0; j <= i; ++j) {
            const Fraction candidate{static_cast<int>(j), static_cast<int>(i)};
            if (lessThan(candidate, best) && greaterThan(candidate, x)) best = candidate;
        }
    }
    return best;
}

Fraction fareySuccessorFast(const Fraction& x, int n) {
    if (n < 1) return one;
    if (x.q <= 0) {
        // The cross products make j/i > x hold for some j/i only when x.p < 0,
        // and then for 0/1 first.
        return x.p < 0 ? Fraction{0, 1} : one;
    }
    if (x.p < 0) return Fraction{0, 1};
    if (!lessThan(x, one)) return one;

    // Stern-Brocot descent towards x, keeping left <= x < right, both terms of
    // the order-n sequence and neighbours in it; each step moves one bound
    // as far as it can go at once, so the steps follow the continued
    // fraction of x. It ends when the mediant's denominator exceeds n: right
    // is then the smallest term above x. Products stay below 2^63 because all
    // numbers involved are at most 2^31.
    const std::int64_t a = x.p, b = x.q, order = n;
    std::int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 1;
    while (true) {
        // left + t*right stays <= x while t*(p1*b - a*q1) <= a*q0 - p0*b.
        const std::int64_t aboveX = p1 * b - a * q1;  // > 0: right > x
        const std::int64_t belowX = a * q0 - p0 * b;  // >= 0: left <= x
        std::int64_t byValue = belowX / aboveX;
        std::int64_t byOrder = (order - q0) / q1;
        std::int64_t t = byValue < byOrder ? byValue : byOrder;
        p0 += t * p1;
        q0 += t * q1;
        if (byOrder <= byValue) break;
        // right + t*left stays > x while t*(a*q0 - p0*b) < p1*b - a*q1.
        const std::int64_t newBelowX = a * q0 - p0 * b;
        byOrder = (order - q1) / q0;
        byValue = newBelowX == 0 ? byOrder : (aboveX - 1) / newBelowX;
        t = byValue < byOrder ? byValue : byOrder;
        p1 += t * p0;
        q1 += t * q0;
        if (byOrder <= byValue) break;
    }
    if (p1 >= q1) return one;
    return Fraction{static_cast<int>(p1), static_cast<int>(q1)};
}

FareyWalk::FareyWalk(const Fraction& start, const Fraction& end, int order)
    : prev_(start), cur_(start), end_(end), order_(order), done_(!lessThan(start, end)) {}

bool FareyWalk::next(Fraction& term) {
    if (done_) return false;
    // prev equals cur only on the first step, where one term is all we know.
    const Fraction following =
        sameValue(prev_, cur_) ? fareySuccessorFast(prev_, order_) : fareyNext(prev_, cur_, order_);
    prev_ = cur_;
    cur_ = following;
    // A proper walk meets 1/1 exactly. One started outside the sequence (a
    // zoom start from a file of a higher order) can step over it, to 7/1
    // from 1/79 in order 10, and would then run on without end.
    if (!lessThan(cur_, one)) {
        done_ = true;
        return false;
    }
    term = cur_;
    if (!lessThan(cur_, end_)) done_ = true;
    return true;
}

std::int64_t fareyWalkLength(const Fraction& start, const Fraction& end, int order) {
    if (startsInSequence(start, order)) return fareyWalkLengthBound(start, end, order);
    FareyWalk walk(start, end, order);
    std::int64_t length = 0;
    for (Fraction term; walk.next(term);) ++length;
    return length;
}

}  // namespace corvane
