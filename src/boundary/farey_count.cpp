// Counting the terms of a Farey walk without walking it (farey_sequence.hpp,
// "Counting without walking", gives the formula): Moebius inversion over the
// common factor, floor sums by Euclid's recursion, and the Mertens function
// by a sieve up to n^(2/3) and the recursion above it.
//
// Why: the memory check before a run and the reservation of the boundary's
// records need the walk's length at once, also for the largest order
// (2^31 - 1), whose walk has about 1.4e18 terms. Failure modes: the floor
// sums use 128-bit products and the counts 64-bit integers, which hold every
// order up to the largest int; the sieve holds about n^(2/3) entries (some
// 13 MB at the largest order). For a start outside the sequence the count is
// an upper bound, not the length (fareyWalkLengthBound).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boundary/farey_sequence.hpp"

namespace corvane {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Sum of floor((a*i + b)/m) for i = 0 .. n-1 (a, b >= 0, m >= 1). Each round
// takes the whole part of a/m and b/m out and swaps the roles of a and m, as
// Euclid's algorithm does.
UInt128 floorSum(UInt128 n, UInt128 m, UInt128 a, UInt128 b) {
    UInt128 sum = 0;
    while (n > 0) {
        if (a >= m) {
            sum += (n * (n - 1) / 2) * (a / m);
            a %= m;
        }
        if (b >= m) {
            sum += n * (b / m);
            b %= m;
        }
        const UInt128 top = a * n + b;
        if (top < m) break;
        n = top / m;
        b = top % m;
        std::swap(m, a);
    }
    return sum;
}

// The Mertens function at every value floor(n/k), and at every value up to a
// sieve limit of about n^(2/3).
class Mertens {
public:
    explicit Mertens(std::int64_t n) : n_(n) {
        const double root = std::cbrt(static_cast<double>(n));
        limit_ = std::max<std::int64_t>(std::min<std::int64_t>(n, 64),
                                        static_cast<std::int64_t>(root * root) + 1);
        limit_ = std::min(limit_, std::max<std::int64_t>(n, 1));
        sieve();
        // Large values, smallest first: floor(n/k) for k from n/limit down to 1.
        const std::int64_t kMax = n_ / (limit_ + 1);
        large_.assign(static_cast<std::size_t>(kMax + 1), 0);
        for (std::int64_t k = kMax; k >= 1; --k) {
            const std::int64_t v = n_ / k;
            std::int64_t value = 1;
            for (std::int64_t d = 2; d <= v;) {
                const std::int64_t quotient = v / d;
                const std::int64_t last = v / quotient;
                value -= (last - d + 1) * at(quotient);
                d = last + 1;
            }
            large_[static_cast<std::size_t>(k)] = value;
        }
    }

    // v must be at most the sieve limit or of the form floor(n/k).
    std::int64_t at(std::int64_t v) const {
        if (v <= limit_) return small_[static_cast<std::size_t>(v)];
        return large_[static_cast<std::size_t>(n_ / v)];
    }

private:
    void sieve() {
        const auto size = static_cast<std::size_t>(limit_ + 1);
        std::vector<signed char> mu(size, 1);
        std::vector<bool> composite(size, false);
        std::vector<std::int64_t> primes;
        mu[0] = 0;
        for (std::int64_t i = 2; i <= limit_; ++i) {
            if (!composite[static_cast<std::size_t>(i)]) {
                primes.push_back(i);
                mu[static_cast<std::size_t>(i)] = -1;
            }
            for (const std::int64_t prime : primes) {
                const std::int64_t multiple = i * prime;
                if (multiple > limit_) break;
                composite[static_cast<std::size_t>(multiple)] = true;
                if (i % prime == 0) {
                    mu[static_cast<std::size_t>(multiple)] = 0;
                    break;
                }
                mu[static_cast<std::size_t>(multiple)] =
                    static_cast<signed char>(-mu[static_cast<std::size_t>(i)]);
            }
        }
        small_.assign(size, 0);
        for (std::size_t i = 1; i < size; ++i) small_[i] = small_[i - 1] + mu[i];
    }

    std::int64_t n_;
    std::int64_t limit_ = 1;
    std::vector<std::int64_t> small_;
    std::vector<std::int64_t> large_;
};

// Reduced p/q with 1 <= q <= n and 0 < p/q <= a/b (inclusive) or < a/b;
// 0 <= a/b <= 1, 1 <= b.
std::int64_t termsUpTo(const Mertens& mertens, std::int64_t n, std::int64_t a, std::int64_t b,
                       bool inclusive) {
    if (a == 0) return 0;
    // All p/q with q <= m: p from 1 to floor(q a / b), or to
    // floor((q a - 1) / b) for p/q < a/b. With i = q - 1 that is
    // floor((a i + a)/b), resp. floor((a i + a - 1)/b).
    const std::int64_t offset = inclusive ? a : a - 1;
    Int128 count = 0;
    for (std::int64_t d = 1; d <= n;) {
        const std::int64_t m = n / d;
        const std::int64_t last = n / m;
        const std::int64_t coefficient = mertens.at(last) - mertens.at(d - 1);
        if (coefficient != 0) {
            count += Int128{coefficient} *
                     static_cast<Int128>(floorSum(static_cast<UInt128>(m), static_cast<UInt128>(b),
                                                  static_cast<UInt128>(a),
                                                  static_cast<UInt128>(offset)));
        }
        d = last + 1;
    }
    return static_cast<std::int64_t>(count);
}

}  // namespace

std::int64_t fareyTermCount(int n) {
    if (n < 1) return 0;
    const Mertens mertens(n);
    return termsUpTo(mertens, n, 1, 1, true);
}

bool startsInSequence(const Fraction& start, int order) {
    if (start.p < 0 || start.q < 1 || start.q > order || start.p >= start.q) return false;
    int a = start.p, b = start.q;
    while (b != 0) {
        const int rest = a % b;
        a = b;
        b = rest;
    }
    return a == 1;
}

std::int64_t fareyWalkLengthBound(const Fraction& start, const Fraction& end, int order) {
    constexpr Fraction one{1, 1};
    if (order < 1 || !lessThan(start, end)) return 0;
    if (start.q < 1) return fareyTermCount(order) + 1;
    if (start.p < 0) {
        // The first step finds 0/1; from there on the count is that of a walk
        // from 0/1, or nothing more when 0/1 already reaches the end.
        return 1 + (lessThan(Fraction{0, 1}, end) ? fareyWalkLengthBound({0, 1}, end, order) : 0);
    }
    if (order < 2 || !lessThan(start, one)) return 0;

    // An end with a denominator below 1 compares so that the walk runs on to
    // 1/1 once it has started.
    const bool endBelowOne = end.q >= 1 && lessThan(end, one);
    const Fraction stop = endBelowOne ? end : one;
    const Mertens mertens(order);
    std::int64_t count = termsUpTo(mertens, order, stop.p, stop.q, false) -
                         termsUpTo(mertens, order, start.p, start.q, true);
    // The first term at or beyond the end is yielded too, unless it is 1/1:
    // there is such a term below 1/1 when end <= (order - 1)/order.
    if (endBelowOne && std::int64_t{end.p} * order <= std::int64_t{order - 1} * end.q) ++count;
    return count;
}

}  // namespace corvane
