// corvane-limit run as a user would: bad input refused with one line and
// status 2 and nothing written; the text file's header and layout; the
// PostScript picture with corvane's own prologue; the SVG picture with axes;
// the cusp read from a corvane data file; files that cannot be written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
// GCC 12 warns of a maybe-uninitialized std::function inside <regex>'s
// automaton when building with AddressSanitizer, a known false positive of
// its own header; nothing of this file is concerned.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"
#include "version_text.hpp"

namespace {

BinaryRun runLimit(const std::vector<std::string>& args, const ScratchDirectory& dir) {
    return runProgram(CORVANE_LIMIT_BINARY, args, dir);
}

int blankLines(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines) count += line.empty() ? 1 : 0;
    return count;
}

// The number after `before` in the text.
double numberAfter(const std::string& text, const std::string& before) {
    const std::size_t at = text.find(before);
    if (at == std::string::npos) return NAN;
    return std::strtod(text.c_str() + at + before.size(), nullptr);
}

}  // namespace

TEST(LimitProgram, BadInputIsRefusedWithOneLineAndNothingWritten) {
    const std::vector<std::vector<std::string>> cases = {
        {"-text", "a.txt"},                                     // no parameter
        {"-mu", "1,1.9"},                                       // no output
        {"-mu", "1", "-text", "a.txt"},                         // one number
        {"-mu", "1,x", "-text", "a.txt"},
        {"-mu", "1,nan", "-text", "a.txt"},
        {"-mu", "1,1.9", "-cusp", "1/2", "-text", "a.txt"},     // two parameters
        {"-cusp", "3/2", "-text", "a.txt"},
        {"-cusp", "6/4", "-text", "a.txt"},                     // 3/2 in lowest terms
        {"-cusp", "2/102", "-text", "a.txt"},                   // 1/51
        {"-cusp", "+1/2", "-text", "a.txt"},                    // numbers read whole
        {"-cusp", "1/ 2", "-text", "a.txt"},
        {"-cusp", "1/2 ", "-text", "a.txt"},
        {"-mu", " 1,1.9", "-text", "a.txt"},
        {"-mu", "1, 1.9", "-text", "a.txt"},
        {"-mu", "+1,1.9", "-text", "a.txt"},
        {"-mu", "1,1.9e999", "-text", "a.txt"},
        {"-mu", "0x1,1.9", "-text", "a.txt"},
        {"-cusp", "1/2", "-data", "", "-text", "a.txt"},        // an empty file name
        {"-cusp", "1/51", "-text", "a.txt"},
        {"-cusp", "1", "-text", "a.txt"},
        {"-mu", "1,1.9", "-data", "x.txt", "-text", "a.txt"},   // -data without -cusp
        {"-cusp", "1/2", "-data", "missing.txt", "-text", "a.txt"},
        {"-mu", "1,1.9", "-eps", "0", "-text", "a.txt"},
        {"-mu", "1,1.9", "-eps", "1e-9", "-text", "a.txt"},
        {"-mu", "1,1.9", "-eps", "-1", "-text", "a.txt"},
        {"-mu", "1,1.9", "-window", "0,0,0,1", "-text", "a.txt"},
        {"-mu", "1,1.9", "-window", "0,0,1", "-text", "a.txt"},
        {"-mu", "1,1.9", "-levmax", "0", "-text", "a.txt"},
        {"-mu", "1,1.9", "-threads", "0", "-text", "a.txt"},
        {"-mu", "1,1.9", "-text", "a.txt", "-ps", "a.txt"},     // one file twice
        {"-mu", "1,1.9", "-text", "a.txt", "-ps", "./a.txt"},
        {"-mu", "1,1.9", "-text"},                              // no value
        {"-mu", "1,1.9", "-colour", "red", "-text", "a.txt"},   // unknown option
        {"-mu", "1,1.9", "stray", "-text", "a.txt"},
    };
    for (const auto& args : cases) {
        ScratchDirectory dir;
        const BinaryRun run = runLimit(args, dir);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        const auto lines = splitLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << shown << run.err;
        EXPECT_EQ(lines[0].rfind("corvane-limit: ", 0), 0u) << shown;
        EXPECT_TRUE(dir.empty()) << shown;
    }
}

TEST(LimitProgram, VersionAndHelp) {
    ScratchDirectory dir;
    const BinaryRun version = runLimit({"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, expectedVersionText("corvane-limit", "0.1.0"));
    for (const std::string flag : {"-h", "--help"}) {
        const BinaryRun help = runLimit({flag}, dir);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: corvane-limit", 0), 0u);
        for (const char* option : {"-mu", "-cusp", "-data", "-eps", "-window", "-levmax", "-text",
                                   "-ps", "-svg", "-threads"}) {
            EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
        }
    }
}

TEST(LimitProgram, TheTextFileHoldsTheHeaderAndOneVertexALine) {
    ScratchDirectory dir;
    const BinaryRun run =
        runLimit({"-mu", "1,1.9", "-eps", "0.01", "-window", "-1,-0.5,3,2.5", "-text", "a.txt"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const auto lines = splitLines(readFile(dir / "a.txt"));
    ASSERT_GT(lines.size(), 1000u);
    const std::string& header = lines[0];
    EXPECT_EQ(header.rfind("# corvane-limit 0.1.0: the limit set at mu = 1 + 1.9 i, eps 0.01, "
                           "window -1 -0.5 3 2.5 (left bottom right top), levmax 10000; ",
                           0),
              0u)
        << header;
    const double vertices = numberAfter(header, "; ");
    const double pieces = numberAfter(header, " vertices in ");
    EXPECT_EQ(vertices, static_cast<double>(lines.size() - 1 - blankLines(lines)));
    EXPECT_EQ(pieces - 1, blankLines(lines));
    const double bound = numberAfter(header, "each vertex within ");
    EXPECT_GT(bound, 0.0);
    EXPECT_LT(bound, 1e-6);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        char* end = nullptr;
        const double x = std::strtod(lines[i].c_str(), &end);
        ASSERT_EQ(*end, ' ') << lines[i];
        const char* second = end + 1;
        const double y = std::strtod(second, &end);
        ASSERT_EQ(*end, '\0') << lines[i];
        EXPECT_TRUE(x > -1.1 && x < 3.1 && y > -0.6 && y < 2.6) << lines[i];
    }
}

TEST(LimitProgram, ThePostScriptPictureHasCorvanesPrologue) {
    ScratchDirectory dir;
    ASSERT_EQ(runProgram(CORVANE_BINARY, {"-qmax", "3", "-rayqmax", "0", "-ps", "slice.ps"}, dir)
                  .status,
              0);
    const BinaryRun run = runLimit({"-mu", "1,1.9", "-eps", "0.01", "-ps", "limit.ps"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto slice = splitLines(readFile(dir / "slice.ps"));
    const auto limit = splitLines(readFile(dir / "limit.ps"));
    ASSERT_GT(limit.size(), 1000u);
    // corvane's 16 lines, then the two operators of the grid's paths.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(limit[i], slice[i]) << "line " << i + 1;
    EXPECT_EQ(limit[16], "% paths on a grid of 1/2400 inch: X Y M begins one, dx dy r goes on by a step");
    EXPECT_EQ(limit[17], "/M {2400 div exch 2400 div exch m} def");
    EXPECT_EQ(limit[18], "/r {2400 div exch 2400 div exch rlineto} bind def");
    EXPECT_EQ(limit[19], slice[16]);
    EXPECT_EQ(limit[limit.size() - 2], "");
    EXPECT_EQ(limit.back(), "showpage");
    if (haveTool("gs")) {
        const BinaryRun gs = runCommand(
            "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox limit.ps", dir);
        EXPECT_EQ(gs.status, 0);
        EXPECT_NE((gs.out + gs.err).find("%%BoundingBox"), std::string::npos) << gs.err;
    }
}

TEST(LimitProgram, TheSvgPictureHasAxesAndTickLabels) {
    ScratchDirectory dir;
    const BinaryRun run = runLimit({"-mu", "1,1.9", "-eps", "0.01", "-svg", "limit.svg"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = readFile(dir / "limit.svg");
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    // The default window, 0 to 2 across and -0.19 to 2.09 up: ticks every 0.5.
    for (const char* label : {">0<", ">0.5<", ">1<", ">1.5<", ">2<", ">Re z<", ">Im z<"}) {
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
    EXPECT_NE(svg.find("<path d=\"M"), std::string::npos);
    if (haveTool("xmllint")) {
        EXPECT_EQ(runCommand("xmllint --noout limit.svg", dir).status, 0);
    }
}

// The default pictures, whose curves have up to millions of vertices, are
// drawn at the resolution of the picture: a few megabytes (with every vertex
// the SVG pictures of the cusps took 11 to 50 MB that xmllint and
// rsvg-convert refused as a huge input, the PostScript pages 12 to 53 MB)
// that the usual tools open without special options.
TEST(LimitProgram, DefaultPicturesAreSmallAndOpen) {
    const bool xmllint = haveTool("xmllint");
    const bool rsvg = haveTool("rsvg-convert");
    const bool gs = haveTool("gs");
    struct Case {
        std::vector<std::string> parameter;
        long long vertices;  // at least
    };
    for (const Case& c : {Case{{"-mu", "1,1.9"}, 200000}, Case{{"-cusp", "1/2"}, 500000},
                          Case{{"-cusp", "1/3"}, 500000}, Case{{"-cusp", "3/7"}, 2000000}}) {
        const std::string name = c.parameter[0] + " " + c.parameter[1];
        ScratchDirectory dir;
        std::vector<std::string> args = c.parameter;
        args.insert(args.end(), {"-svg", "c.svg", "-ps", "c.ps", "-text", "c.txt"});
        const BinaryRun run = runLimit(args, dir);
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_LT(std::filesystem::file_size(dir / "c.svg"), 5u << 20) << name;
        EXPECT_LT(std::filesystem::file_size(dir / "c.ps"), 5u << 20) << name;
        // The text keeps every vertex: many times the points drawn.
        const auto text = readFile(dir / "c.txt");
        const auto svg = readFile(dir / "c.svg");
        const auto ps = readFile(dir / "c.ps");
        const auto vertices = std::count(text.begin(), text.end(), '\n');
        EXPECT_GT(vertices, c.vertices) << name;
        EXPECT_GT(vertices, 4 * std::count(svg.begin(), svg.end(), 'L')) << name;
        EXPECT_GT(vertices, 4 * std::count(ps.begin(), ps.end(), '\n')) << name;
        if (xmllint) {
            EXPECT_EQ(runCommand("xmllint --noout c.svg", dir).status, 0) << name;
        }
        if (rsvg) {
            EXPECT_EQ(runCommand("rsvg-convert -o c.png c.svg", dir).status, 0) << name;
            EXPECT_GT(std::filesystem::file_size(dir / "c.png"), 1000u) << name;
        }
        if (gs) {
            // Rendered without a word on either stream, and not blank: the
            // curve crosses the page.
            const BinaryRun shown = runCommand(
                "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r50 -sOutputFile=p.png c.ps",
                dir);
            EXPECT_EQ(shown.status, 0) << name << ": " << shown.err;
            EXPECT_EQ(shown.out + shown.err, "") << name;
            EXPECT_GT(std::filesystem::file_size(dir / "p.png"), 1000u) << name;
        }
    }
    if (!xmllint || !rsvg || !gs) {
        GTEST_SKIP() << "xmllint, rsvg-convert or gs missing: sizes checked only";
    }
}

TEST(LimitProgram, TheCuspComesFromTheWalkOrFromADataFile) {
    ScratchDirectory dir;
    ASSERT_EQ(runProgram(CORVANE_BINARY, {"-qmax", "5", "-rayqmax", "0", "-text", "run.txt"}, dir)
                  .status,
              0);
    const BinaryRun walked = runLimit({"-cusp", "2/5", "-eps", "0.02", "-text", "walked.txt"}, dir);
    ASSERT_EQ(walked.status, 0) << walked.err;
    const BinaryRun read =
        runLimit({"-cusp", "2/5", "-data", "run.txt", "-eps", "0.02", "-text", "read.txt"}, dir);
    ASSERT_EQ(read.status, 0) << read.err;
    // The data file's record of 2/5, as corvane wrote it.
    double x = NAN, y = NAN;
    for (const std::string& line : splitLines(readFile(dir / "run.txt"))) {
        if (line.size() > 4 && line.substr(line.size() - 4) == " 2 5") {
            std::sscanf(line.c_str(), "%lf %lf", &x, &y);
        }
    }
    const std::string header = splitLines(readFile(dir / "read.txt"))[0];
    EXPECT_NEAR(numberAfter(header, "mu = "), x, 1e-14);
    EXPECT_NEAR(numberAfter(header, " + "), y, 1e-14);
    EXPECT_NE(header.find("(the cusp of 2/5)"), std::string::npos);
    // Walked and read agree to the digits the data file keeps.
    const std::string walkedHeader = splitLines(readFile(dir / "walked.txt"))[0];
    EXPECT_NEAR(numberAfter(walkedHeader, "mu = "), x, 1e-13);

    const BinaryRun absent =
        runLimit({"-cusp", "3/7", "-data", "run.txt", "-text", "absent.txt"}, dir);
    EXPECT_EQ(absent.status, 2);
    EXPECT_NE(absent.err.find("holds no cusp of 3/7"), std::string::npos) << absent.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.txt"));
}

// Every input gives a search that ends, or a refusal with its reason (status
// 2, one line, nothing written): a parameter whose square's integer part the
// matrices cannot keep, a window that is empty by default or overflows. The
// defaults are held to the switches' limits: the default epsilon is at least
// 1e-06. A bound the search could not carry is not stated as "within inf".
TEST(LimitProgram, TheSearchIsBoundedOnEveryInput) {
    ScratchDirectory dir;
    {
        std::ofstream data(dir / "huge.txt");
        data << "Viewport (left bottom right top)\n0,1,2,3\nBoundary (x y p q)\n"
                "2 points in total\n0 2 0 1\n1e308 1e308 1 3\nend\n";
    }
    const std::string tooLarge = " is not below 2^26.5 = 9.49e+07, where double arithmetic "
                                 "loses the -1 of mu^2 - 1 in the matrix of b^2, and every "
                                 "smaller part of the search's matrices with it; nothing was "
                                 "computed";
    const std::string sameGroup = "; the group at mu - 2k is the same group, with the same "
                                  "limit set: try -mu ";
    const std::string hint = " (corvane-limit -h lists the options)";
    struct Case {
        std::vector<std::string> args;
        std::string message;  // the line after "corvane-limit: "
    };
    const Case cases[] = {
        {{"-mu", "1,1e160"}, "|mu| of mu = 1 + 1e+160i" + tooLarge},
        {{"-mu", "1,1e200"}, "|mu| of mu = 1 + 1e+200i" + tooLarge},
        {{"-mu", "1e308,1"}, "|mu| of mu = 1e+308 + 1i" + tooLarge + sameGroup + "0,1"},
        {{"-mu", "1e9,1.5"}, "|mu| of mu = 1e+09 + 1.5i" + tooLarge + sameGroup + "0,1.5"},
        {{"-mu", "1,-1e20"}, "|mu| of mu = 1 - 1e+20i" + tooLarge},
        {{"-mu", "67108864,67108864"},
         "|mu| of mu = 6.71089e+07 + 6.71089e+07i" + tooLarge + sameGroup + "0,67108864"},
        {{"-cusp", "1/3", "-data", "huge.txt"}, "|mu| of mu = 1e+308 + 1e+308i" + tooLarge},
        {{"-mu", "1,0"},
         "the default window at mu = 1 + 0i is empty (Im mu = 0): give -window L,B,R,T; nothing "
         "was computed"},
        {{"-mu", "1,1.9", "-window", "-1e308,0,1e308,2"},
         "-window's width or height overflows a double: '-1e308,0,1e308,2'" + hint},
        {{"-mu", "1,1.9", "-window", "0,-1.7e308,2,1.7e308"},
         "-window's width or height overflows a double: '0,-1.7e308,2,1.7e308'" + hint},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-text", "a.txt", "-svg", "a.svg"});
        const BinaryRun run = runLimit(args, dir);
        EXPECT_EQ(run.status, 2) << c.args[1];
        const auto lines = splitLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << c.args[1] << ": " << run.err;
        EXPECT_EQ(lines[0], "corvane-limit: " + c.message);
        EXPECT_FALSE(std::filesystem::exists(dir / "a.txt")) << c.args[1];
        EXPECT_FALSE(std::filesystem::exists(dir / "a.svg")) << c.args[1];
    }

    // Just below the bound the parameter is searched (a group of Im mu > 2 is
    // in the slice; its picture is small), and the bound stated is finite.
    const BinaryRun large = runLimit({"-mu", "0,9e7", "-text", "large.txt"}, dir);
    EXPECT_EQ(large.status, 0) << large.err;
    EXPECT_EQ(splitLines(readFile(dir / "large.txt")).at(0).find("within inf"), std::string::npos);

    // At the cusp of 7/16 the rounding bound cannot be carried: the header
    // claims no distance rather than "within inf"; at 1000 + 2i the bound
    // stated, however loose, is finite and rounded up.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-cusp", "7/16", "-eps", "0.001"},
          std::vector<std::string>{"-mu", "1000,2"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-text", "bound.txt"});
        const BinaryRun run = runLimit(all, dir);
        ASSERT_EQ(run.status, 0) << args[1] << ": " << run.err;
        const std::string header = splitLines(readFile(dir / "bound.txt")).at(0);
        EXPECT_EQ(header.find("inf"), std::string::npos) << header;
        EXPECT_EQ(header.find("nan"), std::string::npos) << header;
        const bool stated = header.find("each vertex within ") != std::string::npos;
        const bool unbounded =
            header.find("no bound on the vertices' rounding (it could not be carried at this "
                        "parameter)") != std::string::npos;
        EXPECT_NE(stated, unbounded) << header;
        EXPECT_EQ(args[0] == "-mu", stated) << header;
    }

    // A tiny window: the default epsilon (1e-6 / 2000 by the rule) is held
    // to the least -eps takes.
    const BinaryRun tiny = runLimit({"-mu", "1,1.9", "-window", "0,0,1e-6,1e-6", "-text", "t.txt"}, dir);
    ASSERT_EQ(tiny.status, 0) << tiny.err;
    EXPECT_NE(splitLines(readFile(dir / "t.txt")).at(0).find(", eps 1e-06, "), std::string::npos)
        << splitLines(readFile(dir / "t.txt")).at(0);
}

// What the manual page says of the steps: at most epsilon away from the
// cusps, by construction; at a cusp longer steps occur (a loop through a fixed
// point of W_{p/q}), but none reaches 2 epsilon.
TEST(LimitProgram, StepsAreWhatTheManualSays) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> args;
        double epsilon;
        double longest;  // the bound on every step, in epsilons
    };
    const Case cases[] = {
        {{"-mu", "1,1.9"}, 0.005, 1.0},
        {{"-mu", "0.5,2.5"}, 0.005, 1.0},
        {{"-cusp", "1/2"}, 0.005, 2.0},
        {{"-cusp", "2/5"}, 0.005, 2.0},
        {{"-cusp", "1/3"}, 0.005, 2.0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-eps", "0.005", "-text", "steps.txt"});
        ASSERT_EQ(runLimit(args, dir).status, 0) << c.args[1];
        const auto lines = splitLines(readFile(dir / "steps.txt"));
        double longest = 0.0;
        bool havePrevious = false;
        double x0 = 0.0, y0 = 0.0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].empty()) {
                havePrevious = false;
                continue;
            }
            double x = 0.0, y = 0.0;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf", &x, &y), 2) << lines[i];
            if (havePrevious) longest = std::max(longest, std::hypot(x - x0, y - y0));
            x0 = x;
            y0 = y;
            havePrevious = true;
        }
        EXPECT_GT(longest, 0.0) << c.args[1];
        // The rounding of the vertices is far below the slack of 1e-9.
        EXPECT_LE(longest, c.longest * c.epsilon * (1.0 + 1e-9)) << c.args[1];
    }
}

// A fraction not in lowest terms is the cusp of its reduced form, as in
// corvane-certify: the same file, byte for byte, as for the reduced form.
TEST(LimitProgram, AFractionNotInLowestTermsIsItsReducedForm) {
    ScratchDirectory dir;
    ASSERT_EQ(runProgram(CORVANE_BINARY, {"-qmax", "5", "-rayqmax", "0", "-text", "run.txt"}, dir)
                  .status,
              0);
    struct Case {
        std::vector<std::string> reduced, written;
    };
    const Case cases[] = {
        {{"-cusp", "1/2"}, {"-cusp", "2/4"}},
        {{"-cusp", "2/5"}, {"-cusp", "6/15"}},
        {{"-cusp", "1/1"}, {"-cusp", "3/3"}},
        {{"-cusp", "2/5", "-data", "run.txt"}, {"-cusp", "4/10", "-data", "run.txt"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> a = c.reduced, b = c.written;
        for (auto* args : {&a, &b}) args->insert(args->end(), {"-eps", "0.02", "-text"});
        a.push_back("reduced.txt");
        b.push_back("written.txt");
        const BinaryRun reduced = runLimit(a, dir);
        const BinaryRun written = runLimit(b, dir);
        ASSERT_EQ(reduced.status, 0) << reduced.err;
        ASSERT_EQ(written.status, 0) << c.written[1] << ": " << written.err;
        EXPECT_EQ(readFile(dir / "written.txt"), readFile(dir / "reduced.txt")) << c.written[1];
    }
}

// The version or help that cannot be written says so.
TEST(LimitProgram, VersionToAFullOutputFailsWithItsMessage) {
    ScratchDirectory dir;
    for (const std::string flag : {"--version", "-h"}) {
        const BinaryRun run = runCommand(
            "{ " + shellQuote(CORVANE_LIMIT_BINARY) + " " + flag + " >/dev/full; }", dir);
        EXPECT_EQ(run.status, 1) << flag;
        EXPECT_EQ(run.err, std::string("corvane-limit: cannot write the ") +
                               (flag == "-h" ? "help" : "version") + " to standard output\n")
            << flag;
    }
}

TEST(LimitProgram, AFileThatCannotBeWrittenIsReported) {
    ScratchDirectory dir;
    const BinaryRun run = runLimit(
        {"-mu", "1,1.9", "-eps", "0.02", "-text", "no/such/dir/a.txt", "-ps", "b.ps"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("corvane-limit: could not write file no/such/dir/a.txt: ", 0), 0u)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "b.ps"));
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"b.ps"});
}

TEST(LimitProgram, TheDepthGuardIsReported) {
    ScratchDirectory dir;
    const BinaryRun run =
        runLimit({"-mu", "1,1.9", "-eps", "0.001", "-levmax", "9", "-text", "a.txt"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind("corvane-limit: warning: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("reached the depth guard -levmax 9"), std::string::npos) << run.err;
    const std::string header = splitLines(readFile(dir / "a.txt"))[0];
    EXPECT_GT(numberAfter(header, "of a limit point; "), 0.0) << header;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressLimitsWork = false;  // the sanitizers reserve terabytes of address space
#else
constexpr bool addressLimitsWork = true;
#endif

// The files are written as the curve streams in, so a curve far larger than
// the memory the run may use is written whole: the same file as without the
// limit. Under a limit on the address space that the search's parts in
// flight pass (outside the slice a branch that does not shrink holds
// millions of vertices), the search stops by itself: one line naming what to
// change, status 3, the file that was there left as it was, nothing else
// written.
TEST(LimitProgram, ASearchBeyondTheMemoryItMayUseStopsCleanly) {
    if (!addressLimitsWork) GTEST_SKIP() << "ulimit -v cannot be combined with the sanitizer";
    {
        // 1.6 million vertices: about 100 MB held whole, 23 MB of text; under
        // 90 MB of address space the search that kept them stopped.
        const std::vector<std::string> args = {"-mu", "1,1.9", "-eps", "1e-3", "-window",
                                               "-1,-0.5,3,2.5", "-threads", "1", "-text", "a.txt"};
        ScratchDirectory limited, unlimited;
        const BinaryRun run = runProgram(CORVANE_LIMIT_BINARY, args, limited, "ulimit -v 90000;");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(runLimit(args, unlimited).status, 0);
        EXPECT_TRUE(readFile(limited / "a.txt") == readFile(unlimited / "a.txt"));
        EXPECT_EQ(directoryEntries(limited.path()), std::vector<std::string>{"a.txt"});
    }
    // Outside the slice the branches do not shrink: every one is ended by
    // the guard, and their number grows like 3 to the power -levmax.
    {
        ScratchDirectory dir;
        std::ofstream(dir / "a.txt") << "kept\n";
        const BinaryRun run = runProgram(
            CORVANE_LIMIT_BINARY,
            {"-mu", "1,1", "-levmax", "50", "-threads", "2", "-text", "a.txt", "-ps", "a.ps"}, dir,
            "ulimit -v 400000;");
        EXPECT_EQ(run.status, 3) << run.err;
        const std::size_t line = run.err.find("corvane-limit: stopped after ");
        ASSERT_NE(line, std::string::npos) << run.err;
        EXPECT_NE(run.err.find(", the limit on the process's address space, ulimit -v); ", line),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("branches reached the depth guard (branches that do not shrink: "
                               "the group may not be discrete at this parameter): try a lower "
                               "-levmax (now 50), a larger -eps",
                               line),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(" or a smaller -window; nothing was written\n", line),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readFile(dir / "a.txt"), "kept\n");
        EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"a.txt"});
    }

    // Threads whose stacks and malloc arenas alone pass the limit.
    ScratchDirectory dir;
    const BinaryRun crowded = runProgram(
        CORVANE_LIMIT_BINARY, {"-mu", "1,1.9", "-threads", "8", "-text", "a.txt"}, dir,
        "ulimit -v 300000;");
    EXPECT_EQ(crowded.status, 3);
    EXPECT_EQ(crowded.err.rfind("corvane-limit: the memory the run may use (", 0), 0u)
        << crowded.err;
    EXPECT_NE(crowded.err.find("leaves no room for the search on 8 threads; try fewer -threads; "
                               "nothing was computed\n"),
              std::string::npos)
        << crowded.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
}

// Nothing holds the curve, so what bounds a run is the room its files may
// take: under a limit on a file's size (ulimit -f; the free space of the
// file system likewise) the search stops before a file would pass it, with
// one line naming the file and what to change, status 3, and every file as
// it was, no temporary left. A file that fits is written whole.
TEST(LimitProgram, ACurveBeyondTheRoomItsFilesMayTakeStopsCleanly) {
    const struct {
        std::string role;
        std::vector<std::string> args;
        std::string limit;
    } cases[] = {
        // 600,000 vertices, 8 MB of text, under a limit of 2 or 4 MB (the
        // shell's blocks are 512 or 1024 bytes).
        {"-text", {"-mu", "1,1.9", "-text", "a.txt", "-ps", "a.ps"}, "ulimit -f 4000;"},
        // The picture alone, 1 MB, under 100 or 200 kB.
        {"-ps", {"-mu", "1,1.9", "-ps", "a.ps"}, "ulimit -f 200;"},
    };
    for (const auto& c : cases) {
        ScratchDirectory dir;
        std::ofstream(dir / "a.txt") << "kept\n";
        std::ofstream(dir / "a.ps") << "kept\n";
        const BinaryRun run = runProgram(CORVANE_LIMIT_BINARY, c.args, dir, c.limit);
        EXPECT_EQ(run.status, 3) << c.role << ": " << run.err;
        EXPECT_EQ(splitLines(run.err).size(), 1u) << run.err;
        const std::string says = "corvane-limit: stopped after ";
        EXPECT_EQ(run.err.rfind(says, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(" vertices, all that " + c.role + " a." +
                               (c.role == "-text" ? "txt" : "ps") + " may take holds ("),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(", the limit on a file's size, ulimit -f); try a larger -eps"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(" or a smaller -window; nothing was written\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(readFile(dir / "a.txt"), "kept\n");
        EXPECT_EQ(readFile(dir / "a.ps"), "kept\n");
        EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"a.ps", "a.txt"}));
    }
    ScratchDirectory limited, unlimited;
    const std::vector<std::string> fits = {"-mu", "1,1.9", "-eps", "1e-2", "-text", "a.txt",
                                           "-svg", "a.svg"};
    ASSERT_EQ(runProgram(CORVANE_LIMIT_BINARY, fits, limited, "ulimit -f 4000;").status, 0);
    ASSERT_EQ(runLimit(fits, unlimited).status, 0);
    EXPECT_TRUE(readFile(limited / "a.txt") == readFile(unlimited / "a.txt"));
    EXPECT_TRUE(readFile(limited / "a.svg") == readFile(unlimited / "a.svg"));
}

// The manual page documents every option of the listing; the manual
// (docs/corvane-limit.md) links to it instead of copying its table.
TEST(LimitProgram, ThePageDocumentsEveryListedOption) {
    ScratchDirectory dir;
    const BinaryRun run = runLimit({"-h"}, dir);
    std::vector<std::string> options;
    for (const auto& line : splitLines(run.out)) {
        if (line.rfind("  -", 0) != 0) continue;
        options.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    ASSERT_GE(options.size(), 10u);
    const std::filesystem::path source = CORVANE_SOURCE_DIR;
    const std::string page = readFile(source / "man/corvane-limit.1");
    for (std::string option : options) {
        if (!option.empty() && option.back() == ',') option.pop_back();  // "-h, --help"
        if (option == "-h") continue;
        // roff writes the minus of an option as \-
        EXPECT_NE(page.find(".BI \\" + option + " "), std::string::npos) << option;
    }
    // Each option the page describes is one the program knows.
    for (const auto& line : splitLines(page)) {
        if (line.rfind(".BI \\-", 0) != 0) continue;
        const std::string option = "-" + line.substr(6, line.find(' ', 6) - 6);
        EXPECT_NE(std::find(options.begin(), options.end(), option), options.end()) << option;
    }
}

// The listing's exit statuses are the manual page's: each number the page's
// EXIT STATUS section gives ("N " at the start of a clause) is in the
// listing's "exit status:" part, and the listing names no other.
TEST(LimitProgram, TheListingGivesThePagesExitStatuses) {
    ScratchDirectory dir;
    const BinaryRun run = runLimit({"-h"}, dir);
    const std::size_t at = run.out.find("exit status: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    const auto statusesIn = [](const std::string& text, const std::regex& clause) {
        std::vector<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), clause), end; it != end; ++it) {
            found.push_back((*it)[1].str());
        }
        return found;
    };
    const std::string listing = run.out.substr(at + 13);
    const auto listed = statusesIn(listing, std::regex("(?:^|, |\n)([0-9]+) "));
    const std::string page = readFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "man/corvane-limit.1");
    const std::size_t section = page.find(".SH EXIT STATUS\n");
    ASSERT_NE(section, std::string::npos);
    const std::string statusText = page.substr(section + 16, page.find(".SH", section + 4) - section - 16);
    const auto documented = statusesIn(statusText, std::regex("(?:^|; |\n)([0-9]+) "));
    EXPECT_EQ(listed, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(documented, listed);
}

TEST(LimitProgram, ThePictureScriptDrawsTheReadmePictures) {
    if (!haveTool("gs") || !haveTool("gnuplot")) GTEST_SKIP() << "Ghostscript or gnuplot missing";
    ScratchDirectory dir;
    const std::filesystem::path script =
        std::filesystem::path(CORVANE_SOURCE_DIR) / "examples/limit-pictures.sh";
    const BinaryRun run = runCommand(shellQuote(script.string()) + " " +
                                         shellQuote(CORVANE_BINARY) + " " +
                                         shellQuote(CORVANE_LIMIT_BINARY) + " pictures",
                                     dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // A slow machine (or a sanitizer build) shows the search's progress line,
    // which is no warning; anything else on standard error is.
    static const std::regex progressLine("corvane-limit: searching( [0-9]+%)* done\n");
    EXPECT_EQ(std::regex_replace(run.err, progressLine, ""), "");
    const std::filesystem::path here = std::filesystem::canonical(dir.path()) / "pictures";
    // The windows at 72 dots an inch, 3.5 inches a unit: 2 x 2.28 and 2 x 1.2 sqrt(3).
    const struct {
        const char* name;
        std::uint32_t width, height;
    } pictures[] = {{"limit-slice.png", 504, 300}, {"limit-point.png", 504, 575},
                    {"limit-cusp-half.png", 504, 524}};
    std::string listed;
    for (const auto& p : pictures) {
        listed += (here / p.name).string() + "\n";
        SCOPED_TRACE(p.name);
        expectPngSize(readFile(here / p.name), p.width, p.height);
    }
    EXPECT_EQ(run.out, listed);
}

// The text's lines wait in a scratch file until the header is known: a run
// ended by a signal part-way leaves neither it nor the file's temporary, and
// the file that was there; a text sent to standard output (no file to put
// a scratch beside) is the file's text.
TEST(LimitProgram, TheTextsScratchIsGoneAfterASignalAndStandardOutputGetsTheText) {
    {
        ScratchDirectory dir;
        std::ofstream(dir / "a.txt") << "kept\n";
        // Two seconds of work or more on one thread; the signal comes after 0.3.
        const std::string run = shellQuote(CORVANE_LIMIT_BINARY) +
                                " -mu 1,1.9 -eps 1e-4 -window -1,-0.5,3,2.5 -threads 1 -text a.txt";
        const BinaryRun killed =
            runCommand(run + " & pid=$!; sleep 0.3; kill -TERM $pid; wait $pid", dir);
        EXPECT_EQ(killed.status, 128 + SIGTERM) << killed.err;
        EXPECT_EQ(readFile(dir / "a.txt"), "kept\n");
        EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"a.txt"});
    }
    ScratchDirectory dir;
    const std::vector<std::string> args = {"-mu", "1,1.9", "-eps", "3e-3", "-text"};
    std::vector<std::string> toFile = args, toOutput = args;
    toFile.push_back("a.txt");
    toOutput.push_back("/dev/stdout");
    ASSERT_EQ(runLimit(toFile, dir).status, 0);
    const BinaryRun streamed = runLimit(toOutput, dir);
    ASSERT_EQ(streamed.status, 0) << streamed.err;
    EXPECT_GT(streamed.out.size(), 1000000u);
    EXPECT_TRUE(streamed.out == readFile(dir / "a.txt"));
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"a.txt"});
}
