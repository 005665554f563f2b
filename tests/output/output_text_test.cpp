/*
 * Compares the whole text that writeText produces with literal expectations: a viewport line, the
 * counted boundary points, an optional section for each ray sign and a closing "end". The tests
 * vary one thing at a time, first the flags and ray counts, then the number format, and last the
 * replacing of an existing file. Most start from smallComputation and share the constants below,
 * so a change to that fixture or to a heading shows in several tests at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "output_test_support.hpp"
#include "output/result_writers.hpp"

using namespace corvane;

namespace {

// The text for smallComputation's viewport and two cusps. It has to be kept in step with that
// fixture, since the tests that start from it join their sections onto this block.
const std::string boundaryBlock =
    "Viewport (left bottom right top)\n"
    "0,1,2,3\n"
    "Boundary (x y p q)\n"
    "2 points in total\n"
    "0 2 0 1\n"
    "1 1.5 1 2\n";
const std::string positiveHeader =
    "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n";
const std::string negativeHeader =
    "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n";

std::string writtenText(const SliceComputation& computation) {
    return writtenFile(computation, &writeText);
}

TEST(WriteText, BothSectionsCountTheirPointLines) {
    // The positive block repeats the cusp and counts it, the negative one
    // does not.
    EXPECT_EQ(writtenText(smallComputation()),
              boundaryBlock + positiveHeader +
                  "1 rays in total\n"
                  "newray 3 1 2\n"
                  "1 1.5\n"
                  "1 2\n"
                  "1 3.5\n" +
                  negativeHeader +
                  "1 rays in total\n"
                  "newray 2 1 2\n"
                  "1 1\n"
                  "1 0.5\n"
                  "end\n");
}

TEST(WriteText, ThreeRayPointsEachWay) {
    // With three points on each side the announced lengths are 4 and 3: the positive block adds
    // the cusp 1 1.5 as its first line, while the negative block starts directly at 1 1.
    SliceComputation computation = smallComputation();
    computation.positiveRays.assign(1, {{1, 2}, {1, 2.5}, {1, 3}});
    computation.negativeRays.assign(1, {{1, 1}, {1, 0.5}, {1, 0.25}});
    EXPECT_EQ(writtenText(computation),
              boundaryBlock + positiveHeader +
                  "1 rays in total\nnewray 4 1 2\n1 1.5\n1 2\n1 2.5\n1 3\n" + negativeHeader +
                  "1 rays in total\nnewray 3 1 2\n1 1\n1 0.5\n1 0.25\nend\n");
}

TEST(WriteText, BothFlagsOffLeaveOnlyTheBoundary) {
    SliceComputation computation = smallComputation();
    computation.pray = false;
    computation.nray = false;
    EXPECT_EQ(writtenText(computation), boundaryBlock + "end\n");
}

TEST(WriteText, SectionsWithoutRayPointsKeepTheAnnouncedCount) {
    SliceComputation computation = smallComputation();
    computation.positiveRays.clear();
    computation.negativeRays.clear();
    // The value 3 differs from both the fixture's 1 and the number of rays stored, which is none.
    // The expected "3 rays in total" therefore shows that the heading takes rayCount as given and
    // does not count the newray blocks.
    computation.rayCount = 3;
    EXPECT_EQ(writtenText(computation), boundaryBlock + positiveHeader + "3 rays in total\n" +
                                            negativeHeader + "3 rays in total\nend\n");
}

TEST(WriteText, OneRecord) {
    SliceComputation computation(&maskitFamily());
    computation.points = {{{1, 3}, {0.5, 2}}};
    computation.viewport = {0, 1.5, 2, 2.9};
    // With nray still on and no rays stored, the negative heading is expected with a count of 0
    // and not left out. The count lines keep the plural even for one, as in "1 points in total".
    computation.rayCount = 0;
    computation.pray = false;
    EXPECT_EQ(writtenText(computation),
              "Viewport (left bottom right top)\n0,1.5,2,2.9\nBoundary (x y p q)\n"
              "1 points in total\n0.5 2 1 3\n" +
                  negativeHeader + "0 rays in total\nend\n");
}

TEST(WriteText, NumbersHaveFifteenSignificantDigits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SliceComputation computation(&maskitFamily());
    // The sign of a NaN is dropped, so nan and -nan give the same word, while -inf keeps its sign.
    // A negative numerator is written as it stands, here "-1 7".
    computation.points = {
        {{0, 1}, {1.0 / 3.0, std::sqrt(3.0)}},
        {{-1, 7}, {1.5e-5, -2e20}},
        {{2, 5}, {nan, -nan}},
        {{3, 5}, {inf, -inf}},
    };
    // The last value has eighteen digits and is rounded to fifteen: 1.23456789012345678 becomes
    // 1.23456789012346, with the exponent e+17. The values 1e-4 and 1e15 sit on the two notation
    // limits.
    computation.viewport = {-0.25, 1e-4, 1e15, 123456789012345678.0};
    computation.pray = false;
    computation.nray = false;
    EXPECT_EQ(writtenText(computation),
              "Viewport (left bottom right top)\n"
              "-0.25,0.0001,1e+15,1.23456789012346e+17\n"
              "Boundary (x y p q)\n"
              "4 points in total\n"
              "0.333333333333333 1.73205080756888 0 1\n"
              "1.5e-05 -2e+20 -1 7\n"
              "nan nan 2 5\n"
              "inf -inf 3 5\n"
              "end\n");
}

// The viewport line holds each of the four values to fifteen significant
// digits, by their decimal expansions: 1/3, -2/3, pi and 1e-5/3.
TEST(WriteText, ViewportLineHasFifteenSignificantDigits) {
    SliceComputation computation(&maskitFamily());
    computation.points = {{{0, 1}, {0, 2}}};
    computation.viewport = {1.0 / 3.0, -2.0 / 3.0, 3.141592653589793, 1e-5 / 3.0};
    computation.pray = false;
    computation.nray = false;
    const std::vector<std::string> lines = splitLines(writtenText(computation));
    // Stops the test before lines[1] is read if the file came out too short.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "0.333333333333333,-0.666666666666667,3.14159265358979,3.33333333333333e-06");
}

// The numbers switch from fixed to exponent notation where printf's %.15g
// does: below 1e-4 and from 1e15 on, decided after rounding to fifteen
// digits, so 9.999999999999995e-5 is written 0.0001 and 999999999999999.5 is
// written 1e+15. Each value goes in as a cusp's real part, and its line of
// the file is held against the C library's text.
TEST(WriteText, FixedOrExponentNotationAtTheThresholdsAsPrintf) {
    std::vector<double> values;
    for (const double threshold : {1e-4, 1e15}) {
        // Each threshold goes in with its nearest double on either side. The lower neighbour of
        // 1e15 is 999999999999999.875, which rounds up to 1e+15, so it is written with an exponent
        // although it lies below the limit.
        values.push_back(threshold);
        values.push_back(std::nextafter(threshold, 0.0));
        values.push_back(std::nextafter(threshold, 1e300));
    }
    for (const double roundsAcross :
         {9.999999999999995e-5, 9.99999999999994e-5, 999999999999999.5, 999999999999999.4}) {
        values.push_back(roundsAcross);
    }
    SliceComputation computation(&maskitFamily());
    for (const double magnitude : values) {
        // Both signs are tried, as the choice of notation must depend on the magnitude alone.
        for (const double x : {magnitude, -magnitude}) {
            computation.points.push_back({{1, 2}, {x, 1.5}});
        }
    }
    computation.pray = false;
    computation.nray = false;
    const std::vector<std::string> lines = splitLines(writtenText(computation));
    ASSERT_EQ(lines.size(), computation.points.size() + 5);
    bool sawFixed = false, sawExponent = false;
    for (std::size_t i = 0; i < computation.points.size(); ++i) {
        const double x = computation.points[i].mu.re;
        const std::string expected = printfG(x, 15);
        EXPECT_EQ(lines[4 + i], expected + " 1.5 1 2") << printfG(x, 17);
        (expected.find('e') == std::string::npos ? sawFixed : sawExponent) = true;
    }
    // The table reaches both notations.
    EXPECT_TRUE(sawFixed);
    EXPECT_TRUE(sawExponent);
}

TEST(WriteText, ReplacesAnEarlierFile) {
    ScratchDirectory scratch;
    const std::string name = scratch.file("out.txt");
    {
        std::ofstream earlier(name);
        // The old content is far longer than the new text, so a writer that overwrote without
        // truncating would leave a tail of x behind. The inner block closes the stream, which puts
        // the old content on disk before writeText runs.
        earlier << std::string(10000, 'x');
    }
    SliceComputation computation = smallComputation();
    computation.pray = false;
    computation.nray = false;
    ASSERT_TRUE(writeText(computation, name).ok);
    EXPECT_EQ(readFile(name), boundaryBlock + "end\n");
}

}  // namespace
