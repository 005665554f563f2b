/*
 * Writes short text data files into a scratch directory, reads them back with readDataFile and
 * checks the points, the cusp count and the error text. An accepted file must give its points in
 * file order, each with the fraction and line it came from. A refused file must give false and an
 * error that opens with the file's path and the line at fault.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "certify/data_file.hpp"
#include "test_support.hpp"

namespace {

using corvane::certify::DataFile;
using corvane::certify::PointKind;
using corvane::certify::readDataFile;

// A small file as corvane writes it: two cusps (one NaN, as a failed solve
// writes it), a positive ray of two point lines and a negative ray of one.
constexpr const char* smallFile =
    "Viewport (left bottom right top)\n"
    "-0.1,1.4,2.1,2.9\n"
    "Boundary (x y p q)\n"
    "2 points in total\n"
    "0 2 0 1\n"
    "nan -inf 1 2\n"
    "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n"
    "1 rays in total\n"
    "newray 2 1 2\n"
    "1 1.73205080756888\n"
    "1 1.8\n"
    "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n"
    "1 rays in total\n"
    "newray 1 1 2\n"
    "1 1\n"
    "end\n";

TEST(DataFileReader, ReadsEveryPointWithItsKindIndexAndLine) {
    ScratchDirectory dir;
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before readDataFile opens it.
    std::ofstream(dir / "small.txt") << smallFile;
    DataFile file;
    std::string error;
    ASSERT_TRUE(readDataFile(dir.file("small.txt"), file, error)) << error;
    ASSERT_EQ(file.points.size(), 5u);
    EXPECT_EQ(file.cuspCount, 2u);

    struct Expected {
        PointKind kind;
        // The index counts from 0 within its own list: the cusps give 0 and 1, and both rays start
        // again at 0.
        int p, q, index;
        long line;
    };
    const Expected expected[] = {{PointKind::cusp, 0, 1, 0, 5},        {PointKind::cusp, 1, 2, 1, 6},
                                 {PointKind::positiveRay, 1, 2, 0, 10}, {PointKind::positiveRay, 1, 2, 1, 11},
                                 {PointKind::negativeRay, 1, 2, 0, 15}};
    for (std::size_t i = 0; i < file.points.size(); ++i) {
        const auto& point = file.points[i];
        EXPECT_EQ(point.kind, expected[i].kind) << i;
        EXPECT_EQ(point.fraction.p, expected[i].p) << i;
        EXPECT_EQ(point.fraction.q, expected[i].q) << i;
        EXPECT_EQ(point.index, expected[i].index) << i;
        EXPECT_EQ(point.line, expected[i].line) << i;
    }
    EXPECT_EQ(file.points[0].im, 2.0);
    // NaN equals nothing, itself included, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(file.points[1].re));
    EXPECT_EQ(file.points[1].im, -INFINITY);
    EXPECT_EQ(file.points[3].im, 1.8);
}

TEST(DataFileReader, TakesAFileWithoutRaySections) {
    ScratchDirectory dir;
    std::ofstream(dir / "bare.txt") << "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n"
                                       "1 points in total\n0 2 0 1\nend\n";
    DataFile file;
    std::string error;
    ASSERT_TRUE(readDataFile(dir.file("bare.txt"), file, error)) << error;
    EXPECT_EQ(file.points.size(), 1u);
    EXPECT_EQ(file.cuspCount, 1u);
}

// A count far above the records that follow is refused at the first missing
// record, without first taking memory for the count.
TEST(DataFileReader, AHugeCountIsRefusedAtTheFirstMissingRecord) {
    ScratchDirectory dir;
    std::ofstream(dir / "huge.txt") << "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n"
                                       "2147483647 points in total\n0 2 0 1\n";
    DataFile file;
    std::string error;
    EXPECT_FALSE(readDataFile(dir.file("huge.txt"), file, error));
    EXPECT_EQ(error, dir.file("huge.txt") + ", line 6: the file ends after 1 of its 2147483647 boundary records");
    // The one record that was read must not be left behind in the result.
    EXPECT_TRUE(file.points.empty());
}

// Every line of the small file, spoilt one at a time, is refused at that line.
TEST(DataFileReader, RefusesASpoiltLineAtItsNumber) {
    const auto lines = splitLines(smallFile);
    for (std::size_t spoilt = 0; spoilt < lines.size(); ++spoilt) {
        ScratchDirectory dir;
        {
            // The inner block closes the stream before the file is read.
            std::ofstream out(dir / "bad.txt");
            for (std::size_t i = 0; i < lines.size(); ++i) {
                out << (i == spoilt ? lines[i] + " x" : lines[i]) << "\n";
            }
        }
        DataFile file;
        std::string error;
        EXPECT_FALSE(readDataFile(dir.file("bad.txt"), file, error)) << "line " << spoilt + 1;
        const std::string where = dir.file("bad.txt") + ", line " + std::to_string(spoilt + 1) + ": ";
        // rfind from position 0 gives 0 only when error begins with where; the wording after the
        // line number is left open.
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    }
}

}  // namespace
