/*
 * Checks how computeViewport turns the cusps into a viewport of a given width to height ratio. The
 * bounding box of the finite coordinates is taken first, then the side that is too short for the
 * ratio is stretched about its centre, so nothing inside the box is cut off. The cases cover
 * degenerate and non-finite input, decimal boxes with the default ratio, and ray points, which
 * must not affect the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "output_test_support.hpp"
#include "output/viewport_fit.hpp"

using namespace corvane;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

Viewport fitted(const std::vector<Complex>& cusps, double aspectRatio) {
    SliceComputation computation(&maskitFamily());
    // Each cusp gets the same fraction 0/1, since these tests vary only the positions.
    for (const Complex& mu : cusps) computation.points.push_back({{0, 1}, mu});
    // The ray-tracing region the run driver leaves there must be overwritten.
    computation.viewport = rayTracingRegion;
    computeViewport(computation, aspectRatio);
    return computation.viewport;
}

// The expected viewport is listed as left, bottom, right, top.
struct Case {
    const char* what;
    std::vector<Complex> cusps;
    double aspectRatio;
    Viewport expected;
};

TEST(ComputeViewport, Cases) {
    // Worked for the cusps (0, 0) and (4, 1) with ratio 2: the height must be 4 / 2 = 2, centred
    // on 0.5, which gives -0.5 to 1.5. A single point has no extent to scale, so it gets height 1
    // and width equal to the ratio. Real and imaginary parts are screened separately: in the NaN
    // case (nan, 1) still supplies a 1 for the height.
    const Case cases[] = {
        {"ratio equal to a", {{0, 0}, {2, 1}}, 2.0, {0, 0, 2, 1}},
        {"ratio equal to the default a", {{0, 0}, {1.41421, 1}}, 1.41421, {0, 0, 1.41421, 1}},
        {"ratio 2a doubles the height", {{0, 0}, {4, 1}}, 2.0, {0, -0.5, 4, 1.5}},
        {"too narrow widens about the centre", {{0, 0}, {1, 1}}, 2.0, {-0.5, 0, 1.5, 1}},
        {"the first point is not an extreme", {{1, 1}, {0, 3}, {2, 2}}, 1.0, {0, 1, 2, 3}},
        {"flat box", {{0, 1}, {4, 1}}, 2.0, {0, 0, 4, 2}},
        {"thin box", {{1, 0}, {1, 2}}, 2.0, {-1, 0, 3, 2}},
        {"single point", {{1, 2}}, 2.0, {0, 1.5, 2, 2.5}},
        {"one point several times", {{1, 2}, {1, 2}, {1, 2}}, 2.0, {0, 1.5, 2, 2.5}},
        {"NaN parts neither start nor widen the box",
         {{nan, 1}, {0, nan}, {4, 2}, {-nan, 0}, {nan, nan}}, 2.0, {0, 0, 4, 2}},
        {"infinite parts neither start nor widen the box",
         {{inf, 0}, {0, 0}, {2, -inf}, {-inf, 1}, {2, 1}}, 2.0, {0, 0, 2, 1}},
        {"no finite part at all is taken as the point 0", {{nan, inf}, {-nan, nan}}, 2.0,
         {-1, -0.5, 1, 0.5}},
        {"a finite real part without any finite imaginary part", {{1, nan}, {3, inf}}, 2.0,
         {1, -0.5, 3, 0.5}},
        {"empty boundary is taken as the point 0", {}, 2.0, {-1, -0.5, 1, 0.5}},
    };
    for (const Case& c : cases) {
        const Viewport v = fitted(c.cusps, c.aspectRatio);
        // These comparisons are exact, so a change in the order of the arithmetic that alters the
        // last bit can fail here.
        EXPECT_EQ(v.left, c.expected.left) << c.what;
        EXPECT_EQ(v.bottom, c.expected.bottom) << c.what;
        EXPECT_EQ(v.right, c.expected.right) << c.what;
        EXPECT_EQ(v.top, c.expected.top) << c.what;
    }
}

// Ordinary boxes with the default ratio, held against the exact results
// worked out by hand in decimal: the fit keeps the long side, centres the
// other and gives width / height = a.
TEST(ComputeViewport, OrdinaryBoxesWithTheDefaultRatio) {
    const double a = 1.41421;
    struct Box {
        const char* what;
        std::vector<Complex> cusps;
        Viewport exact;
    };
    const Box boxes[] = {
        // 1.6 x 1.6 about (0.9, 2.1): the width becomes 1.6 a = 2.262736.
        {"too narrow", {{0.1, 1.3}, {1.7, 2.9}, {0.9, 2.0}}, {-0.231368, 1.3, 2.031368, 2.9}},
        // 2.5 x 0.5 about (-, 1.35): the height becomes 2.5 / a, half of it
        // 0.88388570296...
        {"wide enough", {{0.5, 1.6}, {-0.3, 1.2}, {2.2, 1.1}},
         {-0.3, 0.4661142970280227, 2.2, 2.2338857029719774}},
    };
    for (const Box& box : boxes) {
        const Viewport v = fitted(box.cusps, a);
        // Doubles between 2 and 4 are about 4.4e-16 apart, so this tolerance allows the largest
        // edges to be off by two steps at most. The ratio below gets a wider margin, as it divides
        // two rounded differences.
        EXPECT_NEAR(v.left, box.exact.left, 1e-15) << box.what;
        EXPECT_NEAR(v.bottom, box.exact.bottom, 1e-15) << box.what;
        EXPECT_NEAR(v.right, box.exact.right, 1e-15) << box.what;
        EXPECT_NEAR(v.top, box.exact.top, 1e-15) << box.what;
        EXPECT_NEAR((v.right - v.left) / (v.top - v.bottom), a, 1e-12) << box.what;
    }
}

TEST(ComputeViewport, RayPointsDoNotCount) {
    SliceComputation computation(&maskitFamily());
    computation.points = {{{0, 1}, {0, 0}}, {{1, 2}, {2, 1}}};
    // If rays counted, these points would stretch the box to 20 by 20. The cusps alone span 2 by
    // 1, which already has the ratio 2, so their box must come back unchanged.
    computation.positiveRays.assign(0, {{10, 10}});
    computation.negativeRays.assign(0, {{-10, -10}});
    computeViewport(computation, 2.0);
    EXPECT_EQ(computation.viewport.left, 0);
    EXPECT_EQ(computation.viewport.bottom, 0);
    EXPECT_EQ(computation.viewport.right, 2);
    EXPECT_EQ(computation.viewport.top, 1);
}

}  // namespace
