// The branch test of the vertex bounds (BranchBound in tracked_matrix.hpp)
// against the bound itself: wherever the test lets a vertex pass below a
// floor, vertexErrorBound at that vertex is at most the floor. Random words'
// matrices from small to large, entry and left-relative bounds from tight to
// loose, points with and without a radius and at infinity, and floors on both
// sides of the bound, near it most of all (where rounding could tip a test).

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "limit/tracked_matrix.hpp"

using namespace corvane;
using namespace corvane::limit;

namespace {

struct Draw {
    std::mt19937_64 rng{20270103};
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    double logUniform(double lo, double hi) { return std::pow(10.0, uniform(lo, hi)); }
    Complex complex(double size) {
        const double angle = uniform(0, 6.283185307179586);
        return {size * std::cos(angle), size * std::sin(angle)};
    }
};

}  // namespace

TEST(BranchBound, APassingVertexHasItsBoundBelowTheFloor) {
    Draw draw;
    int passed = 0, passedNear = 0;
    for (int i = 0; i < 200000; ++i) {
        TrackedMatrix t;
        const double size = draw.logUniform(-1, 5);
        t.m = {draw.complex(size * draw.uniform(0.1, 1)), draw.complex(size * draw.uniform(0.1, 1)),
               draw.complex(size * draw.uniform(0.1, 1)), draw.complex(size * draw.uniform(0.1, 1))};
        const double loose = draw.logUniform(-16, -6);
        t.error = {loose * size * draw.uniform(0, 1), loose * size * draw.uniform(0, 1),
                   loose * size * draw.uniform(0, 1), loose * size * draw.uniform(0, 1)};
        // The left-relative bound grows like u |M|^2 a step (from zero at
        // the top), so it is mostly the looser of the two.
        t.relative = draw.uniform(0, 1) < 0.1 ? 0.0 : loose * size * size * draw.logUniform(0, 3);
        const bool atInfinity = draw.uniform(0, 1) < 0.25;
        const Complex z = draw.complex(draw.uniform(0, 4));
        const double radius = draw.uniform(0, 1) < 0.5 ? 0.0 : draw.logUniform(-18, -8);
        const Complex dz = t.m.c * z + t.m.d;
        const Complex v = atInfinity ? t.m.atInfinity() : (t.m.a * z + t.m.b) / dz;
        const double bound = vertexErrorBound(t, z, radius, atInfinity, v);
        if (!std::isfinite(bound)) continue;
        // Floors from a tenth of the bound to ten times it, a third of them
        // within a millionth of it.
        const double floor = draw.uniform(0, 1) < 0.34 ? bound * (1 + draw.uniform(-1e-6, 1e-6))
                                                       : bound * draw.logUniform(-1, 1);
        const BranchBound test(t);
        const BranchBound::Tests tests = test.tests(
            floor, modulusBound(z), radius, std::max(std::fabs(dz.re), std::fabs(dz.im)));
        const BranchBound::Test& which = atInfinity ? tests.infinite : tests.finite;
        const bool passes = which.passes(modulusBound(v));
        if (passes) {
            ++passed;
            ASSERT_LE(bound, floor) << i;
            if (floor < 1.5 * bound) ++passedNear;
        }
    }
    // Not vacuous: many pass, and many with the floor within half the bound
    // above it (the test is loose by its margin of 1e-7, by denominators that
    // differ little, and where the left-relative bound is the smaller).
    EXPECT_GT(passed, 30000);
    EXPECT_GT(passedNear, 5000);
}
