// The special points: each is within its stated radius of a fixed point of
// its word, computed here in long double from the generators; and their
// order is the circular order of the curve, which shows as a theorem: the
// last special point of each branch is the first one of the next branch
// (the commutator is parabolic), and a branch's first and last points are
// those of its first and last sub-branches.

#include <gtest/gtest.h>

#include <optional>

#include "group/mobius.hpp"
#include "limit/special_points.hpp"
#include "group/words.hpp"
#include "limit_matrices.hpp"

using namespace corvane;
using limit_test::LC;

namespace {

struct Case {
    Complex mu;
    std::optional<Fraction> cusp;
};

const Case cases[] = {
    {{1.0, 1.9}, std::nullopt},
    {{0.3, 2.2}, std::nullopt},
    {{1.0, 1.7320508075688772}, Fraction{1, 2}},
    {{0.0, 2.0}, Fraction{0, 1}},
};

Complex image(const limit::Mobius& m, const limit::SpecialPoint& s) {
    return s.atInfinity ? m.atInfinity() : m(s.point);
}

}  // namespace

TEST(LimitSpecialPoints, EachLiesWithinItsRadiusOfAFixedPointOfItsWord) {
    for (const Case& c : cases) {
        const limit::SpecialPoints points = limit::specialPoints(c.mu, c.cusp);
        for (int k = 0; k < 4; ++k) {
            ASSERT_GE(points.afterLetter[k].size(), 3u);
            for (const limit::SpecialPoint& s : points.afterLetter[k]) {
                const limit_test::LMatrix m =
                    limit_test::wordMatrixLong(s.continuation, LC(c.mu.re, c.mu.im));
                if (std::abs(m.c) == 0) {
                    EXPECT_TRUE(s.atInfinity) << s.continuation;
                    continue;
                }
                ASSERT_FALSE(s.atInfinity) << s.continuation;
                const auto [z1, z2] = limit_test::fixedPoints(m);
                const LC got(s.point.re, s.point.im);
                const long double distance = std::min(std::abs(got - z1), std::abs(got - z2));
                // The long double fixed points carry their own rounding (at most
                // about the square root of 2^-64 where the word is parabolic).
                const long double slack = 1e-17L + 1e-9L * (std::abs(m.a + m.d) - 2 < 1e-6 ? 1 : 0);
                EXPECT_LE(distance, s.radius + slack)
                    << s.continuation << " after " << limit::letterName(k);
                EXPECT_LT(s.radius, 1e-8) << s.continuation;
            }
        }
    }
}

TEST(LimitSpecialPoints, ConsecutiveBranchesShareTheirEnds) {
    for (const Case& c : cases) {
        const limit::SpecialPoints points = limit::specialPoints(c.mu, c.cusp);
        const Complex nu = -c.mu * I;
        // Every word up to length 4: its three sub-branches in circular order.
        std::vector<std::pair<limit::Mobius, limit::Letter>> level;
        for (limit::Letter k = 0; k < 4; ++k) level.push_back({limit::generator(k, c.mu), k});
        for (int depth = 1; depth <= 4; ++depth) {
            std::vector<std::pair<limit::Mobius, limit::Letter>> next;
            for (const auto& [m, last] : level) {
                const auto& own = points.afterLetter[last];
                Complex previousLast{};
                for (int turn = 0; turn < 3; ++turn) {
                    const limit::Letter x = limit::childOf(last, turn);
                    const limit::Mobius child = limit::timesLetter(m, x, nu);
                    const auto& list = points.afterLetter[x];
                    const Complex first = image(child, list.front());
                    const Complex lastPoint = image(child, list.back());
                    const double scale = 1e-9 * (1 + abs(first));
                    if (turn == 0) {
                        EXPECT_LT(abs(first - image(m, own.front())), scale);
                    }
                    if (turn > 0) {
                        EXPECT_LT(abs(first - previousLast), scale);
                    }
                    if (turn == 2) {
                        EXPECT_LT(abs(lastPoint - image(m, own.back())), scale);
                    }
                    previousLast = lastPoint;
                    next.push_back({child, x});
                }
            }
            level = std::move(next);
        }
    }
}

TEST(LimitSpecialPoints, CircularOrderOfContinuations) {
    // After a: the turns are b, a, B in this order.
    EXPECT_TRUE(limit::precedesInCircularOrder(limit::letterA, "bABa", "a"));
    EXPECT_TRUE(limit::precedesInCircularOrder(limit::letterA, "a", "BAba"));
    EXPECT_FALSE(limit::precedesInCircularOrder(limit::letterA, "BAba", "bABa"));
    // Equal first letters: decided by the turn after them.
    EXPECT_TRUE(limit::precedesInCircularOrder(limit::letterA, "bA", "bb"));
    EXPECT_TRUE(limit::precedesInCircularOrder(limit::letterA, "bb", "ba"));
    EXPECT_FALSE(limit::precedesInCircularOrder(limit::letterA, "bAb", "bAb"));
}
