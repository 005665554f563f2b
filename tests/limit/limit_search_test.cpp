// The search against facts it does not compute: vertices recomputed in long
// double from their words, fixed points of random words and images of
// vertices under the generators near the curve, the curve at a cusp through
// the parabolic fixed point and touching itself there, no depth guard at the
// cusps up to denominator 10, and the same bits for every thread count.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <numeric>
#include <random>

#include "curve_distance.hpp"
#include "group/cusp_parameter.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "group/words.hpp"
#include "limit_matrices.hpp"

using namespace corvane;
using limit_test::LC;

namespace {

// Builds the request that the tests start from; a test that needs its own window, depth, threads
// or limits overwrites those fields afterwards. The default depth depends on epsilon and, at a
// cusp, on p + q, so 2/5 passes 7 and a plain mu passes 0.
limit::LimitSetRequest requestAt(Complex mu, double epsilon, std::optional<Fraction> cusp = {}) {
    limit::LimitSetRequest r;
    r.mu = mu;
    r.cusp = cusp;
    r.epsilon = epsilon;
    r.window = limit::defaultWindow(mu);
    r.levmax = limit::defaultLevmax(epsilon, cusp ? cusp->p + cusp->q : 0);
    return r;
}

// All four edges count as inside. A NaN coordinate fails every comparison, so it counts as
// outside.
bool inside(const limit::Window& w, double x, double y) {
    return x >= w.left && x <= w.right && y >= w.bottom && y <= w.top;
}

// The exact image of the continuation's fixed point under the word, in long
// double: the nearer of the two fixed points' images to v.
long double distanceToRecomputed(const std::string& label, Complex mu, Complex v) {
    // A label reads "word.continuation": the part before the dot is the map applied, the part
    // after it supplies the fixed point. Without a dot, npos + 1 wraps to 0 and both parts are the
    // entire label.
    const std::size_t dot = label.find('.');
    const std::string word = label.substr(0, dot), continuation = label.substr(dot + 1);
    const LC m(mu.re, mu.im);
    const limit_test::LMatrix w = limit_test::wordMatrixLong(word, m);
    const limit_test::LMatrix c = limit_test::wordMatrixLong(continuation, m);
    const LC got(v.re, v.im);
    // A zero lower-left entry means the continuation fixes infinity, and a Möbius map sends
    // infinity to a/c. The case is split off before the finite fixed points are asked for.
    if (std::abs(c.c) == 0) return std::abs(got - w.a / w.c);  // the fixed point infinity
    const auto [z1, z2] = limit_test::fixedPoints(c);
    return std::min(std::abs(got - w(z1)), std::abs(got - w(z2)));
}

}  // namespace

TEST(LimitSearch, EveryVertexIsALimitPointWithinTheStatedBound) {
    const struct {
        Complex mu;
        std::optional<Fraction> cusp;
        double epsilon;
    } cases[] = {{{1.0, 1.9}, std::nullopt, 3e-3},
                 {{0.3, 2.2}, std::nullopt, 1e-2},
                 {limit::cuspByFareyWalk({1, 2}), Fraction{1, 2}, 1e-2},
                 {limit::cuspByFareyWalk({2, 5}), Fraction{2, 5}, 2e-2}};
    for (const auto& c : cases) {
        limit::LimitSetRequest r = requestAt(c.mu, c.epsilon, c.cusp);
        r.recordWords = true;
        const limit::LimitSet set = limit::computeLimitSet(r);
        // Must hold before the loop, which indexes words by vertex number.
        ASSERT_EQ(set.words.size(), set.vertices.size());
        ASSERT_GT(set.vertices.size(), 1000u);
        EXPECT_LT(set.errorBound, 1e-3 * c.epsilon);
        // Samples long curves evenly: 10000 vertices give a stride of 3 and 3334 checks. The floor
        // of 1 matters below 3000 vertices, where a stride of 0 would never advance the loop.
        const std::size_t stride = std::max<std::size_t>(1, set.vertices.size() / 3000);
        for (std::size_t i = 0; i < set.vertices.size(); i += stride) {
            const Complex v = set.vertices[i];
            const long double d = distanceToRecomputed(set.words[i], c.mu, v);
            // The small extra term leaves room for rounding in the check itself; it grows with |v|
            // and does not vanish near the origin.
            ASSERT_LE(d, set.errorBound + 1e-15L * (1 + abs(v))) << set.words[i];
        }
    }
}

TEST(LimitSearch, FixedPointsOfRandomWordsInTheWindowLieNearTheCurve) {
    const Complex mus[] = {{1.0, 1.9}, {0.3, 2.2}};
    for (const Complex mu : mus) {
        const double epsilon = 5e-3;
        const limit::LimitSetRequest r = requestAt(mu, epsilon);
        const limit::LimitSet set = limit::computeLimitSet(r);
        const limit_test::CurveDistance distance(set, 4 * epsilon);
        // The seed is fixed and set anew for each mu, so both groups are tried with the same
        // words. Raw output with % is used instead of a library distribution, whose results may
        // differ between implementations.
        std::mt19937 random(7);
        int checked = 0;
        for (int trial = 0; trial < 4000; ++trial) {
            const int length = 1 + static_cast<int>(random() % 12);
            std::string word;
            int last = static_cast<int>(random() % 4);
            word += "abAB"[last];
            while (static_cast<int>(word.size()) < length) {
                // Letters are indexed a, b, A, B, so a letter and its inverse are two apart. The
                // step is +1, 0 or -1, never 2, which keeps the word reduced: after a (0) come b
                // (1), a (0) or B (3), not A. Adding 4 keeps the sum from going negative before
                // the mask.
                last = (last + 1 - static_cast<int>(random() % 3) + 4) & 3;
                word += "abAB"[last];
            }
            const limit_test::LMatrix m = limit_test::wordMatrixLong(word, LC(mu.re, mu.im));
            // Such a map fixes infinity, and its fixed-point equation loses the quadratic term, so
            // there is no pair of finite points to test.
            if (std::abs(m.c) == 0) continue;
            for (const LC z : {limit_test::fixedPoints(m).first, limit_test::fixedPoints(m).second}) {
                const double x = static_cast<double>(z.real()), y = static_cast<double>(z.imag());
                // The curve is only requested for this window, so a fixed point outside it says
                // nothing about the result.
                if (!inside(r.window, x, y)) continue;
                ++checked;
                EXPECT_LE(distance(x, y, 2 * epsilon), 2 * epsilon) << word << " at " << x << " " << y;
            }
        }
        // Keeps the test from passing on skipped points alone, since both conditions above may
        // drop candidates.
        EXPECT_GT(checked, 500);
    }
}

TEST(LimitSearch, ImagesOfVerticesUnderTheGeneratorsLieNearTheCurve) {
    const Complex mu{1.0, 1.9};
    const double epsilon = 5e-3;
    const limit::LimitSetRequest r = requestAt(mu, epsilon);
    const limit::LimitSet set = limit::computeLimitSet(r);
    const limit_test::CurveDistance distance(set, 4 * epsilon);
    int checked = 0;
    // The limit set is mapped onto itself by each generator, so the image of a vertex must again
    // lie by the curve if it falls in the window. Every 23rd vertex is enough of a sample.
    for (std::size_t i = 0; i < set.vertices.size(); i += 23) {
        const LC v(set.vertices[i].re, set.vertices[i].im);
        for (const char g : std::string("abAB")) {
            const limit_test::LMatrix m = limit_test::letterMatrix(g, LC(mu.re, mu.im));
            const LC w = m(v);
            const double x = static_cast<double>(w.real()), y = static_cast<double>(w.imag());
            if (!inside(r.window, x, y)) continue;
            ++checked;
            // A generator magnifies a small offset at v by about |m'(v)|, so the tolerance grows
            // with it: a derivative of 3 allows 0.03. Where the map contracts, the floor of 1
            // keeps the plain 2 * epsilon, here 0.01.
            const double allowed =
                2 * epsilon * std::max<double>(1, static_cast<double>(std::abs(m.derivative(v))));
            EXPECT_LE(distance(x, y, allowed), allowed) << g << " of vertex " << i;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(LimitSearch, AtTheCuspOfOneHalfTheCurveTouchesItselfAtTheParabolicFixedPoint) {
    const Complex mu = limit::cuspByFareyWalk({1, 2});
    const double epsilon = 2e-3;
    const limit::LimitSet set = limit::computeLimitSet(requestAt(mu, epsilon, Fraction{1, 2}));
    // W_{1/2} = bbA, parabolic here: its fixed point, from the matrix.
    const limit_test::LMatrix w = limit_test::wordMatrixLong("bbA", LC(mu.re, mu.im));
    EXPECT_LT(std::abs(w.a + w.d - LC(2)), 1e-12L);
    // With determinant 1 and trace 2 the discriminant of the fixed-point equation is zero, so both
    // roots fall together at (a - d) / 2c.
    const LC fixed = (w.a - w.d) / (LC(2) * w.c);
    // The vertices near it, and how far apart they lie along the curve.
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < set.vertices.size(); ++i) {
        if (std::abs(LC(set.vertices[i].re, set.vertices[i].im) - fixed) < 2 * epsilon) {
            near.push_back(i);
        }
    }
    ASSERT_FALSE(near.empty());
    double arc = 0.0, longest = 0.0;
    // The indices in near are ascending, so each pair bounds one stretch of the curve, and summing
    // its edges gives the length travelled between two visits. Writing k + 1 < size avoids an
    // unsigned wrap.
    for (std::size_t k = 0; k + 1 < near.size(); ++k) {
        arc = 0.0;
        for (std::size_t i = near[k]; i < near[k + 1]; ++i) {
            arc += abs(set.vertices[i + 1] - set.vertices[i]);
        }
        // Neighbours on the same pass give tiny arcs. Only leaving and returning can give more
        // than 0.5, which is 125 times the radius of 0.004 used to collect the vertices.
        longest = std::max(longest, arc);
    }
    // The curve leaves the point and comes back to it after a long loop.
    EXPECT_GT(longest, 0.5);
}

TEST(LimitSearch, NoBranchReachesTheDepthGuardAtTheCuspsUpToDenominatorTen) {
    for (int q = 1; q <= 10; ++q) {
        for (int p = 0; p <= q; ++p) {
            // Each fraction is tried once, in lowest terms. As gcd(0, q) is q, 0 and 1 appear only
            // as 0/1 and 1/1, which makes 33 cusps in all.
            if (std::gcd(p, q) != 1) continue;
            const Complex mu = limit::cuspByFareyWalk({p, q});
            const double epsilon = 1e-2;
            const limit::LimitSet set =
                limit::computeLimitSet(requestAt(mu, epsilon, Fraction{p, q}));
            EXPECT_EQ(set.guarded, 0) << p << "/" << q;
            EXPECT_GT(set.vertices.size(), 100u) << p << "/" << q;
            // The parabolic fixed point of W_{p/q} (in the window's period) is on the curve.
            const limit_test::LMatrix w =
                limit_test::wordMatrixLong(limit::fareyWord({p, q}), LC(mu.re, mu.im));
            // The double-root formula holds for trace 2 and trace -2 alike, so the sign of the
            // word's matrix does not matter.
            LC fixed = (w.a - w.d) / (LC(2) * w.c);
            while (fixed.real() < 0) fixed += LC(2);
            while (fixed.real() > 2) fixed -= LC(2);
            const limit_test::CurveDistance distance(set, 4 * epsilon);
            EXPECT_LE(distance(static_cast<double>(fixed.real()), static_cast<double>(fixed.imag()),
                               2 * epsilon),
                      2 * epsilon)
                << p << "/" << q;
        }
    }
}

TEST(LimitSearch, TheDepthGuardEndsBranchesAndIsCounted) {
    limit::LimitSetRequest r = requestAt({1.0, 1.9}, 1e-3);
    // Far too shallow for this epsilon, so that some branches must end at the guard. They still
    // have to leave a curve, and no branch may go past depth 9.
    r.levmax = 9;
    const limit::LimitSet set = limit::computeLimitSet(r);
    EXPECT_GT(set.guarded, 0);
    EXPECT_EQ(set.deepest, 9);
    EXPECT_FALSE(set.vertices.empty());
}

TEST(LimitSearch, EveryThreadCountGivesTheSameBits) {
    const struct {
        Complex mu;
        std::optional<Fraction> cusp;
        double epsilon;
    } cases[] = {{{1.0, 1.9}, std::nullopt, 2e-3},
                 {limit::cuspByFareyWalk({2, 5}), Fraction{2, 5}, 1e-2}};
    for (const auto& c : cases) {
        limit::LimitSetRequest r = requestAt(c.mu, c.epsilon, c.cusp);
        r.threads = 1;
        const limit::LimitSet one = limit::computeLimitSet(r);
        for (const int threads : {2, 3, 8, 15}) {
            r.threads = threads;
            const limit::LimitSet many = limit::computeLimitSet(r);
            ASSERT_EQ(many.vertices.size(), one.vertices.size()) << threads;
            EXPECT_EQ(many.pieceStarts, one.pieceStarts);
            // Compares bit patterns because == would accept 0.0 for -0.0.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(many.errorBound),
                      std::bit_cast<std::uint64_t>(one.errorBound));
            EXPECT_EQ(many.nodes, one.nodes);
            for (std::size_t i = 0; i < one.vertices.size(); ++i) {
                ASSERT_TRUE(sameBits(many.vertices[i], one.vertices[i])) << threads << " " << i;
            }
        }
    }
}

TEST(LimitSearch, AWindowGetsOnlyTheCurveNearIt) {
    limit::LimitSetRequest r = requestAt({1.0, 1.9}, 2e-3);
    // The fields run left, bottom, right, top. The check below widens each side by 0.1, or 50
    // epsilon, since vertices may lie slightly outside the window.
    r.window = {0.4, 1.3, 0.9, 1.8};
    const limit::LimitSet set = limit::computeLimitSet(r);
    ASSERT_FALSE(set.vertices.empty());
    for (const Complex v : set.vertices) {
        EXPECT_TRUE(inside({0.3, 1.2, 1.0, 1.9}, v.re, v.im)) << v.re << " " << v.im;
    }
    EXPECT_GT(set.pruned, 0);
}

// The vertex limit stops the search as soon as all threads together keep
// more vertices than it allows, and only then: a limit of the curve's own
// size leaves the curve as it is.
TEST(LimitSearch, TheVertexLimitStopsTheSearchOnlyPastIt) {
    limit::LimitSetRequest r = requestAt({1.0, 1.9}, 2e-3);
    const limit::LimitSet whole = limit::computeLimitSet(r);
    ASSERT_FALSE(whole.stopped);
    for (const int threads : {1, 8}) {
        r.threads = threads;
        // A limit equal to the vertex count must still pass, which pins the comparison as "more
        // than", with one thread and with eight.
        r.vertexLimit = whole.vertices.size();
        const limit::LimitSet fits = limit::computeLimitSet(r);
        EXPECT_FALSE(fits.stopped) << threads;
        ASSERT_EQ(fits.vertices.size(), whole.vertices.size()) << threads;
        for (std::size_t i = 0; i < whole.vertices.size(); ++i) {
            ASSERT_TRUE(sameBits(fits.vertices[i], whole.vertices[i])) << threads << " " << i;
        }
        r.vertexLimit = whole.vertices.size() / 2;
        const limit::LimitSet stopped = limit::computeLimitSet(r);
        EXPECT_TRUE(stopped.stopped) << threads;
        // A stopped search hands back no partial curve: vertices and piece starts are both empty.
        EXPECT_TRUE(stopped.vertices.empty()) << threads;
        EXPECT_TRUE(stopped.pieceStarts.empty()) << threads;
    }
    // Outside the slice every branch runs to the depth guard and their number
    // grows like 3^levmax: the limit ends the search, the guard is counted.
    limit::LimitSetRequest outside = requestAt({1.0, 1.0}, 1e-3);
    // 3^40 is about 1.2e19 branches, so this search can only finish through the vertex limit.
    outside.levmax = 40;
    outside.threads = 4;
    outside.vertexLimit = 200000;
    const limit::LimitSet ended = limit::computeLimitSet(outside);
    EXPECT_TRUE(ended.stopped);
    // The guard count survives the stop, although the vertices are dropped.
    EXPECT_GT(ended.guarded, 0);
}
