/*
 * Computes a slice's boundary and then its pleating rays, and checks the rays by geometry and by
 * the trace of each cusp's Farey word. The boundary has to come first, because the rays are stored
 * in the boundary points it creates. Tests of ordinary behaviour share one default run, while
 * those for odd step sizes, a planted cusp or a zoomed range build their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "boundary/slice_computation.hpp"
#include "computation_fixture.hpp"
#include "default_run_console.hpp"
#include "slice/farey_word_trace.hpp"

using namespace corvane;

namespace {

// All four comparisons are strict, so a point on the edge, or one with a NaN coordinate, counts as
// outside.
bool inside(Complex z) { return 0 < z.re && z.re < 2 && 1 < z.im && z.im < 3; }

struct RayRun : ComputationFixture {
    explicit RayRun(double initstep = 0.1, int qmax = 80) {
        computation.qmax = qmax;
        computation.initstep = initstep;
        computation.computeBoundary(runStartFraction, runEndFraction, family.startValue());
        computation.computePositiveRays();
        computation.computeNegativeRays();
    }
    // Fractions p/q with q up to 10, less the ends 0/1 and 1/1. Counting numerators coprime to q
    // for q = 2 to 10 gives 1+2+2+4+2+6+4+6+4 = 31.
    static bool eligible(const BoundaryPoint& point) {
        return point.fraction.q <= 10 && point.fraction.p != 0 &&
               point.fraction.p != point.fraction.q;
    }
};

// Built on first use and const, so no test can alter the run that the others read.
const RayRun& defaultRays() {
    static const RayRun run;
    return run;
}

TEST(PleatingRays, DefaultRunTracesTheThirtyOneCusps) {
    const RayRun& run = defaultRays();
    int traced = 0;
    for (const BoundaryPoint& point : run.computation.points) {
        if (!RayRun::eligible(point)) {
            EXPECT_TRUE(point.positiveRay.empty());
            EXPECT_TRUE(point.negativeRay.empty());
            continue;
        }
        ++traced;
        ASSERT_FALSE(point.positiveRay.empty());
        ASSERT_FALSE(point.negativeRay.empty());
        // A positive ray is followed while its points lie inside the region,
        // so exactly its last point lies outside (or on the edge).
        for (std::size_t i = 0; i + 1 < point.positiveRay.size(); ++i) {
            EXPECT_TRUE(inside(point.positiveRay[i]));
        }
        EXPECT_FALSE(inside(point.positiveRay.back()));
        // Every negative ray ends at a point of trace 0.
        const FareyWordTrace trace(point.fraction, {0, 0}, run.computation.family);
        EXPECT_LT(abs(trace.evaluate(point.negativeRay.back())), 1e-9);
        // Along a ray the word trace stays real.
        for (const Complex z : point.positiveRay) {
            // The tolerance is relative for large traces and absolute below 1: a trace of size 50
            // may have an imaginary part of up to 5e-5.
            EXPECT_LT(std::fabs(trace.evaluate(z).im), 1e-6 * std::max(1.0, abs(trace.evaluate(z))));
        }
    }
    EXPECT_EQ(traced, 31);
}

TEST(PleatingRays, ProgressDisplays) {
    const RayRun& run = defaultRays();
    EXPECT_EQ(run.console.str(), defaultRunConsole);
    // 31 and not 62: the count does not run on from the positive rays into the negative ones.
    EXPECT_EQ(run.reporter.current, 31);
}

TEST(PleatingRays, StepsThatCannotMoveTheTargetEndTheRay) {
    // Adding 1e-300 to a target of ordinary size is lost in rounding, so it acts like a step of 0.
    for (const double initstep : {0.0, std::nan(""), 1e-300}) {
        const RayRun run(initstep, 12);
        for (const BoundaryPoint& point : run.computation.points) {
            if (!RayRun::eligible(point)) continue;
            EXPECT_EQ(point.positiveRay.size(), 1u) << initstep;
            // The negative ray adds its trace-0 point to its one loop point; a
            // NaN target fails the t >= 0 test, so only the trace-0 point is left.
            EXPECT_EQ(point.negativeRay.size(), std::isnan(initstep) ? 1u : 2u) << initstep;
        }
    }
}

TEST(PleatingRays, LargeInitialStepGivesOnePointNegativeRays) {
    // The trace at a cusp is 2, so the first target, 2 - 3 = -1, already fails the t >= 0 test and
    // the trace-0 point stands alone.
    const RayRun run(3.0, 12);
    for (const BoundaryPoint& point : run.computation.points) {
        if (!RayRun::eligible(point)) continue;
        ASSERT_EQ(point.negativeRay.size(), 1u);
        const FareyWordTrace trace(point.fraction, {0, 0}, run.computation.family);
        EXPECT_LT(abs(trace.evaluate(point.negativeRay[0])), 1e-9);
    }
}

TEST(PleatingRays, CuspOutsideTheRegion) {
    ComputationFixture f;
    // The height 3.5 lies above the region's limit of 3. The planted {9, 9} entries show that old
    // ray points are dropped, even when no new positive ray is traced.
    f.computation.points = {BoundaryPoint{{1, 2}, {1, 3.5}, {{9, 9}}, {{9, 9}}}};
    f.computation.rayCount = 1;
    f.computation.computePositiveRays();
    f.computation.computeNegativeRays();
    const BoundaryPoint& point = f.computation.points[0];
    EXPECT_TRUE(point.positiveRay.empty());
    ASSERT_EQ(point.negativeRay.size(), 1u);
    const FareyWordTrace trace({1, 2}, {0, 0}, &f.family);
    EXPECT_LT(abs(trace.evaluate(point.negativeRay[0])), 1e-9);
}

TEST(PleatingRays, ZoomStartGetsRaysBeyondTheAnnouncedTotal) {
    ComputationFixture f;
    f.computation.qmax = 5;
    // With q up to 5 the range holds 1/3, 2/5 and 1/2. The starting point is not in rayCount yet
    // gets a ray, so progress ends at 3 of 2.
    f.computation.computeBoundary({1, 3}, {1, 2}, {0.5, 1.6});
    ASSERT_EQ(f.computation.rayCount, 2);
    f.computation.computePositiveRays();
    EXPECT_FALSE(f.computation.points[0].positiveRay.empty());
    EXPECT_EQ(f.reporter.total, 2);
    EXPECT_EQ(f.reporter.current, 3);
}

TEST(PleatingRays, StepControlKeepsPointsNearTheTargetSpacing) {
    const RayRun& run = defaultRays();
    for (const BoundaryPoint& point : run.computation.points) {
        if (!RayRun::eligible(point)) continue;
        Complex previous = point.mu;
        // The first gap is measured from the cusp itself; the last point, which lies outside the
        // region, is not checked.
        for (std::size_t i = 0; i + 1 < point.positiveRay.size(); ++i) {
            EXPECT_LT(abs(point.positiveRay[i] - previous), 0.5);
            previous = point.positiveRay[i];
        }
    }
}

}  // namespace
