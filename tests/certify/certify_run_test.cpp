/*
 * Drives the certifying program through its entry function, without starting a process, and checks
 * its exit status, summary, report and digit files. Each test writes a small boundary file into
 * its own scratch directory, calls the run helper on it and compares the captured text line by
 * line. The inputs are chosen so that the outcome is known beforehand: an exact cusp, one moved by
 * about 1e-6, one carrying another fraction's coordinates, and cusps written as nan. Expected
 * index and line numbers follow from the four header lines of these inputs, so changing a header
 * shifts them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "certify/certify_run.hpp"
#include "test_support.hpp"

namespace {

using corvane::certify::runCertify;

// The program run in-process: its whole state is made afresh by each call.
struct InProcessRun {
    int status;
    std::string out, err;
};

// Passes string streams in place of the standard ones, so a test can compare both outputs as text
// together with the returned status.
InProcessRun run(const std::vector<std::string>& args) {
    const ArgumentVector argv(args, "corvane-certify");
    std::ostringstream out, err;
    const int status = runCertify(argv.argc(), argv.argv(), out, err);
    return {status, out.str(), err.str()};
}

// Three cusps: 0/1 exact, 1/3 as the default run writes it, 1/2 written
// 1e-6 off its root 1 + sqrt(3) i, and 2/3 where 1/3's cusp is.
constexpr const char* threeCusps =
    "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n4 points in total\n"
    "0 2 0 1\n"
    "0.581203474609559 1.6938972023081 1 3\n"
    "1 1.73205180756888 1 2\n"
    "0.581203474609559 1.6938972023081 2 3\n"
    "end\n";

TEST(CertifyInProcess, SummaryNamesTheFailureAndTheWorstDistance) {
    ScratchDirectory dir;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(dir / "three.txt") << threeCusps;
    const auto result = run({"-noidentify", "-threads", "2", "-report", dir.file("report.txt"),
                             dir.file("three.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    // The cusp of 2/3 is the mirror image 2 - conj(mu) of that of 1/3, about
    // 0.84 away; Newton's method from 1/3's cusp may settle on another root,
    // but not nearer than the written 1/2 is to its own.
    EXPECT_EQ(lines[0].rfind("cusps: 2 of 4 proved within 1e-12 (a root), worst distance ", 0), 0u)
        << lines[0];
    // The suffix " at 2/3" is seven characters long; the distance before it is left unchecked
    // because it depends on the root reached.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 7), " at 2/3") << lines[0];
    EXPECT_EQ(lines[1], "ray points: 0 of 0 proved within 1e-12 (a root)");
    EXPECT_EQ(lines[2], "not proved: 2");
    // sqrt(3) = 1.7320508075688772..., so 1/2 lies 1.00000000000003e-6 off,
    // rounded up to three digits.
    EXPECT_EQ(lines[3], "  cusp 1/2 (index 2, line 7): distance 1.01e-06 above the tolerance");
    EXPECT_EQ(lines[4].rfind("  cusp 2/3 (index 3, line 8): distance ", 0), 0u) << lines[4];

    const auto report = splitLines(readFile(dir / "report.txt"));
    // One line per cusp, expected in input order even though two threads are asked for.
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0], "cusp 0 1 0 0 root");
    EXPECT_EQ(report[1].rfind("cusp 1 3 1 ", 0), 0u);
    // The prefix "cusp 1 3 1 " takes 11 characters, so the distance starts at offset 11, and stod
    // stops at the space after it.
    EXPECT_LT(std::stod(report[1].substr(11)), 1e-14) << report[1];
    EXPECT_EQ(report[2], "cusp 1 2 2 1.01e-06 root");
}

TEST(CertifyInProcess, ALargerToleranceLetsTheMovedCuspPass) {
    ScratchDirectory dir;
    std::ofstream(dir / "one.txt") << "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n"
                                      "2 points in total\n0 2 0 1\n1 1.73205180756888 1 2\nend\n";
    // The cusp is about 1e-6 off its root, so it passes at 1e-5 and fails at 1e-7; -noidentify
    // must not change the passing verdict.
    EXPECT_EQ(run({"-tolerance", "1e-5", dir.file("one.txt")}).status, 0);
    EXPECT_EQ(run({"-tolerance", "1e-7", dir.file("one.txt")}).status, 1);
    EXPECT_EQ(run({"-noidentify", "-tolerance", "1e-5", dir.file("one.txt")}).status, 0);
}


// 0/1 at its cusp, then cusps of 1/2, 1/3, ... written as nan.
std::string fileWithNaNCusps(int count) {
    // The declared total includes the 0/1 point, hence count + 1.
    std::string text = "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n" +
                       std::to_string(count + 1) + " points in total\n0 2 0 1\n";
    for (int k = 0; k < count; ++k) text += "nan nan 1 " + std::to_string(k + 2) + "\n";
    return text + "end\n";
}

TEST(CertifyInProcess, TheSummaryListsTenFailuresAndCountsTheRest) {
    ScratchDirectory dir;
    std::ofstream(dir / "nan.txt") << fileWithNaNCusps(12);
    const auto result = run({"-noidentify", dir.file("nan.txt")});
    EXPECT_EQ(result.status, 1);
    const auto lines = splitLines(result.out);
    // Three summary lines, ten listed failures and one closing line; the assertion also guards the
    // indexing below.
    ASSERT_EQ(lines.size(), 3u + 10u + 1u) << result.out;
    // The nan cusps have no distance to compare, so the worst is the 0 of the exact cusp.
    EXPECT_EQ(lines[0], "cusps: 1 of 13 proved within 1e-12 (a root), worst distance 0 at 0/1");
    EXPECT_EQ(lines[2], "not proved: 12");
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(lines[3 + k], "  cusp 1/" + std::to_string(k + 2) + " (index " +
                                    std::to_string(k + 1) + ", line " + std::to_string(k + 6) +
                                    "): the point is not a finite number");
    }
    EXPECT_EQ(lines[13], "  and 2 more");
}

TEST(CertifyInProcess, DigitsOfACuspThatIsNoNumberAreNotProved) {
    ScratchDirectory dir;
    std::ofstream(dir / "nan.txt") << fileWithNaNCusps(1);
    const auto result = run({"-digits", "20", "-out", dir.file("d.txt"), "-mathematica",
                             dir.file("d.m"), dir.file("nan.txt")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("\ndigits: some cusps could not be given to 20 proven digits\n"),
              std::string::npos)
        << result.out;
    const auto lines = splitLines(readFile(dir / "d.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("0 1 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "1 2 not proved: the point is not a finite number");
    const std::string list = readFile(dir / "d.m");
    // Skips the list's first line, so the comparison covers everything after it, including the
    // closing braces.
    EXPECT_EQ(list.substr(list.find("\n") + 1), " {1/2, Indeterminate, Infinity}}\n") << list;
}

}  // namespace
