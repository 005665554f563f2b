#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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

// corvane-plot, the command behind examples/plot.gp, run as a user would on
// files the built corvane writes.

namespace fs = std::filesystem;

namespace {

const std::string plotCommand = CORVANE_PLOT;

class CorvanePlot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
        ASSERT_EQ(runBinary({"-qmax", "12", "-rayqmax", "4", "-text", "run.txt"}, dir).status, 0);
    }
    BinaryRun plot(const std::string& arguments, const std::string& environment = "") {
        return runCommand(environment + (environment.empty() ? "" : " ") + shellQuote(plotCommand) +
                              " " + arguments,
                          dir);
    }
    ScratchDirectory dir;
};

TEST_F(CorvanePlot, WritesTheFigureItIsAskedForWithoutAWord) {
    const struct {
        std::string arguments;
        std::string written;
        unsigned width, height;
        std::string environment = "";
    } cases[] = {
        {"run.txt", "run.png", 1200, 850},
        {"--size 640,400 run.txt small.png", "small.png", 640, 400},
        {"-s 300,200 -l 0 -K run.txt bare.png", "bare.png", 300, 200},
        {"--title \"Maskit's slice\" --labels=5 run.txt figure.pdf", "figure.pdf", 0, 0},
        {"run.txt figure.svg", "figure.svg", 0, 0},
        // No locale at all, as on a fresh machine, and one without UTF-8: the
        // labels' mu and degree sign still convert without a warning.
        {"run.txt bare-locale.png", "bare-locale.png", 1200, 850,
         "env -u LANG -u LC_ALL -u LC_CTYPE -u LANGUAGE"},
        {"run.txt c-locale.png", "c-locale.png", 1200, 850, "env LC_ALL=C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.arguments);
        const BinaryRun run = plot(c.arguments, c.environment);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const std::string bytes = readFile(dir / c.written);
        ASSERT_GT(bytes.size(), 1000u);
        if (c.width != 0) {
            expectPngSize(bytes, c.width, c.height);
        } else if (c.written.ends_with(".pdf")) {
            EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
            // 1200 x 850 at 200 per inch: 6 x 4.25 inches, in points.
            EXPECT_NE(bytes.find("/MediaBox [ 0 0 432 306 ]"), std::string::npos);
        } else {
            EXPECT_NE(bytes.find("<svg"), std::string::npos);
        }
    }
}

// The key names what is drawn, and only that; the axes are labelled with mu.
TEST_F(CorvanePlot, KeyNamesWhatIsDrawnAndTheAxesNameMu) {
    ASSERT_EQ(runBinary({"-qmax", "12", "-rayqmax", "4", "-notpray", "-text", "negative.txt"}, dir)
                  .status,
              0);
    const std::string boundary = "boundary";
    const std::string positive = "positive rays, p/q 0 → 1: red → magenta";
    const std::string negative = "negative rays, p/q 0 → 1: green → yellow";
    const std::string cusps = "cusps p/q, q \u2264 3";
    const struct {
        std::string arguments;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"run.txt all.svg", {boundary, positive, negative, cusps}, {}},
        {"-l 0 negative.txt negative.svg", {boundary, negative}, {positive, cusps}},
        {"--no-key run.txt nokey.svg", {}, {boundary, positive, negative, cusps}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(plot(c.arguments).status, 0);
        const std::string svg = readFile(dir / c.arguments.substr(c.arguments.rfind(' ') + 1));
        EXPECT_NE(svg.find(">Re \u03bc</tspan>"), std::string::npos);
        EXPECT_NE(svg.find(">Im \u03bc</tspan>"), std::string::npos);
        for (const auto& text : c.present) EXPECT_NE(svg.find(">" + text + "</tspan>"), std::string::npos) << text;
        for (const auto& text : c.absent) EXPECT_EQ(svg.find(">" + text + "</tspan>"), std::string::npos) << text;
    }
}

// Every cusp label lies wholly inside the plot, also for the cusps on the
// viewport's edges (0/1 at its left side), and centred just above its cusp,
// where the boundary does not run: a cusp is a peak of the boundary.
TEST_F(CorvanePlot, LabelsLieInsideThePlotJustAboveTheirCusps) {
    ASSERT_EQ(plot("--labels 4 run.txt labels.svg").status, 0);
    const std::string svg = readFile(dir / "labels.svg");

    // The plot's border, the first closed rectangle drawn.
    const std::regex border(R"(d='M([0-9.]+),([0-9.]+) L([0-9.]+),([0-9.]+) L([0-9.]+),([0-9.]+) L([0-9.]+),([0-9.]+) L[0-9.]+,[0-9.]+ Z)");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(svg, box, border));
    const double left = std::stod(box[1]), top = std::stod(box[2]);
    const double bottom = std::stod(box[4]), right = std::stod(box[5]);

    // The labels (text centred at the anchor) and the points of the cusps.
    const std::regex label(R"re(<g transform="translate\(([0-9.]+),([0-9.]+)\)"[^>]*font-size="([0-9.]+)"\s+text-anchor="middle">\s*<text><tspan[^>]*>([0-9]+/[0-9]+)</tspan>)re");
    const std::regex point(R"(xlink:href='#gpPt6' transform='translate\(([0-9.]+),([0-9.]+)\))");
    std::vector<std::pair<double, double>> points;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), point); it != std::sregex_iterator();
         ++it) {
        points.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    std::vector<std::string> labelled;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
         ++it) {
        const std::string text = (*it)[4];
        SCOPED_TRACE(text);
        labelled.push_back(text);
        const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
        const double size = std::stod((*it)[3]);
        // DejaVu Sans digits and the slash are at most 0.64 em wide.
        const double halfWidth = 0.32 * size * static_cast<double>(text.size());
        EXPECT_GT(x - halfWidth, left);
        EXPECT_LT(x + halfWidth, right);
        EXPECT_GT(y - size, top);
        EXPECT_LT(y, bottom);
        bool aboveItsCusp = false;
        for (const auto& [px, py] : points) {
            if (std::abs(px - x) < 0.01 && py > y && py - y < 3 * size) aboveItsCusp = true;
        }
        EXPECT_TRUE(aboveItsCusp);
    }
    // The cusps of q <= 4 in the walk from 0/1 below 1/1.
    const std::vector<std::string> expected = {"0/1", "1/4", "1/3", "1/2", "2/3", "3/4"};
    EXPECT_EQ(labelled, expected);
}

TEST_F(CorvanePlot, RefusesWhatItCannotDrawAndWritesNothing) {
    std::ofstream(dir / "not-data.txt") << "hello\n";
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"", 2, "corvane-plot: no data file given (corvane-plot --help lists the options)\n"},
        {"run.txt out.gif", 2, "corvane-plot: OUT must end in .png, .pdf or .svg: out.gif"},
        {"--labels x run.txt out.png", 2, "corvane-plot: --labels takes a whole number, not 'x'"},
        {"--size 640 run.txt out.png", 2, "corvane-plot: --size takes W,H in whole pixels, not '640'"},
        {"--size 0,10 run.txt out.png", 2, "corvane-plot: --size must be at least 1,1, not '0,10'"},
        {"--colour run.txt out.png", 2, "corvane-plot: unknown option --colour"},
        {"run.txt out.png extra", 2, "corvane-plot: too many arguments"},
        {"--title", 2, "corvane-plot: --title needs a value"},
        {"missing.txt out.png", 1, "corvane-plot: cannot read the data file missing.txt"},
        {"not-data.txt out.png", 1,
         "corvane-plot: not-data.txt, line 1: expected \"Viewport (left bottom right top)\"\n"},
        // The data file is read by the programs' own reader, whole.
        {"cut.txt out.png", 1,
         "corvane-plot: cut.txt, line 10: the last line has no newline (the file is cut short)\n"},
        {"damaged.txt out.png", 1,
         "corvane-plot: damaged.txt, line 6: expected boundary record 2 of 46 as \"x y p q\"\n"},
        {"nan-cusp.txt out.png", 1,
         "corvane-plot: nan-cusp.txt, line 6: the cusp of 1/12 is not a finite number (nan nan)\n"},
        {"run.m out.png", 1,
         "corvane-plot: run.m is a Mathematica file (corvane -mathematica), not a text data file "
         "(corvane -text)\n"},
        // gnuplot's own failure after it opened its output: one line.
        {"nan-viewport.txt out.png", 1, "corvane-plot: gnuplot could not draw out.png: "},
        {"zero-viewport.txt out.svg", 1, "corvane-plot: gnuplot could not draw out.svg: "},
        // Numbers beyond what the shell or cairo take.
        {"--size 99999999999999999999,5 run.txt out.png", 2,
         "corvane-plot: --size takes W,H from 1 to 32767 pixels each, not "
         "'99999999999999999999,5' (corvane-plot --help lists the options)\n"},
        {"--size 40000,40000 run.txt out.png", 2,
         "corvane-plot: --size takes W,H from 1 to 32767 pixels each, not '40000,40000' "
         "(corvane-plot --help lists the options)\n"},
        {"--labels 99999999999999999999999 run.txt out.png", 2,
         "corvane-plot: --labels takes a whole number up to 999999999, not "
         "'99999999999999999999999' (corvane-plot --help lists the options)\n"},
    };
    ASSERT_EQ(runBinary({"-qmax", "12", "-rayqmax", "4", "-mathematica", "run.m"}, dir).status, 0);
    const std::string text = readFile(dir / "run.txt");
    const auto lines = splitLines(text);
    ASSERT_EQ(lines.at(5).substr(lines.at(5).size() - 5), " 1 12");
    auto withLine = [&](std::size_t index, const std::string& line) {
        std::string edited;
        for (std::size_t i = 0; i < lines.size(); ++i) edited += (i == index ? line : lines[i]) + "\n";
        return edited;
    };
    std::ofstream(dir / "cut.txt") << text.substr(0, 300);
    std::ofstream(dir / "damaged.txt") << withLine(5, "0.27099x 1.9 1 12");
    std::ofstream(dir / "nan-cusp.txt") << withLine(5, "nan nan 1 12");
    std::ofstream(dir / "nan-viewport.txt") << withLine(1, "nan,nan,nan,nan");
    std::ofstream(dir / "zero-viewport.txt") << withLine(1, "0,0,0,0");
    ASSERT_EQ(std::count(text.begin(), text.begin() + 300, '\n'), 9);  // cut inside line 10
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const BinaryRun run = plot(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // A refused command line points to the listing, as every program's does.
        const std::string pointer = " (corvane-plot --help lists the options)\n";
        EXPECT_EQ(run.err.ends_with(pointer), c.status == 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir / "out.png"));
        EXPECT_FALSE(fs::exists(dir / "out.svg"));
        EXPECT_FALSE(fs::exists(dir / "out.gif"));
    }
}

// A figure that cannot be written whole leaves the old one as it was, says
// so in one line and exits 1; nothing of gnuplot's is left beside it.
TEST_F(CorvanePlot, AFailureKeepsTheOldFigure) {
    ASSERT_EQ(plot("run.txt old.png").status, 0);
    const std::string old = readFile(dir / "old.png");
    std::ofstream(dir / "nan-viewport.txt")
        << [&] {
               std::string text = readFile(dir / "run.txt");
               const std::size_t second = text.find('\n') + 1;
               return text.replace(second, text.find('\n', second) - second, "nan,nan,nan,nan");
           }();
    fs::create_symlink("/dev/full", dir / "full.png");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"nan-viewport.txt old.png", "corvane-plot: gnuplot could not draw old.png: "},
        {"run.txt full.png", "corvane-plot: cannot write full.png: writing failed: No space left on device\n"},
    };
    for (const Case& c : cases) {
        const BinaryRun run = plot(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(readFile(dir / "old.png"), old) << c.arguments;
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".corvane", 0), std::string::npos)
            << entry.path();
    }

    // A disk too small for the figure: a tmpfs of 64 KiB, where root may
    // mount one.
    const fs::path small = dir / "small";
    fs::create_directory(small);
    if (runCommand("mount -t tmpfs -o size=64k tmpfs " + shellQuote(small.string()) +
                       " 2>/dev/null",
                   dir)
            .status != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    fs::copy_file(dir / "old.png", small / "old.png");
    const BinaryRun full = plot("--size 3000,3000 run.txt small/old.png");
    const std::string kept = readFile(small / "old.png");
    runCommand("umount " + shellQuote(small.string()), dir);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "corvane-plot: cannot write small/old.png: writing failed: No space left on device\n");
    EXPECT_EQ(kept, old);
}

// Each format is written whole: a PNG ends with its IEND chunk, a PDF with
// %%EOF, an SVG with </svg>. Names that begin with a dash are file names
// after "--", and an unset locale draws without a warning.
TEST_F(CorvanePlot, FiguresAreWholeWhateverTheirNameOrLocale) {
    fs::copy_file(dir / "run.txt", dir / "-dash.txt");
    struct Case {
        std::string command;
        std::string figure;
        std::string head, tail;  // the first bytes, the last ones (blanks at the end left out)
    };
    const Case cases[] = {
        {"run.txt a.png", "a.png", std::string("\x89PNG\r\n\x1a\n", 8),
         std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12)},
        {"run.txt a.pdf", "a.pdf", "%PDF-", "%%EOF"},
        {"run.txt a.svg", "a.svg", "<?xml", "</svg>"},
        {"-- -dash.txt -dash.png", "-dash.png", std::string("\x89PNG\r\n\x1a\n", 8),
         std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12)},
        {"-- -dash.txt", "-dash.png", std::string("\x89PNG\r\n\x1a\n", 8),
         std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12)},
    };
    for (const Case& c : cases) {
        fs::remove(dir / c.figure);
        const BinaryRun run = runCommand(
            "env -u LANG -u LC_ALL -u LC_CTYPE -u LANGUAGE " + shellQuote(plotCommand) + " " +
                c.command,
            dir);
        EXPECT_EQ(run.status, 0) << c.command << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.command;
        std::string bytes = readFile(dir / c.figure);
        EXPECT_EQ(bytes.substr(0, c.head.size()), c.head) << c.command;
        while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.back()))) bytes.pop_back();
        ASSERT_GE(bytes.size(), c.tail.size()) << c.command;
        EXPECT_EQ(bytes.substr(bytes.size() - c.tail.size()), c.tail) << c.command;
    }
}

TEST_F(CorvanePlot, HelpAndVersion) {
    const BinaryRun help = plot("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: corvane-plot [options] FILE [OUT]\n", 0), 0u);
    EXPECT_EQ(help.err, "");
    const BinaryRun version = plot("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, expectedVersionText("corvane-plot", CORVANE_PROJECT_VERSION));
}

}  // namespace
