// A large run identified whole: every cusp of denominator up to 200 and
// every ray point of denominator up to 30, through the built programs. It
// costs minutes of CPU, so it has a test program and a CTest label of its
// own ("long").
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "run_binary.hpp"
#include "test_support.hpp"

namespace {

// The boundary records and the ray points of a text data file, counted from
// its own block headers.
struct PointCounts {
    std::size_t cusps = 0;
    std::size_t rayPoints = 0;
};

PointCounts countPoints(const std::string& text) {
    const auto lines = splitLines(text);
    PointCounts counts;
    counts.cusps = std::stoul(lines.at(3));
    for (std::size_t i = 4 + counts.cusps; i < lines.size(); ++i) {
        if (lines[i].rfind("newray ", 0) == 0) {
            std::istringstream in(lines[i].substr(7));
            std::size_t n = 0;
            in >> n;
            counts.rayPoints += n;
        }
    }
    return counts;
}

TEST(CertifyLargeRun, EveryCuspToDenominator200AndRayPointTo30IsIdentified) {
#ifdef CORVANE_LONG_RUN_SKIP
    GTEST_SKIP() << CORVANE_LONG_RUN_SKIP;
#endif
    ScratchDirectory dir;
    const BinaryRun data = runBinary({"-qmax", "200", "-rayqmax", "30", "-text", "run.txt"}, dir);
    ASSERT_EQ(data.status, 0) << data.err;
    const PointCounts counts = countPoints(readFile(dir / "run.txt"));
    ASSERT_GT(counts.cusps, 0u);
    ASSERT_GT(counts.rayPoints, 0u);

    const BinaryRun run = runCertifyBinary({"-report", "report.txt", "run.txt"}, dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto summary = splitLines(run.out);
    ASSERT_GE(summary.size(), 3u) << run.out;
    const std::string cusps = std::to_string(counts.cusps);
    const std::string rays = std::to_string(counts.rayPoints);
    EXPECT_EQ(summary[0].rfind("cusps: " + cusps + " of " + cusps +
                                   " proved within 1e-12 (the cusp, identified)",
                               0),
              0u)
        << summary[0];
    EXPECT_EQ(summary[1].rfind("ray points: " + rays + " of " + rays +
                                   " proved within 1e-12 (on the cusp's ray, identified)",
                               0),
              0u)
        << summary[1];
    EXPECT_EQ(summary[2], "not proved: 0");

    const auto report = splitLines(readFile(dir / "report.txt"));
    EXPECT_EQ(report.size(), counts.cusps + counts.rayPoints);
    std::size_t identified = 0;
    for (const auto& line : report) {
        if (line.size() > 11 && line.compare(line.size() - 11, 11, " identified") == 0) {
            ++identified;
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(identified, counts.cusps + counts.rayPoints);
}

}  // namespace
