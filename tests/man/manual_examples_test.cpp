#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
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

// Every example command of the README, of every page of the manual (docs/)
// and of the manual pages (man/) is run as a reader would type it, in the
// order the text gives, each document in a directory of its own; every one must succeed without a word on standard
// error. Where the text says what a command gives, in words a machine can
// check (counts, sizes, file contents, console lines), the claim is read from
// the text and held to what the command gave.
//
// Commands that set up the machine, rebuild, install, benchmark or rewrite
// the source tree are not run here: the set-up commands are CI's own steps,
// installing has its own tests (install_test.cpp).

namespace fs = std::filesystem;

namespace {

const fs::path sourceDir = CORVANE_SOURCE_DIR;

// The programs and tools an example may run, and the commands left out.
const std::vector<std::string> runnable = {
    "./build/corvane", "./build/corvane-plot", "./build/src/certify/corvane-certify",
    "./build/src/limit/corvane-limit", "./build/src/dimension/corvane-dimension", "corvane",
    "corvane-plot", "corvane-certify", "corvane-limit", "corvane-dimension", "gnuplot", "gs", "ps2pdf", "man", "taskset"};
// examples/slice.py runs from the Python module installed in the user's
// site-packages; the module's own tests run it.
const std::vector<std::string> leftOut = {".ci/install-packages", ".ci/fetch-flint3", "cmake",
                                          "ctest", "tests/data/regenerate-pinned.sh", "git",
                                          "bench/", "./build/bench/", "/usr/bin/time",
                                          "examples/slice.py"};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string firstWord(const std::string& command) { return command.substr(0, command.find(' ')); }

bool isRunnable(const std::string& segment) {
    const std::string word = firstWord(segment);
    return std::find(runnable.begin(), runnable.end(), word) != runnable.end();
}

bool isLeftOut(const std::string& segment) {
    return std::any_of(leftOut.begin(), leftOut.end(), [&](const std::string& prefix) {
        return firstWord(segment) == prefix || (prefix.back() == '/' && startsWith(segment, prefix));
    });
}

// The runnable parts of a command line: of "a && b && c" those that are
// commands to run; none when the line is no command (a Mathematica line, a
// console line shown as output).
std::vector<std::string> runnableSegments(const std::string& line) {
    std::vector<std::string> segments;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find(" && ", from);
        segments.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 4;
    }
    if (!isRunnable(segments.front()) && !isLeftOut(segments.front())) return {};
    std::vector<std::string> kept;
    for (const auto& segment : segments) {
        if (isRunnable(segment)) kept.push_back(segment);
    }
    return kept;
}

// A document's blocks of example text, each a list of lines with
// continuation lines ("\" at the end) joined.
using Block = std::vector<std::string>;

std::vector<std::string> joinContinuations(const std::vector<std::string>& lines) {
    std::vector<std::string> joined;
    bool continues = false;
    for (std::string line : lines) {
        if (continues) {
            line.erase(0, line.find_first_not_of(' '));
            joined.back() += line;
        } else {
            joined.push_back(line);
        }
        continues = !joined.back().empty() && joined.back().back() == '\\';
        if (continues) {
            joined.back().pop_back();
            joined.back().erase(joined.back().find_last_not_of(' ') + 1);
            joined.back() += ' ';
        }
    }
    return joined;
}

// README: the code blocks, lines indented by four spaces after a blank line.
std::vector<Block> readmeBlocks(const std::string& text) {
    std::vector<Block> blocks;
    const auto lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!startsWith(lines[i], "    ") || (i > 0 && !lines[i - 1].empty())) continue;
        Block block;
        for (; i < lines.size() && (startsWith(lines[i], "    ") || lines[i].empty()); ++i) {
            block.push_back(lines[i].empty() ? "" : lines[i].substr(4));
        }
        while (!block.empty() && block.back().empty()) block.pop_back();
        blocks.push_back(block);
    }
    return blocks;
}

// Manual pages: the .nf ... .fi and .EX ... .EE blocks, with the roff
// escapes undone.
std::vector<Block> manualPageBlocks(const std::string& text) {
    std::vector<Block> blocks;
    bool inBlock = false;
    for (std::string line : splitLines(text)) {
        if (line == ".nf" || line == ".EX") {
            inBlock = true;
            blocks.emplace_back();
            continue;
        }
        if (line == ".fi" || line == ".EE") inBlock = false;
        if (!inBlock) continue;
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
        for (std::size_t at; (at = line.find("\\e")) != std::string::npos;) line.replace(at, 2, "\\");
        blocks.back().push_back(line);
    }
    return blocks;
}

std::vector<std::string> commandsOf(const std::vector<Block>& blocks) {
    std::vector<std::string> commands;
    for (const auto& block : blocks) {
        for (const auto& line : joinContinuations(block)) {
            for (const auto& segment : runnableSegments(line)) commands.push_back(segment);
        }
    }
    return commands;
}

// What the text says of a command, checked after it ran in dir.
struct Claim {
    std::string command;  // a command of the document containing this text
    std::function<void(const BinaryRun&, const fs::path&)> check;
};

// The groups of the first match of a pattern in the document, its lines
// joined by one blank (without their indentation); the test fails when the text no longer says it.
std::vector<std::string> said(const std::string& text, const std::string& pattern) {
    const std::string flowing = std::regex_replace(text, std::regex(" *\n *"), " ");
    std::smatch match;
    const bool found = std::regex_search(flowing, match, std::regex(pattern));
    EXPECT_TRUE(found) << "the text no longer says /" << pattern << "/";
    std::vector<std::string> groups(std::max<std::size_t>(match.size(), 10));
    for (std::size_t i = 0; i < match.size(); ++i) groups[i] = match[i].str();
    return groups;
}

// The block of the document that follows a line holding `marker`.
std::string blockAfter(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    if (at == std::string::npos) return "";
    for (const auto& block : readmeBlocks(text.substr(at))) {
        std::string joined;
        for (const auto& line : block) joined += line + "\n";
        return joined;
    }
    return "";
}

// A file shown with "…" for what is left out: the pieces between the marks
// appear in the file in order, the first at its start, the last at its end.
void expectShownAsWritten(const std::string& shown, const std::string& written) {
    const std::string ellipsis = "\u2026";
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at; (at = shown.find(ellipsis, from)) != std::string::npos;) {
        pieces.push_back(shown.substr(from, at - from));
        from = at + ellipsis.size();
        // A line of its own stands for whole lines: its line break goes with it.
        const bool wholeLine = (at == 0 || shown[at - 1] == '\n') && from < shown.size() && shown[from] == '\n';
        if (wholeLine) ++from;
    }
    pieces.push_back(shown.substr(from));
    ASSERT_TRUE(startsWith(written, pieces.front())) << pieces.front();
    std::size_t position = pieces.front().size();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::size_t found = written.find(pieces[i], position);
        ASSERT_NE(found, std::string::npos) << pieces[i];
        position = found + pieces[i].size();
    }
    // A shown text that ends in "…" stands for the file's beginning alone.
    if (!pieces.back().empty()) {
        EXPECT_EQ(position, written.size()) << "the file goes on after the text shown";
    }
}

std::pair<unsigned, unsigned> pngSize(const fs::path& file) {
    const std::string bytes = readFile(file);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
    if (bytes.size() < 24) return {0, 0};
    return {bigEndian(bytes, 16), bigEndian(bytes, 20)};
}

// The ray blocks of a text data file: per section, the points of each block.
std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> rayBlocks(
    const std::string& text) {
    std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> sections;
    std::string section;
    const auto lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (startsWith(lines[i], "pray - ")) section = "pray";
        if (startsWith(lines[i], "nray - ")) section = "nray";
        if (!startsWith(lines[i], "newray ")) continue;
        const int n = std::stoi(lines[i].substr(7));
        auto& block = sections[section].emplace_back();
        for (int k = 1; k <= n; ++k) {
            double x = 0, y = 0;
            std::sscanf(lines.at(i + k).c_str(), "%lf %lf", &x, &y);
            block.emplace_back(x, y);
        }
        i += n;
    }
    return sections;
}

// value rounded as `written` is, to its count of significant digits.
std::string roundedLike(double value, const std::string& written) {
    const std::size_t first = written.find_first_of("123456789");
    int digits = 0;
    for (std::size_t i = first; i < written.size(); ++i) digits += written[i] != '.';
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// The sample quantile at p of sorted values: rank p(n + 1), interpolated
// linearly between the closest ranks (the median of an even count is the
// mean of the middle two).
double quantile(const std::vector<double>& sorted, double p) {
    const double at = std::clamp(p * static_cast<double>(sorted.size() + 1) - 1.0, 0.0,
                                 static_cast<double>(sorted.size() - 1));
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// Runs every command of a document in a fresh directory, where `build`,
// `examples` and `man` lead to the tree's own and the programs are on PATH.
// Each claim must be about a command the document has.
void runDocument(const std::vector<std::string>& commands, const std::vector<Claim>& claims) {
    ScratchDirectory dir;
    fs::create_directory_symlink(CORVANE_BUILD_DIR, dir / "build");
    fs::create_directory_symlink(sourceDir / "examples", dir / "examples");
    fs::create_directory_symlink(sourceDir / "man", dir / "man");
    fs::create_directory(dir / ".bin");
    fs::create_symlink(CORVANE_BINARY, dir / ".bin/corvane");
    fs::create_symlink(CORVANE_PLOT, dir / ".bin/corvane-plot");
    fs::create_symlink(CORVANE_LIMIT_BINARY, dir / ".bin/corvane-limit");
    fs::create_symlink(CORVANE_DIMENSION_BINARY, dir / ".bin/corvane-dimension");
    const fs::path certify = fs::path(CORVANE_BUILD_DIR) / "src/certify/corvane-certify";
    if (CORVANE_CERTIFY_BUILT) fs::create_symlink(certify, dir / ".bin/corvane-certify");
    const std::string environment = "PATH=" + shellQuote((dir / ".bin").string()) +
                                    ":\"$PATH\" MANPAGER=cat MANWIDTH=80; export PATH MANPAGER MANWIDTH; ";

    std::vector<bool> checked(claims.size(), false);
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        if (!CORVANE_CERTIFY_BUILT && command.find("corvane-certify") != std::string::npos) continue;
        if (!CORVANE_CERTIFY_BUILT && command.find(" -prove") != std::string::npos) continue;
        if (command.find("gnuplot") != std::string::npos || command.find("corvane-plot") != std::string::npos) {
            if (!haveTool("gnuplot")) continue;
        }
        const BinaryRun run = runCommand(environment + command, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        // corvane-limit shows its progress on a run over a second, as a
        // loaded machine or a sanitizer build may make any run.
        static const std::regex progressLine("corvane-limit: searching( [0-9]+%)* done\n");
        EXPECT_EQ(std::regex_replace(run.err, progressLine, ""), "");
        for (std::size_t i = 0; i < claims.size(); ++i) {
            if (claims[i].command != command) continue;
            checked[i] = true;
            claims[i].check(run, dir.path());
        }
    }
    for (std::size_t i = 0; i < claims.size(); ++i) {
        EXPECT_TRUE(checked[i]) << "no example runs `" << claims[i].command << "`";
    }
}

TEST(ManualExamples, FindsTheCommandsOfEachKindOfBlock) {
    EXPECT_EQ(commandsOf(manualPageBlocks(".EX\ncorvane \\-qmax 5\n.EE\n")),
              (std::vector<std::string>{"corvane -qmax 5"}));
    const std::string readme =
        "Text\n\n    ./build/corvane -ps a.ps \\\n        -text a.txt\n    Get[\"a.m\"];\n\n"
        "    .ci/install-packages program && cmake -S . -B build && ./build/corvane -text b.txt\n"
        "\nmore\n\n    corvane: warning: shown, not run\n";
    EXPECT_EQ(commandsOf(readmeBlocks(readme)),
              (std::vector<std::string>{"./build/corvane -ps a.ps -text a.txt",
                                        "./build/corvane -text b.txt"}));
    const std::string page = ".nf\ncorvane \\-qmax 3 \\e\n   \\-text c.txt\n.fi\n";
    EXPECT_EQ(commandsOf(manualPageBlocks(page)),
              (std::vector<std::string>{"corvane -qmax 3 -text c.txt"}));
}

TEST(ManualExamples, ShownFilesMatchWithEllipses) {
    expectShownAsWritten("a\nb\n\u2026\nz\n", "a\nb\nc\nd\nz\n");
    EXPECT_FATAL_FAILURE(expectShownAsWritten("a\nb\n\u2026\nz\n", "a\nc\nz\n"), "b\n");
    EXPECT_NONFATAL_FAILURE(expectShownAsWritten("a\n\u2026\nz\n", "a\nz\nextra\n"), "goes on");
    expectShownAsWritten("a\nb\n\u2026\n", "a\nb\nc\n");
    EXPECT_FATAL_FAILURE(expectShownAsWritten("a\nx\n\u2026\n", "a\nb\nc\n"), "a\nx\n");
}

// The documents whose examples are run: the front page and every page of the
// manual, each in a directory of its own.
std::vector<fs::path> documents() {
    std::vector<fs::path> found = {"README.md"};
    for (const char* folder : {"docs", "docs/design"}) {
        for (const auto& entry : fs::directory_iterator(sourceDir / folder)) {
            if (entry.path().extension() == ".md") {
                found.push_back(fs::relative(entry.path(), sourceDir));
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string documentText(const std::string& name) { return readFile(sourceDir / name); }

// The second block of example text after marker: the output shown under the
// command that the first block holds.
std::string outputShownAfter(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    if (at == std::string::npos) return "";
    const auto blocks = readmeBlocks(text.substr(at));
    if (blocks.size() < 2) return "";
    std::string joined;
    for (const auto& line : blocks[1]) joined += line + "\n";
    return joined;
}

std::pair<unsigned, unsigned> saidSize(const std::vector<std::string>& groups) {
    return {static_cast<unsigned>(std::stoi(groups[1])), static_cast<unsigned>(std::stoi(groups[2]))};
}

// What each document says of its commands, in words a machine can check.
std::map<std::string, std::vector<Claim>> documentClaims() {
    std::map<std::string, std::vector<Claim>> claims;
    const std::string readme = documentText("README.md");
    claims["README.md"] = {
        {"./build/corvane-plot --labels 4 corvane.txt figure.png",
         [readme](const BinaryRun&, const fs::path& dir) {
             const auto size = said(readme, "The figure is ([0-9]+) × ([0-9]+) pixels");
             EXPECT_EQ(pngSize(dir / "figure.png"), saidSize(size));
         }},
        {"./build/corvane-plot --labels 7 zoom.txt zoom.png",
         [](const BinaryRun&, const fs::path& dir) { pngSize(dir / "zoom.png"); }},
        {"./build/src/limit/corvane-limit -cusp 1/2 -svg half.svg -ps half.ps",
         [](const BinaryRun&, const fs::path& dir) {
             EXPECT_NE(readFile(dir / "half.svg").find("<svg"), std::string::npos);
             EXPECT_EQ(readFile(dir / "half.ps").rfind("%!", 0), 0u);
         }},
        {"./build/src/dimension/corvane-dimension -cusp 0/1",
         [readme](const BinaryRun& run, const fs::path&) {
             EXPECT_EQ(run.out, outputShownAfter(readme, "**The dimension of a limit set**"));
         }},
    };
    if (CORVANE_CERTIFY_BUILT) {
        claims["README.md"].push_back(
            {"./build/src/certify/corvane-certify -cusp 3/7 -digits 100",
             [readme](const BinaryRun& run, const fs::path&) {
                 EXPECT_EQ(run.out, outputShownAfter(readme, "**A proven cusp to quote**"));
             }});
    }

    const std::string corvane = documentText("docs/corvane.md");
    const std::string formats = documentText("docs/file-formats.md");
    claims["docs/corvane.md"] = {
        {"./build/corvane -ps default-run.ps -text default-run.txt",
         [corvane](const BinaryRun&, const fs::path& dir) {
             const auto counts = said(corvane, "computes the ([0-9]+) cusps of order 80 [^.]* and the ([0-9]+) rays of the ([0-9]+) cusps");
             const std::string text = readFile(dir / "default-run.txt");
             EXPECT_NE(text.find("\n" + counts[1] + " points in total\n"), std::string::npos);
             auto rays = rayBlocks(text);
             EXPECT_EQ(std::to_string(rays["pray"].size() + rays["nray"].size()), counts[2]);
             EXPECT_EQ(std::to_string(rays["pray"].size()), counts[3]);
             // The spacing of consecutive ray points, as the switches' summary gives it.
             std::vector<double> gaps;
             for (const auto& section : rays) {
                 for (const auto& block : section.second) {
                     for (std::size_t k = 1; k < block.size(); ++k) {
                         gaps.push_back(std::hypot(block[k].first - block[k - 1].first,
                                                   block[k].second - block[k - 1].second));
                     }
                 }
             }
             ASSERT_FALSE(gaps.empty());
             std::sort(gaps.begin(), gaps.end());
             const auto spacing = said(corvane, "the median distance between consecutive ray points is ([0-9.]+) \\(10th percentile ([0-9.]+), 90th ([0-9.]+), largest ([0-9.]+)\\)");
             EXPECT_EQ(roundedLike(quantile(gaps, 0.5), spacing[1]), spacing[1]);
             EXPECT_EQ(roundedLike(quantile(gaps, 0.1), spacing[2]), spacing[2]);
             EXPECT_EQ(roundedLike(quantile(gaps, 0.9), spacing[3]), spacing[3]);
             EXPECT_EQ(roundedLike(gaps.back(), spacing[4]), spacing[4]);
         }},
        {"./build/corvane -qmax 400 -rayqmax 30 -zoom default-run.txt:1/3,1/2 -text zoom.txt",
         [formats](const BinaryRun& run, const fs::path& dir) {
             const auto claim = said(formats, "writes `([0-9]+) rays in total` over ([0-9]+) blocks \\(the console's `consisting of ([0-9]+) rays`");
             const std::string text = readFile(dir / "zoom.txt");
             EXPECT_NE(text.find("\n" + claim[1] + " rays in total\n"), std::string::npos);
             auto rays = rayBlocks(text);
             EXPECT_EQ(std::to_string(rays["pray"].size()), claim[2]);
             EXPECT_EQ(std::to_string(rays["nray"].size()), claim[2]);
             EXPECT_NE(run.out.find("consisting of " + claim[3] + " rays\n"), std::string::npos);
         }},
    };

    const std::string plot = documentText("docs/corvane-plot.md");
    claims["docs/corvane-plot.md"] = {
        {"./build/corvane-plot --labels 4 default-run.txt default-run-axes.png",
         [plot](const BinaryRun&, const fs::path& dir) {
             const auto size = said(plot, "The first figure is ([0-9]+) × ([0-9]+) pixels");
             EXPECT_EQ(pngSize(dir / "default-run-axes.png"), saidSize(size));
         }},
    };

    const std::string small =
        "corvane -qmax 3 -rayqmax 2 -initstep 0.5 -text small.txt -mathematica small.m "
        "-ps small.ps -tda small.tda -ica small.ica -icasteps 4";
    claims["docs/file-formats.md"] = {
        {small,
         [formats](const BinaryRun& run, const fs::path& dir) {
             const std::map<std::string, std::string> shown = {
                 {"small.txt", blockAfter(formats, "### Text data file")},
                 {"small.m", blockAfter(formats, "### Mathematica file")},
                 {"small.ps", blockAfter(formats, "### PostScript picture")},
                 {"small.tda", blockAfter(formats, "### Trace derivative analysis (`-tda`)")},
                 {"small.ica", blockAfter(formats, "### Image circle analysis (`-ica`)")},
             };
             for (const auto& [file, text] : shown) {
                 SCOPED_TRACE(file);
                 expectShownAsWritten(text, readFile(dir / file));
             }
             const auto console = said(formats, "the console shows `(Results: [^`]*)`");
             EXPECT_NE(run.out.find(console[1] + "\n"), std::string::npos) << run.out;
         }},
    };

    const std::string analyses = documentText("docs/analyses.md");
    claims["docs/analyses.md"] = {
        {"./build/corvane -icaeps 0.1 -icanosave -notpray -notnray",
         [analyses](const BinaryRun& run, const fs::path&) {
             const auto row = said(analyses, "\\| 0\\.1 \\| ([0-9.e-]+) \\| ([0-9.e-]+) \\|");
             EXPECT_NE(run.out.find("Results: Min = " + row[1] + ", Max = " + row[2] + "\n"),
                       std::string::npos)
                 << run.out;
         }},
    };

    const std::string pictures = documentText("docs/pictures.md");
    claims["docs/pictures.md"] = {
        {"gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -sDEVICE=eps2write -sOutputFile=corvane.eps corvane.ps",
         [pictures](const BinaryRun&, const fs::path& dir) {
             const auto box = said(pictures, "`(%%BoundingBox: [0-9 ]+)` for a default run");
             EXPECT_NE(readFile(dir / "corvane.eps").find("\n" + box[1] + "\n"), std::string::npos);
         }},
        {"gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -sDEVICE=pdfwrite "
         "-dDEVICEWIDTHPOINTS=504 -dDEVICEHEIGHTPOINTS=356 -dFIXEDMEDIA "
         "-sOutputFile=corvane-viewport.pdf -c \"-14.4 -14.4 translate\" -f corvane.ps",
         [pictures](const BinaryRun&, const fs::path& dir) {
             const auto sizes = said(pictures, "The first gives a PNG of ([0-9]+) × ([0-9]+) pixels, the second a PDF of ([0-9]+) × ([0-9]+) points");
             EXPECT_EQ(pngSize(dir / "corvane.png"), saidSize(sizes));
             EXPECT_NE(readFile(dir / "corvane-viewport.pdf")
                           .find("/MediaBox [0 0 " + sizes[3] + " " + sizes[4] + "]"),
                       std::string::npos);
         }},
    };

    const std::string limit = documentText("docs/corvane-limit.md");
    claims["docs/corvane-limit.md"] = {
        {"./build/src/limit/corvane-limit -cusp 3/7 -ps c.ps -svg c.svg",
         [limit](const BinaryRun&, const fs::path& dir) {
             const auto sizes = said(limit, "writes ([0-9.]+) MB of PostScript and ([0-9.]+) MB of SVG");
             const auto megabytes = [&](const char* name) {
                 char text[16];
                 std::snprintf(text, sizeof text, "%.1f",
                               static_cast<double>(fs::file_size(dir / name)) / 1e6);
                 return std::string(text);
             };
             EXPECT_EQ(megabytes("c.ps"), sizes[1]);
             EXPECT_EQ(megabytes("c.svg"), sizes[2]);
         }},
        {"./build/src/limit/corvane-limit -mu 1,1.9 -text a.txt",
         [limit](const BinaryRun&, const fs::path& dir) {
             expectShownAsWritten(outputShownAfter(limit, "The text file (`-text`):"),
                                  readFile(dir / "a.txt"));
         }},
    };

    if (CORVANE_CERTIFY_BUILT) {
        const std::string dimension = documentText("docs/corvane-dimension.md");
        claims["docs/corvane-dimension.md"] = {
            {"corvane-dimension -prove -cusp 0/1 -digits 4",
             [dimension](const BinaryRun& run, const fs::path&) {
                 EXPECT_EQ(run.out, outputShownAfter(dimension, "the power k + 1:"));
             }},
        };
    }

    if (CORVANE_CERTIFY_BUILT) {
        const std::string certify = documentText("docs/corvane-certify.md");
        claims["docs/corvane-certify.md"] = {
            {"./build/src/certify/corvane-certify -report proof.txt corvane.txt",
             [certify](const BinaryRun& run, const fs::path& dir) {
                 EXPECT_EQ(run.out, blockAfter(certify, "Standard output carries only the summary"));
                 // One report line per cusp and ray point, every one identified.
                 const auto lines = splitLines(readFile(dir / "proof.txt"));
                 EXPECT_FALSE(lines.empty());
                 for (const auto& line : lines) {
                     EXPECT_NE(line.find(" identified"), std::string::npos) << line;
                 }
             }},
            {"./build/src/certify/corvane-certify -cusp 3/7 -digits 100",
             [](const BinaryRun& run, const fs::path&) {
                 // p q re im radius, both parts to the place of the 100th digit of the
                 // larger (1.6...), and a radius below half a unit there.
                 const std::regex line("3 7 0\\.([0-9]{99}) 1\\.([0-9]{99}) ([0-9.]+e-[0-9]+)\n");
                 std::smatch parts;
                 ASSERT_TRUE(std::regex_match(run.out, parts, line)) << run.out;
                 EXPECT_LT(std::stod(parts[3].str()), 0.5e-99);
             }},
        };
    }
    return claims;
}

TEST(ManualExamples, EveryDocumentsCommandsDoWhatItSays) {
    const auto docs = documents();
    EXPECT_GE(docs.size(), 10u);
    auto claims = documentClaims();
    for (const auto& doc : docs) {
        SCOPED_TRACE(doc.string());
        const std::vector<Claim> own = claims[doc.string()];
        claims.erase(doc.string());
        runDocument(commandsOf(readmeBlocks(documentText(doc.string()))), own);
    }
    for (const auto& [doc, unused] : claims) ADD_FAILURE() << "no document " << doc;
}

// The pages that hold examples hold the ones the reader needs first.
TEST(ManualExamples, ThePagesRunTheirOwnExamples) {
    const std::map<std::string, std::string> first = {
        {"docs/corvane.md", "./build/corvane -ps default-run.ps -text default-run.txt"},
        {"docs/file-formats.md", "corvane -qmax 3 -rayqmax 2 -initstep 0.5 -text small.txt"},
        {"docs/pictures.md", "./build/corvane -ps corvane.ps"},
        {"docs/corvane-plot.md", "./build/corvane -text default-run.txt"},
        {"docs/corvane-limit.md", "./build/src/limit/corvane-limit -mu 1,1.9"},
        {"README.md", "./build/corvane -ps corvane.ps -text corvane.txt"},
    };
    for (const auto& [doc, command] : first) {
        const auto commands = commandsOf(readmeBlocks(documentText(doc)));
        ASSERT_FALSE(commands.empty()) << doc;
        EXPECT_EQ(commands.front().rfind(command, 0), 0u) << doc << ": " << commands.front();
    }
}

TEST(ManualExamples, ManualPageCommandsDoWhatThePagesSay) {
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(sourceDir / "man")) {
        if (entry.path().extension() == ".1") pages.push_back(entry.path().filename().string());
    }
    std::sort(pages.begin(), pages.end());
    EXPECT_GE(pages.size(), 3u);
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        if (page == "corvane-certify.1" && !CORVANE_CERTIFY_BUILT) continue;
        const std::string text = readFile(sourceDir / "man" / page);
        std::vector<Claim> claims;
        if (page == "corvane.1") {
            claims.push_back({"gs -dSAFER -dBATCH -dNOPAUSE -dQUIET -sDEVICE=png16m -r100 "
                              "-dDEVICEWIDTHPOINTS=504 -dDEVICEHEIGHTPOINTS=356 -dFIXEDMEDIA "
                              "-sOutputFile=corvane.png -c \"-14.4 -14.4 translate\" -f corvane.ps",
                              [&](const BinaryRun&, const fs::path& dir) {
                                  const auto size = said(text, "as a PNG of ([0-9]+) \\\\\\(mu ([0-9]+) pixels");
                                  EXPECT_EQ(pngSize(dir / "corvane.png"),
                                            std::make_pair(static_cast<unsigned>(std::stoi(size[1])),
                                                           static_cast<unsigned>(std::stoi(size[2]))));
                              }});
        }
        if (page == "corvane-plot.1") {
            claims.push_back({"corvane-plot --labels 4 corvane.txt corvane.png",
                              [&](const BinaryRun&, const fs::path& dir) {
                                  const auto size = said(text, "Default: ([0-9]+),([0-9]+)\\.");
                                  EXPECT_EQ(pngSize(dir / "corvane.png"),
                                            std::make_pair(static_cast<unsigned>(std::stoi(size[1])),
                                                           static_cast<unsigned>(std::stoi(size[2]))));
                              }});
        }
        const auto commands = commandsOf(manualPageBlocks(text));
        EXPECT_FALSE(commands.empty());
        runDocument(commands, claims);
    }
}

}  // namespace
