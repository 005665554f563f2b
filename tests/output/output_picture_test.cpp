#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "output_test_support.hpp"
#include "output/result_writers.hpp"

using namespace corvane;

namespace {

constexpr std::size_t prologueLines = 17;

// The drawing lines between the device's prologue and its trailer.
std::vector<std::string> pageBody(const SliceComputation& computation) {
    const std::vector<std::string> lines =
        splitLines(writtenFile(computation, &writePostScript));
    if (lines.size() < prologueLines + 2) {
        ADD_FAILURE() << "the file is too short for prologue and trailer";
        return {};
    }
    EXPECT_EQ(lines[0], "%!");
    // The page is 7 x 11 inches.
    EXPECT_EQ(lines[2], "%%BoundingBox 14 14 518 806");
    EXPECT_EQ(lines[prologueLines - 1], "");
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "showpage");
    return {lines.begin() + prologueLines, lines.end() - 2};
}

// A viewport 2 wide and 1 high: the width limits the scale to 3.5 inches per
// unit, so the world point (x, y) lies at (3.5 x + 0.2, 3.5 (y - 1) + 0.2).
SliceComputation threeCusps() {
    SliceComputation computation(&maskitFamily());
    computation.points = {{{0, 1}, {0, 1}}, {{1, 3}, {1, 1.5}}, {{1, 2}, {2, 2}}};
    computation.positiveRays.assign(1, {{1, 2}});
    computation.negativeRays.assign(2, {{2, 1}});
    computation.viewport = {0, 1, 2, 2};
    return computation;
}

TEST(WritePostScript, BoundaryAloneWhenBothFlagsAreOff) {
    SliceComputation computation = threeCusps();
    computation.pray = false;
    computation.nray = false;
    const std::vector<std::string> expected = {
        "0 0 0 rgb", "0.2 0.2 m", "0.2 0.2 l", "3.7 1.95 l", "7.2 3.7 l", "s",
    };
    EXPECT_EQ(pageBody(computation), expected);
}

TEST(WritePostScript, NegativeRaysThenPositiveRaysThenTheBoundary) {
    // The ray of each sign starts at its cusp; cusps without a ray of a sign
    // give nothing for that sign, not even a colour.
    const std::vector<std::string> expected = {
        "0.5 1 0 rgb", "7.2 3.7 m",  "7.2 0.2 l",  "s",
        "1 0 0.333333 rgb", "3.7 1.95 m", "3.7 3.7 l", "s",
        "0 0 0 rgb", "0.2 0.2 m", "0.2 0.2 l", "3.7 1.95 l", "7.2 3.7 l", "s",
    };
    EXPECT_EQ(pageBody(threeCusps()), expected);
}

TEST(WritePostScript, RayPointsOutsideTheViewportAreNotClipped) {
    SliceComputation computation = threeCusps();
    computation.positiveRays.assign(1, {{1, 2}, {1, 3}, {-1, 3}});
    computation.nray = false;
    const std::vector<std::string> expected = {
        "1 0 0.333333 rgb", "3.7 1.95 m", "3.7 3.7 l", "3.7 7.2 l", "-3.3 7.2 l", "s",
        "0 0 0 rgb", "0.2 0.2 m", "0.2 0.2 l", "3.7 1.95 l", "7.2 3.7 l", "s",
    };
    EXPECT_EQ(pageBody(computation), expected);
}

TEST(WritePostScript, NotANumberIsWrittenNan) {
    SliceComputation computation = threeCusps();
    computation.points.resize(1);
    computation.points[0].mu = {-std::numeric_limits<double>::quiet_NaN(), 1};
    const std::vector<std::string> expected = {"0 0 0 rgb", "nan 0.2 m", "nan 0.2 l", "s"};
    EXPECT_EQ(pageBody(computation), expected);
}

// The colour of a ray is its sign's at the value a = p/q of its fraction:
// (a, 1, 0) for a negative ray, (1, 0, a) for a positive one, written with
// six significant digits; at a = 1/3, 2/3 and 3/4 a swap of a and 1 - a, or
// of the two signs' colours, shows.
TEST(WritePostScript, RayColoursFollowTheFractionOfEachRay) {
    SliceComputation computation(&maskitFamily());
    computation.points = {{{0, 1}, {0, 1}}, {{1, 3}, {1, 1.5}}, {{2, 3}, {2, 2}}, {{3, 4}, {1, 2}}};
    computation.negativeRays.assign(1, {{1, 1}});
    computation.negativeRays.assign(2, {{2, 1}});
    computation.positiveRays.assign(3, {{1, 1}});
    computation.viewport = {0, 1, 2, 2};
    const std::vector<std::string> body = pageBody(computation);
    std::vector<std::string> colours;
    for (const std::string& line : body) {
        if (line.size() > 4 && line.compare(line.size() - 4, 4, " rgb") == 0) colours.push_back(line);
    }
    const std::vector<std::string> expected = {"0.333333 1 0 rgb", "0.666667 1 0 rgb",
                                               "1 0 0.75 rgb", "0 0 0 rgb"};
    EXPECT_EQ(colours, expected);
}

}  // namespace
