#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>

#include "run_binary.hpp"
#include "test_support.hpp"

// The scripts in examples/ run from scratch with the built program.

namespace fs = std::filesystem;

namespace {

const fs::path examples = fs::path(CORVANE_SOURCE_DIR) / "examples";

void expectPng(const fs::path& file, std::uint32_t width, std::uint32_t height) {
    const std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 1000u) << file;
    SCOPED_TRACE(file.string());
    expectPngSize(bytes, width, height);
}

// The boundary of a zoom from a/b to c/d in order n holds the start and every
// reduced p/q with a/b < p/q <= c/d and q <= n: counted here by brute force.
int zoomRecordCount(int a, int b, int c, int d, int n) {
    int count = 1;
    for (int q = 1; q <= n; ++q) {
        for (int p = 0; p <= q; ++p) {
            if (std::gcd(p, q) == 1 && p * b > a * q && p * d <= c * q) ++count;
        }
    }
    return count;
}

TEST(ExampleScripts, MakePicturesDrawsBothReadmePictures) {
    if (!haveTool("gs") || !haveTool("gnuplot")) GTEST_SKIP() << "Ghostscript or gnuplot missing";
    ScratchDirectory dir;
    const BinaryRun run = runCommand(shellQuote((examples / "make-pictures.sh").string()) + " " +
                                         shellQuote(CORVANE_BINARY) + " pictures",
                                     dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const fs::path here = fs::canonical(dir.path()) / "pictures";
    EXPECT_EQ(run.out, (here / "default-run.png").string() + "\n" +
                           (here / "zoom-third-to-half.png").string() + "\n");
    // 504 x 356 points at 100 dots per inch.
    expectPng(here / "default-run.png", 700, 494);
    expectPng(here / "zoom-third-to-half.png", 1000, 720);
}

TEST(ExampleScripts, ZoomWalkthroughZoomsTwiceAndShowsTheRefusals) {
    ScratchDirectory dir;
    const BinaryRun run = runCommand(shellQuote((examples / "zoom-walkthrough.sh").string()) +
                                         " " + shellQuote(CORVANE_BINARY) + " walk",
                                     dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(splitLines(readFile(dir / "walk/step1.txt")).at(3), "1966 points in total");
    EXPECT_EQ(splitLines(readFile(dir / "walk/step2.txt")).at(3),
              std::to_string(zoomRecordCount(1, 3, 1, 2, 400)) + " points in total");
    EXPECT_EQ(splitLines(readFile(dir / "walk/step3.txt")).at(3),
              std::to_string(zoomRecordCount(2, 5, 3, 7, 2000)) + " points in total");
    // The second zoom starts at the cusp of 2/5 exactly as the first one stored it.
    std::string twoFifths;
    for (const auto& line : splitLines(readFile(dir / "walk/step2.txt"))) {
        const bool record = line.rfind("newray ", 0) != 0 && line.size() > 4 &&
                            line.compare(line.size() - 4, 4, " 2 5") == 0;
        if (record && twoFifths.empty()) twoFifths = line;
    }
    EXPECT_NE(twoFifths, "");
    EXPECT_EQ(splitLines(readFile(dir / "walk/step3.txt")).at(4), twoFifths);
    EXPECT_NE(run.out.find("Could not find those fractions in that datafile.\nexit status 255\n"),
              std::string::npos);
    if (haveTool("gnuplot")) expectPng(dir / "walk/step3.png", 1200, 850);
}

}  // namespace
