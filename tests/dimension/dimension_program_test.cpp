// corvane-dimension run as a user would: bad input and parameters outside
// the slice refused with one line and status 2 and nothing on standard
// output; the help listing and the version; the estimate's line at the cusp
// of 0/1 against the published dimension of the gasket; the cusp read from a
// corvane data file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"
#include "version_text.hpp"

namespace {

BinaryRun runDimension(const std::vector<std::string>& args, const ScratchDirectory& dir) {
    return runProgram(CORVANE_DIMENSION_BINARY, args, dir);
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

// "delta = V ± E (estimate: ...)": V and E, or NaN.
struct PrintedEstimate {
    double value = NAN, error = NAN;
    std::string kind;
};

PrintedEstimate readEstimate(const std::string& line) {
    PrintedEstimate p;
    const std::string head = "delta = ", sign = " \u00b1 ";
    if (line.rfind(head, 0) != 0) return p;
    const std::size_t at = line.find(sign);
    if (at == std::string::npos) return p;
    p.value = std::strtod(line.c_str() + head.size(), nullptr);
    p.error = std::strtod(line.c_str() + at + sign.size(), nullptr);
    const std::size_t open = line.find(" (");
    if (open != std::string::npos) p.kind = line.substr(open + 2);
    return p;
}

constexpr double gasketDimension = 1.3056867280498771846459862068510408911060264414964682964461883889969864;

}  // namespace

TEST(DimensionProgram, BadInputIsRefusedWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},                                              // no parameter
        {"-mu", "1"},                                    // one number
        {"-mu", "1,x"},
        {"-mu", "1,nan"},
        {"-mu", "1,inf"},
        {"-mu", "1,1.9", "-cusp", "1/2"},                // two parameters
        {"-cusp", "3/2"},
        {"-cusp", "+1/2"},
        {"-cusp", "1/ 2"},
        {"-mu", " 1,1.9"},
        {"-mu", "1, 1.9"},
        {"-cusp", "1/2", "-data", ""},
        {"-cusp", "1/51"},
        {"-cusp", "1"},
        {"-mu", "1,1.9", "-data", "x.txt"},              // -data without -cusp
        {"-cusp", "1/2", "-data", "missing.txt"},        // no such file
        {"-mu", "1,1.9", "-digits", "1"},
        {"-mu", "1,1.9", "-digits", "15"},
        {"-mu", "1,1.9", "-method", "mcmullen", "-digits", "7"},  // McMullen's reaches 6
        {"-mu", "1,1.9", "-method", "newton"},
        {"-mu", "1,1.9", "-method"},
        {"-mu", "1,1.9", "-digits", "5x"},
        {"-mu", "1,1.9", "-threads", "0"},
        {"-mu", "1,1.9", "-eps", "0.1"},                 // not an option here
        {"-mu", "1,1.9", "-text", "a.txt"},              // outputs belong to -map
        {"-mu", "1,1.9", "extra"},
        {"-mu"},                                         // no value
        {"-map", "-grid", "3,3", "-text", "a.txt"},      // no window
        {"-map", "-window", "0,2,1,1", "-grid", "3,3", "-text", "a.txt"},  // B > T
        {"-map", "-window", "0,1,2,3", "-text", "a.txt"},                 // no grid
        {"-map", "-window", "0,1,2,3", "-grid", "1,3", "-text", "a.txt"},
        {"-map", "-window", "0,1,2,3", "-grid", "3,3"},                   // no output
        {"-map", "-mu", "1,2", "-window", "0,1,2,3", "-grid", "3,3", "-text", "a.txt"},
        // Outside the slice: below its boundary, on and below the real axis.
        {"-mu", "1,1.5"},
        {"-mu", "0,1.99"},
        {"-mu", "0.5,0"},
        {"-mu", "0,-2.5"},
    };
    for (const auto& args : cases) {
        ScratchDirectory dir;
        const BinaryRun run = runDimension(args, dir);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
        EXPECT_EQ(lineCount(run.err), 1) << shown << ": " << run.err;
        EXPECT_EQ(run.err.rfind("corvane-dimension: ", 0), 0u) << shown << ": " << run.err;
    }
}

TEST(DimensionProgram, HelpAndVersion) {
    ScratchDirectory dir;
    for (const std::string help : {"-h", "-help", "--help"}) {
        const BinaryRun run = runDimension({help}, dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage: corvane-dimension", 0), 0u);
        for (const char* option : {"-mu", "-cusp", "-data", "-digits", "-map", "-window",
                                   "-grid", "-text", "-ps", "-svg", "-threads", "-method"}) {
            EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
        }
        EXPECT_TRUE(run.err.empty());
    }
    const BinaryRun version = runDimension({"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, expectedVersionText("corvane-dimension", CORVANE_PROJECT_VERSION));
}

TEST(DimensionProgram, TheDefaultRunGivesTheGasketToTwelveDigits) {
    ScratchDirectory dir;
    const BinaryRun run = runDimension({"-cusp", "0/1", "-threads", "2"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    ASSERT_EQ(lineCount(run.out), 1) << run.out;
    const PrintedEstimate p = readEstimate(run.out);
    ASSERT_TRUE(std::isfinite(p.value) && std::isfinite(p.error)) << run.out;
    EXPECT_LE(std::fabs(p.value - gasketDimension), p.error) << run.out;
    // Twelve significant digits: the error within 2e-12, the value's
    // eleven decimals those of the published value.
    EXPECT_LE(p.error, 2e-12) << run.out;
    EXPECT_NE(run.out.find("1.30568672805"), std::string::npos) << run.out;
    EXPECT_EQ(p.kind.rfind("estimate: collocation on ", 0), 0u) << run.out;
    EXPECT_NE(p.kind.find(" nodes)\n"), std::string::npos) << run.out;
}

TEST(DimensionProgram, TheGasketsDimensionWithinThePrintedError) {
    ScratchDirectory dir;
    for (const std::string digits : {"2", "3"}) {
        const BinaryRun run = runDimension(
            {"-cusp", "0/1", "-digits", digits, "-threads", "2", "-method", "mcmullen"}, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        ASSERT_EQ(lineCount(run.out), 1) << run.out;
        const PrintedEstimate p = readEstimate(run.out);
        ASSERT_TRUE(std::isfinite(p.value) && std::isfinite(p.error)) << run.out;
        // The printed value and error, as printed, hold the published value.
        EXPECT_LE(std::fabs(p.value - gasketDimension), p.error) << run.out;
        EXPECT_EQ(p.kind.rfind("estimate: McMullen's eigenvalue method on ", 0), 0u) << run.out;
        EXPECT_NE(p.kind.find(" pieces)\n"), std::string::npos) << run.out;
    }
}

TEST(DimensionProgram, TheCuspFromADataFileGivesTheWalksDimension) {
    ScratchDirectory dir;
    const BinaryRun walk = runProgram(CORVANE_BINARY, {"-qmax", "5", "-notpray", "-notnray",
                                                       "-text", "b.txt"}, dir);
    ASSERT_EQ(walk.status, 0) << walk.err;
    const BinaryRun fromFile =
        runDimension({"-cusp", "1/2", "-data", "b.txt", "-digits", "3", "-method", "mcmullen"}, dir);
    const BinaryRun walked = runDimension({"-cusp", "1/2", "-digits", "3", "-method", "mcmullen"}, dir);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    ASSERT_EQ(walked.status, 0) << walked.err;
    const PrintedEstimate a = readEstimate(fromFile.out), b = readEstimate(walked.out);
    // The file holds the cusp to 15 digits: the same dimension within the errors.
    EXPECT_LE(std::fabs(a.value - b.value), a.error + b.error);
    const BinaryRun absent = runDimension({"-cusp", "1/7", "-data", "b.txt"}, dir);
    EXPECT_EQ(absent.status, 2);
    EXPECT_NE(absent.err.find("holds no cusp of 1/7"), std::string::npos) << absent.err;
}

TEST(DimensionProgram, TheMapLeavesOutThePointsOutsideTheSlice) {
    ScratchDirectory dir;
    const BinaryRun run =
        runDimension({"-map", "-window", "0.5,1.5,1.5,2.5", "-grid", "3,3", "-digits", "2",
                      "-method", "mcmullen", "-threads", "2", "-text", "m.txt", "-ps", "m.ps",
                      "-svg", "m.svg"},
                     dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote m.txt\nwrote m.ps\nwrote m.svg\n");
    // The grid: Re 0.5, 1, 1.5 by Im 1.5, 2, 2.5. The row Im 1.5 lies below
    // the boundary (its lowest point, near 1/2, is 1.73...), the rest above.
    std::ifstream text((dir / "m.txt").string());
    std::string line;
    std::vector<std::pair<double, double>> points;
    while (std::getline(text, line)) {
        if (line.empty() || line[0] == '#') continue;
        double re = 0, im = 0, delta = 0, error = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf", &re, &im, &delta, &error), 4) << line;
        points.emplace_back(re, im);
        EXPECT_GT(im, 1.73) << line;
        // delta >= 1, and below the largest of the slice's values, that of
        // the cusp groups near the boundary (under 2).
        EXPECT_GE(delta + error, 1.0) << line;
        EXPECT_LT(delta - error, 2.0) << line;
    }
    EXPECT_EQ(points.size(), 6u);
    // The pictures: PostScript with its trailer, SVG that is well formed.
    const std::string ps = readFile(dir / "m.ps");
    EXPECT_EQ(ps.rfind("%!", 0), 0u);
    EXPECT_NE(ps.find("showpage"), std::string::npos);
    if (haveTool("xmllint")) {
        const BinaryRun lint = runCommand("xmllint --noout m.svg", dir);
        EXPECT_EQ(lint.status, 0) << lint.err;
    }
}
