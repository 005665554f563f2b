#include "boundary/farey_sequence.hpp"

#include <cstdint>

namespace corvane {

namespace {

constexpr Fraction one{1, 1};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t quotient = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --quotient;
    return quotient;
}

}  // namespace

Fraction fareyNext(const Fraction& prev, const Fraction& cur, int n) {
    const std::int64_t a = prev.p, b = prev.q, c = cur.p, d = cur.q;
    const std::int64_t k = (std::int64_t{n} + b) / d;
    return Fraction{static_cast<int>(k * c - a), static_cast<int>(k * d - b)};
}

Fraction fareySuccessor(const Fraction& x, int n) {
    Fraction best = one;
    for (int i = 1; i <= n; ++i) {
        for (int j = 0; j <= i; ++j) {
            const Fraction candidate{j, i};
            if (lessThan(candidate, best) && greaterThan(candidate, x)) best = candidate;
        }
    }
    return best;
}

Fraction fareySuccessorFast(const Fraction& x, int n) {
    // j/i > x means j*x.q - x.p*i > 0. Per denominator only the smallest such
    // j can improve on the best so far; later denominators replace it only when
    // strictly smaller, so an equal value keeps its first, reduced form.
    Fraction best = one;
    const std::int64_t xp = x.p, xq = x.q;
    for (int i = 1; i <= n; ++i) {
        std::int64_t j;
        if (xq > 0) {
            j = floorDiv(xp * i, xq) + 1;
            if (j < 0) j = 0;
        } else {
            // With x.q <= 0 only j = 0 can satisfy the test, and only when x.p < 0.
            if (xp >= 0) continue;
            j = 0;
        }
        if (j > i) continue;
        const Fraction candidate{static_cast<int>(j), i};
        if (lessThan(candidate, best)) best = candidate;
    }
    return best;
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
    if (sameValue(cur_, one)) {
        done_ = true;
        return false;
    }
    term = cur_;
    if (!lessThan(cur_, end_)) done_ = true;
    return true;
}

std::size_t fareyWalkLength(const Fraction& start, const Fraction& end, int order) {
    FareyWalk walk(start, end, order);
    std::size_t length = 0;
    for (Fraction term; walk.next(term);) ++length;
    return length;
}

}  // namespace corvane
