/*
 * Runs computeBoundary over walks of Farey fractions and checks what it leaves behind: the
 * recorded fractions and cusps, the ray count, the progress output, the lines drawn and the
 * storage used. Tests that only read the default run share one computation, while those that set
 * an order, attach a device or compute rays build a fixture of their own, so no test depends on
 * another having run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "computation_fixture.hpp"
#include "recording_device.hpp"
#include "slice/farey_word_trace.hpp"
#include "test_support.hpp"

using namespace corvane;

namespace {

// The default boundary, computed once for the checks that only read it.
const SliceComputation& defaultBoundary() {
    // Both statics outlive every test, so the returned reference stays valid; whichever test calls
    // first pays for the computation.
    static ComputationFixture fixture;
    static bool computed = false;
    if (!computed) {
        fixture.computation.computeBoundary(runStartFraction, runEndFraction,
                                             fixture.family.startValue());
        computed = true;
    }
    return fixture.computation;
}

TEST(Boundary, DefaultRunRecords) {
    const SliceComputation& c = defaultBoundary();
    // The start record plus the 1965 fractions strictly between 0 and 1 with denominators up to
    // 80; the end 1/1 gets no record. ASSERT, since the lines below index into the points.
    ASSERT_EQ(c.points.size(), 1966u);
    EXPECT_EQ(fractionText(c.points[0].fraction), "0/1");
    EXPECT_TRUE(sameBits(c.points[0].mu, {0, 2}));
    EXPECT_EQ(fractionText(c.points[1].fraction), "1/80");
    EXPECT_EQ(fractionText(c.points.back().fraction), "79/80");
    EXPECT_EQ(c.rayCount, 31);
    EXPECT_TRUE(c.positiveRays.empty() && c.negativeRays.empty());
    // Counted because the checks inside the loop would pass unnoticed if 1/2 were missing from the
    // walk.
    int halves = 0;
    for (const BoundaryPoint& point : c.points) {
        if (point.fraction.p == 1 && point.fraction.q == 2) {
            ++halves;
            EXPECT_NEAR(point.mu.re, 1.0, 1e-12);
            EXPECT_NEAR(point.mu.im, std::sqrt(3.0), 1e-12);
        }
    }
    EXPECT_EQ(halves, 1);
}

TEST(Boundary, EveryCuspHasTraceTwo) {
    const SliceComputation& c = defaultBoundary();
    for (const BoundaryPoint& point : c.points) {
        const FareyWordTrace trace(point.fraction, {2, 0}, c.family);
        EXPECT_LE(abs(trace.evaluate(point.mu)), 1e-9) << fractionText(point.fraction);
    }
}

TEST(Boundary, IsSymmetricUnderReflection) {
    // mu -> 2 - conj(mu) maps the cusp of p/q to that of (q-p)/q.
    const SliceComputation& c = defaultBoundary();
    // Size 21 lets q and p up to 20 index directly. The NaN fill makes a cusp that was never
    // recorded fail EXPECT_NEAR, as a NaN difference is within no tolerance.
    std::vector<std::vector<Complex>> cusp(21, std::vector<Complex>(21, {NAN, NAN}));
    for (const BoundaryPoint& point : c.points) {
        if (point.fraction.q <= 20) cusp[point.fraction.q][point.fraction.p] = point.mu;
    }
    int pairs = 0;
    for (int q = 2; q <= 20; ++q) {
        for (int p = 1; p < q; ++p) {
            if (std::gcd(p, q) != 1) continue;
            // Each pair is met twice, from p and from q - p, except 1/2, which is its own mirror
            // image and so must have real part 1.
            const Complex a = cusp[q][p], b = cusp[q][q - p];
            EXPECT_NEAR(a.re + b.re, 2.0, 1e-9) << p << "/" << q;
            EXPECT_NEAR(a.im, b.im, 1e-9) << p << "/" << q;
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 127);  // the fractions strictly between 0 and 1 with q <= 20
}

TEST(Boundary, ProgressAndDevice) {
    ComputationFixture f;
    RecordingDevice device;
    f.computation.device = &device;
    f.computation.qmax = 5;
    f.computation.computeBoundary({0, 1}, {1, 1}, {0, 2});
    EXPECT_EQ(f.console.str(), "Computing boundary using the order 5 farey sequence\n"
                               "0% 10% 20% 30% 40% 50% 60% 70% 80% 90% finished.\n");
    // The total is an estimate, truncated to 7, while the walk solves 9 fractions, so current may
    // end above total.
    EXPECT_EQ(f.reporter.total, 7);  // 25 * 3 / pi^2 = 7.6
    EXPECT_EQ(f.reporter.current, 9);
    EXPECT_EQ(device.colors, (std::vector<std::vector<double>>{{0, 0, 0}}));
    EXPECT_EQ(device.lines, 9);
}

TEST(Boundary, ProgressTotal) {
    // The estimate is (end - start) * qmax^2 * 3 / pi^2, here 6400 * 0.30396 = 1945.4, cut to an
    // integer.
    EXPECT_EQ(expectedBoundaryTotal({0, 1}, {1, 1}, 80), 1945);
    EXPECT_EQ(expectedBoundaryTotal({1, 2}, {1, 2}, 80), 0);
    // A backward range gives a negative total, -1945.4 / 6 = -324.2, truncated toward zero.
    // Results too large for an int, infinities included, are clamped to its limits in the cases
    // below.
    EXPECT_EQ(expectedBoundaryTotal({1, 2}, {1, 3}, 80), -324);
    EXPECT_EQ(expectedBoundaryTotal({0, 1}, {1, 1}, 100000), 2147483647);
    EXPECT_EQ(expectedBoundaryTotal({0, 1}, {1, 0}, 80), 2147483647);
    EXPECT_EQ(expectedBoundaryTotal({0, 1}, {-1, 0}, 80), -2147483647 - 1);
    EXPECT_EQ(expectedBoundaryTotal({0, 1}, {0, 0}, 80), 0);  // NaN
}

TEST(Boundary, ShortWalks) {
    struct Case {
        Fraction start, end;
        int qmax;
        std::vector<std::string> fractions;
        int rayCount;
    };
    // The start is recorded even when the walk is empty, as with equal ends, an end before the
    // start, or order 0. An end of 1/2 is recorded, whereas a walk towards 1/1 stops at the last
    // fraction below it.
    const Case cases[] = {
        {{1, 3}, {1, 2}, 5, {"1/3", "2/5", "1/2"}, 2},
        {{1, 2}, {1, 2}, 80, {"1/2"}, 0},
        {{1, 2}, {1, 3}, 80, {"1/2"}, 0},
        {{0, 1}, {1, 1}, 0, {"0/1"}, 0},
        {{0, 1}, {1, 1}, 3, {"0/1", "1/3", "1/2", "2/3"}, 3},
    };
    for (const Case& c : cases) {
        ComputationFixture f;
        f.computation.qmax = c.qmax;
        f.computation.computeBoundary(c.start, c.end, {0.5, 1.5});
        std::vector<std::string> fractions;
        for (const auto& point : f.computation.points) {
            fractions.push_back(fractionText(point.fraction));
        }
        EXPECT_EQ(fractions, c.fractions) << fractionText(c.start) << " " << fractionText(c.end);
        EXPECT_EQ(f.computation.rayCount, c.rayCount);
        EXPECT_TRUE(sameBits(f.computation.points[0].mu, {0.5, 1.5}));
        // Stored without growing: no slack of a doubling left over.
        EXPECT_EQ(f.computation.points.capacity(), f.computation.points.size());
    }
}

TEST(Boundary, RecordsAreStoredWithoutSlack) {
    EXPECT_EQ(defaultBoundary().points.size(), 1966u);
    // Growth by doubling from one element would have left a capacity of 2048 here.
    EXPECT_EQ(defaultBoundary().points.capacity(), 1966u);
}

TEST(Boundary, SecondCallReplacesEverything) {
    ComputationFixture f;
    f.computation.qmax = 4;
    f.computation.computeBoundary({0, 1}, {1, 1}, {0, 2});
    f.computation.computePositiveRays();
    f.computation.computeNegativeRays();
    // Index 2 is the record of 1/3. Rays must exist before the second run, or the emptiness checks
    // at the end would prove nothing about clearing.
    ASSERT_FALSE(f.computation.positiveRays[2].empty());
    ASSERT_FALSE(f.computation.negativeRays[2].empty());
    f.computation.computeBoundary({0, 1}, {1, 1}, {0, 2});
    EXPECT_EQ(f.computation.points.size(), 6u);
    for (std::size_t i = 0; i < f.computation.points.size(); ++i) {
        EXPECT_TRUE(f.computation.positiveRays[i].empty());
        EXPECT_TRUE(f.computation.negativeRays[i].empty());
    }
}

}  // namespace
