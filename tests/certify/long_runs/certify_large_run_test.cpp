// A large run identified whole: every cusp of denominator up to 200 and
// every ray point of denominator up to 30, through the built programs. It
// costs minutes of CPU, so it has a test program and a CTest label of its
// own ("long"). On fewer CPUs than that file needs to end in a few minutes
// it proves a smaller one the same way (the run's size is chosen from the
// CPUs this process may use), so that the long tier fits a small machine's
// CI too; the checks are the same.
#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>

#include "resources/available_cpus.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

namespace {

// The largest denominators of the cusps and of the ray points proved on
// `cpus` CPUs: less than a minute of wall time on each. CPU seconds of
// corvane-certify measured on each file (2 January 2027, at 9973d18): 84 at
// 200 and 30, 51 at 170 and 27, 26 at 140 and 24 (at 15af83c, the same
// morning, ten times as much).
struct RunSize {
    int qmax;
    int rayqmax;
};

RunSize runSizeFor(int cpus) {
    if (cpus >= 4) return {200, 30};
    if (cpus >= 2) return {170, 27};
    return {140, 24};
}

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

TEST(CertifyLargeRun, EveryCuspAndRayPointIsIdentified) {
#ifdef CORVANE_LONG_RUN_SKIP
    GTEST_SKIP() << CORVANE_LONG_RUN_SKIP;
#endif
    const int cpus = corvane::availableCpus();
    const RunSize size = runSizeFor(cpus);
    std::cout << "cusps to denominator " << size.qmax << ", ray points to " << size.rayqmax
              << ", on " << cpus << " CPUs\n";
    ScratchDirectory dir;
    const BinaryRun data = runBinary({"-qmax", std::to_string(size.qmax), "-rayqmax",
                                      std::to_string(size.rayqmax), "-text", "run.txt"},
                                     dir);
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
