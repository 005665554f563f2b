#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "files/text_data_reader.hpp"
#include "output/result_writers.hpp"
#include "output_test_support.hpp"

using namespace corvane;

namespace {

const std::string header = "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n";

struct Lenient {
    bool ok;
    std::vector<BoundaryRecord> records;
    TextDataError error;
};

Lenient readLenient(const std::string& name) {
    Lenient result;
    result.ok = readBoundaryBlock(
        name, [&](const BoundaryRecord& r) { result.records.push_back(r); }, result.error);
    return result;
}

Lenient readLenientText(const ScratchDirectory& dir, const std::string& contents) {
    std::ofstream(dir.file("data.txt"), std::ios::binary) << contents;
    return readLenient(dir.file("data.txt"));
}

TEST(BoundaryBlockReader, RecordsWithTheirLines) {
    ScratchDirectory dir;
    struct Case {
        std::string contents;
        // p/q@line of each record visited
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {header + "2 points in total\n0 2 0 1\n0.5 1.5 1 2\nend\n", {"0/1@5", "1/2@6"}},
        // Fields are separated by any white space, even across lines, and
        // text after the fourth field is ignored, as is the count line's rest.
        {header + "2 whatever\n  0\t2 0 1 and more\n0.5\n1.5\n1\n2\n", {"0/1@5", "1/2@6"}},
        // Records beyond the count are not read, however damaged.
        {header + "1 points\n0 2 0 1\ngarbage\n0.5", {"0/1@5"}},
        // An unreadable count stands for none.
        {header + "many points\n0 2 0 1\n", {}},
        {header + "99999999999 points\n0 2 0 1\n", {}},
        {header + "-3 points\n0 2 0 1\n", {}},
        {"", {}},
        {header, {}},
        // Signs as a stream reads them; exponents; the writer's nan and inf.
        {header + "4 points\n+1 -2 +3 -4\n1e-5 2.5E+3 1 2\nnan inf 1 3\n-inf -nan 2 3\n",
         {"3/-4@5", "1/2@6", "1/3@7", "2/3@8"}},
        // A number ends where it cannot go on, and the rest of the line is
        // not read.
        {header + "3 points\n0.5 1.5 1 3x\n0 2 0 1/3\n0 2 0 1.5\n", {"1/3@5", "0/1@6", "0/1@7"}},
    };
    for (const Case& c : cases) {
        const Lenient result = readLenientText(dir, c.contents);
        EXPECT_TRUE(result.ok) << c.contents << result.error.describe();
        std::vector<std::string> seen;
        for (const BoundaryRecord& r : result.records) {
            seen.push_back(std::to_string(r.p) + "/" + std::to_string(r.q) + "@" +
                           std::to_string(r.line));
        }
        EXPECT_EQ(seen, c.records) << c.contents;
    }
}

TEST(BoundaryBlockReader, ValuesAsWritten) {
    ScratchDirectory dir;
    const Lenient result = readLenientText(
        dir, header + "4 points\n0.123456789012345 -2 1 2\n1e-310 2.5E+3 1 3\nnan inf 2 3\n"
                      "-inf 4.94065645841247e-324 3 4\n");
    ASSERT_TRUE(result.ok) << result.error.describe();
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_EQ(result.records[0].x, 0.123456789012345);
    EXPECT_EQ(result.records[0].y, -2.0);
    // Values below the normal range are kept, not refused.
    EXPECT_EQ(result.records[1].x, 1e-310);
    EXPECT_EQ(result.records[1].y, 2500.0);
    EXPECT_TRUE(std::isnan(result.records[2].x));
    EXPECT_EQ(result.records[2].y, INFINITY);
    EXPECT_EQ(result.records[3].x, -INFINITY);
    EXPECT_EQ(result.records[3].y, 4.94065645841247e-324);
}

// The largest double, 1.7976931348623157e308, written with 15 significant
// digits rounds up past itself; it reads back as the largest double, of
// either sign, and so does every text between the two.
TEST(BoundaryBlockReader, LargestDoubleAsWrittenReadsBack) {
    ScratchDirectory dir;
    char written[32];
    std::snprintf(written, sizeof written, "%.15g", std::numeric_limits<double>::max());
    ASSERT_EQ(std::string(written), "1.79769313486232e+308");
    const Lenient result = readLenientText(
        dir, header + "3 points\n" + written + " -" + written +
                 " 1 2\n1.7976931348623157e308 1.797693134862316e+308 1 3\n"
                 "-1.7976931348623158e308 1e308 2 3\n");
    ASSERT_TRUE(result.ok) << result.error.describe();
    ASSERT_EQ(result.records.size(), 3u);
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(result.records[0].x, largest);
    EXPECT_EQ(result.records[0].y, -largest);
    EXPECT_EQ(result.records[1].x, largest);
    EXPECT_EQ(result.records[1].y, largest);
    EXPECT_EQ(result.records[2].x, -largest);
    EXPECT_EQ(result.records[2].y, 1e308);
}

TEST(BoundaryBlockReader, RefusesWhatWouldBeReadWrongly) {
    ScratchDirectory dir;
    struct Case {
        std::string contents;
        long long line;
        const char* what;
        std::size_t visited;
    };
    const Case cases[] = {
        {header + "3 points in total\n0 2 0 1\n0.5 1.5 1 2\n", 7,
         "the file ends after 2 of its 3 boundary records (it is cut short)", 2},
        // The record of 1/37 cut after "1 3": it must not pass for 1/3.
        {header + "3 points in total\n0 2 0 1\n0.5 1.5 1 2\n0.1 1.9 1 3", 7,
         "the file ends inside boundary record 3 of 3 (it is cut short)", 2},
        {header + "3 points in total\n0 2 0 1\n0.5 1.5 1 2\n0.1 1.9 1", 7,
         "the file ends inside boundary record 3 of 3 (it is cut short)", 2},
        {header + "3 points in total\n0 2 0 1\n0.5 1.5 1 2\n0.1 1.", 7,
         "the file ends inside boundary record 3 of 3 (it is cut short)", 2},
        {header + "1 points in total", 4,
         "the file ends after 0 of its 1 boundary records (it is cut short)", 0},
        {header + "2 points\n0 2 0 1\npray - Positive Rays\n", 6,
         "boundary record 2 of 2: x is not a number", 1},
        {header + "1 points\n0 2 0.5 1\n", 5, "boundary record 1 of 1: q is not a number", 0},
        {header + "1 points\n0 y 0 1\n", 5, "boundary record 1 of 1: y is not a number", 0},
        {header + "1 points\n0 2 0 3000000000\n", 5, "boundary record 1 of 1: q is out of range", 0},
        {header + "1 points\n1e999 2 0 1\n", 5, "boundary record 1 of 1: x is out of range", 0},
        // Past the largest double as written with 15 digits: no value was
        // written so.
        {header + "1 points\n1.79769313486233e+308 2 0 1\n", 5,
         "boundary record 1 of 1: x is out of range", 0},
        {header + "1 points\n0 -1.7976931348624e308 0 1\n", 5,
         "boundary record 1 of 1: y is out of range", 0},
        {header + "1 points\n0 2 0 " + std::string(5000, '1') + "\n", 5,
         "boundary record 1 of 1: q is out of range", 0},
    };
    for (const Case& c : cases) {
        const Lenient result = readLenientText(dir, c.contents);
        EXPECT_FALSE(result.ok) << c.contents;
        EXPECT_EQ(result.error.file, dir.file("data.txt"));
        EXPECT_EQ(result.error.line, c.line) << c.contents;
        EXPECT_EQ(result.error.what, c.what) << c.contents;
        EXPECT_EQ(result.records.size(), c.visited) << c.contents;
    }
}

TEST(BoundaryBlockReader, DirectoryAndMissingFile) {
    ScratchDirectory dir;
    const Lenient directory = readLenient(dir.path().string());
    EXPECT_FALSE(directory.ok);
    EXPECT_EQ(directory.error.describe(), dir.path().string() + ": is a directory, not a data file");

    const Lenient missing = readLenient(dir.file("missing.txt"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error.describe(),
              dir.file("missing.txt") + ": cannot be opened: No such file or directory");
}

// A pipe can be read only once, front to back.
TEST(BoundaryBlockReader, ReadsAPipe) {
    ScratchDirectory dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string contents = header + "3000 points in total\n";
    for (int q = 1; q <= 3000; ++q) contents += "0.25 1.75 1 " + std::to_string(q) + "\n";
    contents += "end\n";
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << contents; });
    const Lenient result = readLenient(fifo);
    writer.join();
    ASSERT_TRUE(result.ok) << result.error.describe();
    ASSERT_EQ(result.records.size(), 3000u);
    EXPECT_EQ(result.records.back().q, 3000);
    EXPECT_EQ(result.records.back().line, 3004);
}

// ---------------------------------------------------------------- strict

TEST(TextDataFileReader, ReadsWhatTheWriterWrote) {
    ScratchDirectory dir;
    SliceComputation computation = smallComputation();
    computation.points[1].mu = Complex{NAN, INFINITY};
    computation.negativeRays.assign(1, {{1, 1}, Complex{-INFINITY, 0.1}});
    computation.viewport = {-0.25, 1e-5, 2.5, 3};
    computation.rayCount = 7;
    computation.pray = true;
    computation.nray = true;
    ASSERT_TRUE(writeText(computation, dir.file("out.txt")).ok);

    TextDataFile data;
    TextDataError error;
    ASSERT_TRUE(readTextDataFile(dir.file("out.txt"), data, error)) << error.describe();
    EXPECT_EQ(data.left, -0.25);
    EXPECT_EQ(data.bottom, 1e-5);
    EXPECT_EQ(data.right, 2.5);
    EXPECT_EQ(data.top, 3.0);
    ASSERT_EQ(data.boundary.size(), 2u);
    EXPECT_EQ(data.boundary[0].x, 0.0);
    EXPECT_EQ(data.boundary[0].y, 2.0);
    EXPECT_EQ(data.boundary[0].p, 0);
    EXPECT_EQ(data.boundary[0].q, 1);
    EXPECT_EQ(data.boundary[0].line, 5);
    EXPECT_TRUE(std::isnan(data.boundary[1].x));
    EXPECT_EQ(data.boundary[1].y, INFINITY);
    EXPECT_EQ(data.boundary[1].p, 1);
    EXPECT_EQ(data.boundary[1].q, 2);
    EXPECT_EQ(data.boundary[1].line, 6);

    ASSERT_TRUE(data.positiveRays.present);
    EXPECT_EQ(data.positiveRays.headerLine, 7);
    EXPECT_EQ(data.positiveRays.announcedCount, 7);
    ASSERT_EQ(data.positiveRays.blocks.size(), 1u);
    const RayBlock& positive = data.positiveRays.blocks[0];
    EXPECT_EQ(positive.n, 3);
    EXPECT_EQ(positive.p, 1);
    EXPECT_EQ(positive.q, 2);
    EXPECT_EQ(positive.line, 9);
    ASSERT_EQ(positive.points.size(), 3u);
    EXPECT_TRUE(std::isnan(positive.points[0].x));  // the cusp comes first
    EXPECT_EQ(positive.points[2].x, 1.0);
    EXPECT_EQ(positive.points[2].y, 3.5);
    EXPECT_EQ(positive.points[2].line, 12);

    ASSERT_TRUE(data.negativeRays.present);
    EXPECT_EQ(data.negativeRays.headerLine, 13);
    ASSERT_EQ(data.negativeRays.blocks.size(), 1u);
    const RayBlock& negative = data.negativeRays.blocks[0];
    EXPECT_EQ(negative.n, 2);
    ASSERT_EQ(negative.points.size(), 2u);
    EXPECT_EQ(negative.points[0].x, 1.0);
    EXPECT_EQ(negative.points[0].y, 1.0);
    EXPECT_EQ(negative.points[1].x, -INFINITY);
    EXPECT_EQ(negative.points[1].y, 0.1);
    EXPECT_EQ(negative.points[1].line, 17);
    EXPECT_EQ(data.endLine, 18);
}

TEST(TextDataFileReader, SectionsAreOptional) {
    ScratchDirectory dir;
    struct Case {
        std::string contents;
        bool positive, negative;
        std::size_t positiveBlocks, negativeBlocks;
    };
    const std::string boundary = header + "1 points in total\n0 2 0 1\n";
    const std::string positive =
        "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n";
    const std::string negative =
        "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n";
    const Case cases[] = {
        {boundary + "end\n", false, false, 0, 0},
        {boundary + positive + "3 rays in total\nend\n", true, false, 0, 0},
        {boundary + negative + "0 rays in total\nnewray 1 1 2\n1 1\nend\n", false, true, 0, 1},
        {boundary + positive + "1 rays in total\nnewray 2 1 2\n1 1.5\n1 2\nnewray 2 1 3\n0 1\n0 2\n" +
             negative + "1 rays in total\nend\n",
         true, true, 2, 0},
        {header + "0 points in total\nend\n", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.file("d.txt"), std::ios::binary) << c.contents;
        TextDataFile data;
        TextDataError error;
        ASSERT_TRUE(readTextDataFile(dir.file("d.txt"), data, error)) << c.contents << error.describe();
        EXPECT_EQ(data.positiveRays.present, c.positive) << c.contents;
        EXPECT_EQ(data.negativeRays.present, c.negative) << c.contents;
        EXPECT_EQ(data.positiveRays.blocks.size(), c.positiveBlocks) << c.contents;
        EXPECT_EQ(data.negativeRays.blocks.size(), c.negativeBlocks) << c.contents;
    }
}

TEST(TextDataFileReader, RefusesAnythingElse) {
    ScratchDirectory dir;
    const std::string boundary = header + "1 points in total\n0 2 0 1\n";
    const std::string positive =
        "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n";
    const std::string negative =
        "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n";
    struct Case {
        std::string contents;
        long long line;
        std::string what;
    };
    const Case cases[] = {
        {"", 1, "the file ends before the line \"Viewport (left bottom right top)\""},
        {"Viewport\n", 1, "expected \"Viewport (left bottom right top)\""},
        {"Viewport (left bottom right top)\n0,1,2\n", 2,
         "expected the viewport \"left,bottom,right,top\""},
        {"Viewport (left bottom right top)\n0,1,2,3,4\n", 2,
         "expected the viewport \"left,bottom,right,top\""},
        {"Viewport (left bottom right top)\n0, 1,2,3\n", 2,
         "expected the viewport \"left,bottom,right,top\""},
        {"Viewport (left bottom right top)\n0,1,2,3\nBoundary\n", 3,
         "expected \"Boundary (x y p q)\""},
        {header + "1 point in total\n", 4, "expected \"<count> points in total\""},
        {header + "-1 points in total\n", 4, "expected \"<count> points in total\""},
        {header + "+1 points in total\n", 4, "expected \"<count> points in total\""},
        {header + "2 points in total\n0 2 0 1\n", 6,
         "the file ends after 1 of its 2 boundary records"},
        {header + "1 points in total\n0 2 0 1 extra\n", 5,
         "expected boundary record 1 of 1 as \"x y p q\""},
        {header + "1 points in total\n0  2 0 1\n", 5,
         "expected boundary record 1 of 1 as \"x y p q\""},
        {header + "1 points in total\n0 2 0 1x\n", 5,
         "expected boundary record 1 of 1 as \"x y p q\""},
        {header + "1 points in total\n0 2 0 1", 5,
         "the last line has no newline (the file is cut short)"},
        {boundary, 6, "the file ends before its last line \"end\""},
        {boundary + "end", 6, "the last line has no newline (the file is cut short)"},
        {boundary + "end\n\n", 7, "text after the last line \"end\""},
        {boundary + "stop\n", 6, "expected a ray section or the last line \"end\""},
        {boundary + positive, 7, "the file ends in the positive ray section, before its count"},
        {boundary + positive + "x rays in total\n", 7, "expected \"<count> rays in total\""},
        {boundary + positive + "1 rays in total\nnewray 1 1 2\n1 1\nend\n", 8,
         "a positive ray block needs at least 2 point lines, not 1"},
        {boundary + negative + "1 rays in total\nnewray 0 1 2\nend\n", 8,
         "a negative ray block needs at least 1 point lines, not 0"},
        {boundary + negative + "1 rays in total\nnewray 2 1\n", 8, "expected \"newray n p q\""},
        {boundary + negative + "1 rays in total\nnewray 2 1 2\n1 1\n", 10,
         "the file ends after 1 of the 2 points of the ray block of line 8"},
        {boundary + negative + "1 rays in total\nnewray 2 1 2\n1 1\n1 2 3\nend\n", 10,
         "expected a ray point \"x y\" (point 2 of 2 of the block of line 8)"},
        {boundary + negative + "1 rays in total\n" + positive + "1 rays in total\nend\n", 8,
         "the positive ray section comes after the negative one"},
        {boundary + positive + "1 rays in total\n" + positive + "1 rays in total\nend\n", 8,
         "expected a ray section or the last line \"end\""},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.file("d.txt"), std::ios::binary) << c.contents;
        TextDataFile data;
        TextDataError error;
        EXPECT_FALSE(readTextDataFile(dir.file("d.txt"), data, error)) << c.contents;
        EXPECT_EQ(error.line, c.line) << c.contents;
        EXPECT_EQ(error.what, c.what) << c.contents;
    }
    TextDataFile data;
    TextDataError error;
    EXPECT_FALSE(readTextDataFile(dir.path().string(), data, error));
    EXPECT_EQ(error.describe(), dir.path().string() + ": is a directory, not a data file");
}

}  // namespace
