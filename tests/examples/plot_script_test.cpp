#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// examples/plot.gp draws a text data file with gnuplot; its reader
// examples/text-data.awk turns the file into plain columns.

namespace fs = std::filesystem;

namespace {

const fs::path examples = fs::path(CORVANE_SOURCE_DIR) / "examples";

// gnuplot itself warns on every drawing when the locale's character set is not
// UTF-8 (LANG unset, as on a fresh machine), whatever the script; the script's
// own warnings are what these tests look for, so gnuplot runs in C.UTF-8.
const std::string gnuplotInUtf8 = "LC_ALL=C.UTF-8 gnuplot ";

// A small run: cusps of order 5, rays of denominators up to 3.
class PlotScript : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(runBinary({"-qmax", "5", "-rayqmax", "3", "-text", "small.txt"}, dir).status, 0);
    }
    BinaryRun reader(const std::string& what, const std::string& extra = "") {
        return runCommand("awk -f " + shellQuote((examples / "text-data.awk").string()) +
                              " -v what=" + what + " " + extra + " small.txt",
                          dir);
    }
    ScratchDirectory dir;
};

TEST_F(PlotScript, ReaderGivesTheViewportLine) {
    const auto text = splitLines(readFile(dir / "small.txt"));
    std::string expected = text.at(1);
    for (char& c : expected) {
        if (c == ',') c = ' ';
    }
    EXPECT_EQ(reader("viewport").out, expected + "\n");
}

TEST_F(PlotScript, ReaderGivesEveryCuspInWalkOrder) {
    const auto cusps = splitLines(reader("boundary").out);
    ASSERT_EQ(cusps.size(), 10u);
    EXPECT_EQ(cusps.front(), "0 2");
    EXPECT_EQ(cusps[5], "1 1.73205080756888");
}

// Rays: negative first, then positive; each begins at its cusp and carries
// the picture's colour, (p/q, 1, 0) for negative and (1, 0, p/q) for positive.
TEST_F(PlotScript, ReaderGivesRaysFromTheirCuspsInTheirColours) {
    std::vector<std::vector<std::string>> blocks(1);
    for (const auto& line : splitLines(reader("rays").out)) {
        if (line.empty()) {
            blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    if (blocks.back().empty()) blocks.pop_back();
    ASSERT_EQ(blocks.size(), 6u);
    const std::string cuspOfOneHalf = "1 1.73205080756888 ";
    const std::uint32_t negativeHalf = 0x80FF00, positiveHalf = 0xFF0080;
    EXPECT_EQ(blocks[1].front(), cuspOfOneHalf + std::to_string(negativeHalf));
    EXPECT_EQ(blocks[4].front(), cuspOfOneHalf + std::to_string(positiveHalf));
    // A negative ray ends at trace 0, which for 1/2 is 1 + i.
    EXPECT_EQ(blocks[1].back(), "1 1 " + std::to_string(negativeHalf));
    const std::uint32_t negativeThird = 0x55FF00, positiveTwoThirds = 0xFF00AA;
    EXPECT_EQ(blocks[0].front().substr(blocks[0].front().rfind(' ') + 1),
              std::to_string(negativeThird));
    EXPECT_EQ(blocks[5].front().substr(blocks[5].front().rfind(' ') + 1),
              std::to_string(positiveTwoThirds));
    // Block sizes: the negative blocks gain the cusp, the positive ones hold it.
    const auto text = readFile(dir / "small.txt");
    EXPECT_NE(text.find("newray 17 1 3\n"), std::string::npos);
    EXPECT_EQ(blocks[3].size(), 17u);
}

TEST_F(PlotScript, ReaderLabelsOnlySmallDenominators) {
    EXPECT_EQ(reader("labels", "-v labelq=2").out,
              "0 2 \"0/1\"\n1 1.73205080756888 \"1/2\"\n");
}

TEST_F(PlotScript, ReaderCountsRaysAndLabels) {
    EXPECT_EQ(reader("counts", "-v labelq=2").out, "6 2\n");
    EXPECT_EQ(reader("counts").out, "6 0\n");
}

TEST_F(PlotScript, PlotWritesEachFormatWithoutWarnings) {
    if (!haveTool("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
    const struct {
        std::string output;
        std::string extra;
    } cases[] = {
        {"small.png", ""},
        {"labelled.png", "labelq=3; plottitle='order 5';"},
        {"small.pdf", ""},
        {"small.svg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const BinaryRun run = runCommand(
            gnuplotInUtf8 + "-e " +
                shellQuote("datafile='small.txt'; output='" + c.output +
                           "'; width=640; height=400; " + c.extra) +
                " " + shellQuote((examples / "plot.gp").string()),
            dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const std::string bytes = readFile(dir / c.output);
        ASSERT_GT(bytes.size(), 1000u);
        const std::string kind = c.output.substr(c.output.size() - 3);
        if (kind == "png") {
            expectPngSize(bytes, 640, 400);
            EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        } else if (kind == "pdf") {
            EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
        } else {
            EXPECT_NE(bytes.find("<svg"), std::string::npos);
            EXPECT_NE(bytes.find("width=\"640\""), std::string::npos);
        }
    }
}

// gnuplot warns about a source with no points, so a file without rays or
// without cusps to label must not give it one.
TEST_F(PlotScript, PlotDrawsFilesWithoutRaysOrLabelsWithoutWarnings) {
    if (!haveTool("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
    ASSERT_EQ(runBinary({"-qmax", "5", "-notpray", "-notnray", "-text", "bare.txt"}, dir).status,
              0);
    ASSERT_EQ(runBinary({"-qmax", "9", "-zoom", "small.txt:1/3,1/2", "-text", "zoom.txt"}, dir)
                  .status,
              0);
    const struct {
        std::string file;
        std::string labelq;
    } cases[] = {{"bare.txt", "0"}, {"bare.txt", "3"}, {"zoom.txt", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " labelq=" + c.labelq);
        const BinaryRun run = runCommand(
            gnuplotInUtf8 + "-e " +
                shellQuote("datafile='" + c.file + "'; output='out.png'; labelq=" + c.labelq) +
                " " + shellQuote((examples / "plot.gp").string()),
            dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_GT(readFile(dir / "out.png").size(), 1000u);
        fs::remove(dir / "out.png");
    }
}

TEST_F(PlotScript, PlotRefusesAnUnknownFormat) {
    if (!haveTool("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
    const BinaryRun run = runCommand(
        "gnuplot -e \"datafile='small.txt'; output='small.gif'\" " +
            shellQuote((examples / "plot.gp").string()),
        dir);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("output must end in .png, .pdf or .svg"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "small.gif"));
}

}  // namespace
