#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "test_support.hpp"

using namespace corvane;

namespace {

std::vector<std::string> walk(Fraction start, Fraction end, int order) {
    std::vector<std::string> terms;
    FareyWalk farey(start, end, order);
    Fraction term;
    while (farey.next(term)) terms.push_back(fractionText(term));
    return terms;
}

using Terms = std::vector<std::string>;

TEST(FareyWalk, YieldsTheTermsBetweenStartAndEnd) {
    struct Case {
        Fraction start, end;
        int order;
        Terms expected;
    };
    const Case cases[] = {
        {{0, 1}, {1, 1}, 3, {"1/3", "1/2", "2/3"}},
        {{1, 3}, {1, 2}, 5, {"2/5", "1/2"}},
        {{4, 11}, {1, 1}, 5, {"2/5", "2/4", "2/3", "4/5"}},
        // An end that is not a term: the first term beyond it is the last.
        {{0, 1}, {2, 7}, 4, {"1/4", "1/3"}},
        {{1, 2}, {1, 2}, 5, {}},
        {{1, 2}, {1, 3}, 5, {}},
        {{1, 1}, {2, 1}, 5, {}},
        {{3, 2}, {2, 1}, 5, {}},
        {{0, 1}, {1, 1}, 0, {}},
        {{0, 1}, {1, 1}, 1, {}},
        {{0, 1}, {1, 1}, 2, {"1/2"}},
        // A start from a higher order steps over 1/1 (to 7/1): the walk ends
        // there rather than yield it or run on beyond 1.
        {{1, 79}, {1, 2}, 10, {"1/10"}},
        {{1, 79}, {1, 0}, 10, {"1/10"}},
        {{-2, 1}, {1, 0}, 1, {"0/1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(walk(c.start, c.end, c.order), c.expected)
            << fractionText(c.start) << " to " << fractionText(c.end) << " in order " << c.order;
        EXPECT_EQ(fareyWalkLength(c.start, c.end, c.order),
                  static_cast<std::int64_t>(c.expected.size()))
            << fractionText(c.start) << " to " << fractionText(c.end) << " in order " << c.order;
    }
}

// 1 + the sum of Euler's phi up to n counts the sequence with both ends; the
// walk leaves out 0/1 and 1/1.
TEST(FareyWalk, LengthIsTheTermCountOfTheOrder) {
    for (const int order : {1, 2, 10, 80, 1000}) {
        std::size_t terms = 1;
        for (int q = 1; q <= order; ++q) {
            int phi = 0;
            for (int p = 1; p <= q; ++p) {
                int a = p, b = q;
                while (b != 0) a = std::exchange(b, a % b);
                if (a == 1) ++phi;
            }
            terms += static_cast<std::size_t>(phi);
        }
        EXPECT_EQ(fareyWalkLength({0, 1}, {1, 1}, order), static_cast<std::int64_t>(terms - 2))
            << "order " << order;
    }
    EXPECT_EQ(fareyWalkLength({0, 1}, {1, 1}, 80), 1965);
}

TEST(FareyWalk, OrderEighty) {
    const Terms terms = walk({0, 1}, {1, 1}, 80);
    ASSERT_EQ(terms.size(), 1965u);
    EXPECT_EQ(terms[0], "1/80");
    EXPECT_EQ(terms[1], "1/79");
    EXPECT_EQ(terms.back(), "79/80");
}

TEST(FareyWalk, LargeOrdersDoNotOverflow) {
    // Cross products of denominators near 10^5 leave 32 bits.
    FareyWalk farey({0, 1}, {1, 1}, 100000);
    Fraction first{}, second{};
    ASSERT_TRUE(farey.next(first));
    ASSERT_TRUE(farey.next(second));
    EXPECT_EQ(fractionText(first), "1/100000");
    EXPECT_EQ(fractionText(second), "1/99999");
    FareyWalk nearOne({99997, 99998}, {1, 1}, 100000);
    Fraction term{};
    ASSERT_TRUE(nearOne.next(term));
    EXPECT_EQ(fractionText(term), "99998/99999");
    ASSERT_TRUE(nearOne.next(term));
    EXPECT_EQ(fractionText(term), "99999/100000");
    EXPECT_FALSE(nearOne.next(term));
}

TEST(FareyNext, Recurrence) {
    EXPECT_EQ(fractionText(fareyNext({1, 2}, {2, 3}, 3)), "1/1");
    EXPECT_EQ(fractionText(fareyNext({0, 1}, {1, 80}, 80)), "1/79");
    EXPECT_EQ(fractionText(fareyNext({46339, 46340}, {46340, 46341}, 46341)), "1/1");
}

TEST(FareySuccessor, Cases) {
    struct Case {
        Fraction x;
        int order;
        const char* expected;
    };
    const Case cases[] = {
        {{0, 1}, 80, "1/80"}, {{1, 2}, 4, "2/3"},  {{-1, 2}, 5, "0/1"}, {{1, 3}, 0, "1/1"},
        {{-5, 1}, 0, "1/1"},  {{1, 1}, 9, "1/1"},  {{7, 3}, 9, "1/1"},  {{2, 4}, 6, "3/5"},
        {{0, 1}, 1, "1/1"},   {{4, 11}, 5, "2/5"}, {{1, 3}, 6, "2/5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fractionText(fareySuccessorFast(c.x, c.order)), c.expected)
            << fractionText(c.x) << " " << c.order;
        EXPECT_EQ(fractionText(fareySuccessor(c.x, c.order)), c.expected) << fractionText(c.x);
    }
}

TEST(FareySuccessor, FastSearchMatchesTheReference) {
    // Non-reduced, negative, above 1, zero and negative denominators, order 0.
    int compared = 0;
    for (int order = -1; order <= 40; ++order) {
        for (int q = -3; q <= 40; ++q) {
            for (int p = -2 * (q < 0 ? -q : q) - 2; p <= 2 * (q < 0 ? -q : q) + 2; ++p) {
                const Fraction x{p, q};
                const Fraction fast = fareySuccessorFast(x, order);
                const Fraction reference = fareySuccessor(x, order);
                ASSERT_TRUE(fast.p == reference.p && fast.q == reference.q)
                    << fractionText(x) << " in order " << order << ": " << fractionText(fast)
                    << " vs " << fractionText(reference);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50000);
}

TEST(FareySuccessor, ExtremeValuesStayExact) {
    EXPECT_EQ(fractionText(fareySuccessorFast({INT_MAX - 1, INT_MAX}, 3)), "1/1");
    EXPECT_EQ(fractionText(fareySuccessorFast({INT_MIN, 1}, 3)), "0/1");
    EXPECT_EQ(fractionText(fareySuccessorFast({1, INT_MAX}, 3)), "1/3");
}

}  // namespace

namespace {

std::int64_t walkedLength(Fraction start, Fraction end, int order, std::int64_t limit = -1) {
    FareyWalk farey(start, end, order);
    Fraction term;
    std::int64_t count = 0;
    while (farey.next(term)) {
        ++count;
        if (count == limit) break;
    }
    return count;
}

bool isTerm(const Fraction& f, int order) {
    return f.p >= 0 && f.q >= 1 && f.q <= order && std::gcd(f.p, f.q) == 1;
}

// Totient sums from a plain sieve (phi(1) + ... + phi(n)).
TEST(FareyCount, TotientSums) {
    struct Case {
        int order;
        std::int64_t terms;
    };
    const Case cases[] = {
        {-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 10}, {80, 1966},
        {1000000, 303963552392}, {10000000, 30396356427242},
        // The published value (OEIS A064018), beyond any sieve here.
        {1000000000, 303963551173008414},
    };
    for (const Case& c : cases) EXPECT_EQ(fareyTermCount(c.order), c.terms) << c.order;
}

// The count is checked against the walk itself for every start and end of
// small orders: equal when the start is a term, never below the walk
// otherwise (a start outside the sequence makes the walk pass over terms).
// Starts with a denominator below 1 are outside the walk's contract.
// The exact length is checked for every start.
TEST(FareyCount, AgreesWithTheWalk) {
    int exact = 0;
    for (int order = -1; order <= 14; ++order) {
        for (int sq = 1; sq <= order + 2; ++sq) {
            for (int sp = -2; sp <= sq + 1; ++sp) {
                for (int eq = -1; eq <= order + 2; ++eq) {
                    for (int ep = -1; ep <= eq + 1; ++ep) {
                        const Fraction start{sp, sq}, end{ep, eq};
                        const std::int64_t walked = walkedLength(start, end, order);
                        const std::int64_t counted = fareyWalkLengthBound(start, end, order);
                        ASSERT_EQ(fareyWalkLength(start, end, order), walked)
                            << fractionText(start) << " to " << fractionText(end) << " in order " << order;
                        EXPECT_EQ(startsInSequence(start, order), isTerm(start, order) && sp < sq);
                        if (isTerm(start, order) && sp < sq) {
                            ASSERT_EQ(counted, walked) << fractionText(start) << " to " << fractionText(end)
                                                       << " in order " << order;
                            ++exact;
                        } else {
                            ASSERT_GE(counted, walked) << fractionText(start) << " to " << fractionText(end)
                                                       << " in order " << order;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(exact, 10000);
}

TEST(FareyCount, LargeOrdersAgreeWithTheWalk) {
    struct Case {
        Fraction start, end;
        int order;
    };
    const Case cases[] = {
        {{0, 1}, {1, 1}, 2000},
        {{1, 3}, {1, 2}, 5000},
        {{13, 31}, {17, 37}, 20011},
        {{0, 1}, {1, 1000}, 300000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fareyWalkLength(c.start, c.end, c.order), walkedLength(c.start, c.end, c.order))
            << fractionText(c.start) << " to " << fractionText(c.end) << " in order " << c.order;
    }
}

// In the largest order the walk is followed for a stretch, whose last term
// then serves as the end of the count.
TEST(FareyCount, LargestOrder) {
    const struct {
        Fraction start;
        int steps;
    } cases[] = {{{0, 1}, 3000}, {{1, 3}, 3000}, {{2147483644, 2147483645}, 2}, {{1, 2}, 1}};
    for (const auto& c : cases) {
        FareyWalk farey(c.start, {1, 1}, INT_MAX);
        Fraction term;
        for (int step = 0; step < c.steps; ++step) ASSERT_TRUE(farey.next(term));
        EXPECT_EQ(fareyWalkLength(c.start, term, INT_MAX), c.steps) << fractionText(c.start);
    }
    // Cross-checked against the totient sum: 3 n^2 / pi^2 within a part in 10^8.
    const double n = INT_MAX;
    const double estimate = 3.0 * n * n / (M_PI * M_PI);
    const auto all = static_cast<double>(fareyWalkLength({0, 1}, {1, 1}, INT_MAX));
    EXPECT_NEAR(all / estimate, 1.0, 1e-8);
    EXPECT_EQ(fareyWalkLength({0, 1}, {1, 1}, INT_MAX), fareyTermCount(INT_MAX) - 1);
}

}  // namespace
