/*
 * Runs the real install step and then tests what it leaves behind, not the build tree. The fixture
 * installs anew for every test, and the commands then run in a second directory, which takes the
 * files they write. The first three tests use the program, its companion and the plot command on a
 * small example; the last two walk the man directory of the source tree, so a new page is covered
 * without a change here. What depends on the build or the machine is guarded: the companion by
 * CORVANE_CERTIFY_BUILT, the drawing by a search for gnuplot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_binary.hpp"
#include "test_support.hpp"
#include "version_text.hpp"

// `cmake --install` into a fresh prefix, then the installed program and its
// manual page used from there, as a user who installed it would.

namespace fs = std::filesystem;

namespace {

const fs::path sourceDir = CORVANE_SOURCE_DIR;

// A fatal failure in SetUp keeps GoogleTest from running the test's body, so no test goes on with
// a half-installed tree. The price of a fresh tree is one install for each test.
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        const BinaryRun install =
            runCommand(shellQuote(CORVANE_CMAKE_COMMAND) + " --install " +
                           shellQuote(CORVANE_BUILD_DIR) + " --prefix " +
                           shellQuote(prefix.path().string()),
                       work);
        ASSERT_EQ(install.status, 0) << install.out << install.err;
    }

    ScratchDirectory prefix;
    // Kept apart from prefix so that output files never mix with the installed ones.
    ScratchDirectory work;
};

TEST_F(InstalledTree, ProgramRunsFromTheBinDirectory) {
    const fs::path program = prefix / "bin/corvane";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);

    const BinaryRun version = runCommand(shellQuote(program.string()) + " --version", work);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, expectedVersionText("corvane", CORVANE_PROJECT_VERSION));

    const BinaryRun run = runCommand(
        shellQuote(program.string()) + " -qmax 5 -notpray -notnray -text small.txt", work);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto lines = splitLines(readFile(work / "small.txt"));
    // Must stop the test here, since lines[3] is read next.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "10 points in total");
}

// The certifying companion is installed beside the program when Arb was
// found, with its page; otherwise neither is.
TEST_F(InstalledTree, CompanionIsInstalledBesideTheProgramWhenBuilt) {
    const fs::path companion = prefix / "bin/corvane-certify";
    const fs::path page = prefix / "share/man/man1/corvane-certify.1";
    // Without the companion the test still checks something: neither the program nor its page may
    // be there, as a page alone would describe a command the user does not have.
    if (!CORVANE_CERTIFY_BUILT) {
        EXPECT_FALSE(fs::exists(companion));
        EXPECT_FALSE(fs::exists(page));
        return;
    }
    ASSERT_TRUE(fs::is_regular_file(companion));
    EXPECT_TRUE(fs::is_regular_file(page));
    EXPECT_NE(fs::status(companion).permissions() & fs::perms::owner_exec, fs::perms::none);

    // The companion reads the file the program has just written. With && a failure of either one
    // shows in the status.
    const BinaryRun run = runCommand(shellQuote((prefix / "bin/corvane").string()) +
                                         " -qmax 5 -text small.txt && " +
                                         shellQuote(companion.string()) + " small.txt",
                                     work);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("cusps: 10 of 10 proved within 1e-12"), std::string::npos) << run.out;
}

// corvane-plot finds plot.gp and its reader in the installed share/corvane,
// also when called through a link from elsewhere.
TEST_F(InstalledTree, PlotCommandDrawsWithTheInstalledScript) {
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/corvane/plot.gp"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/corvane/text-data.awk"));
    // The skip comes after the checks of the two data files, so these are made on machines without
    // gnuplot too.
    if (!haveTool("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
    // The link lies outside the prefix, so share/corvane can't be found relative to the path the
    // command was called by; the link has to be followed first.
    fs::create_symlink(prefix / "bin/corvane-plot", work / "linked-plot");
    const BinaryRun run = runCommand(
        shellQuote((prefix / "bin/corvane").string()) + " -qmax 5 -text small.txt >/dev/null && " +
            shellQuote((prefix / "bin/corvane-plot").string()) + " --size 400,300 small.txt && " +
            "./linked-plot small.txt linked.png",
        work);
    EXPECT_EQ(run.status, 0) << run.err;
    // Warnings count as failures here even when the status is 0.
    EXPECT_EQ(run.err, "");
    // The first call names no output and gets small.png, after its input, in the size asked for.
    // The second names its output but no size and so shows the default, 1200 by 850.
    expectPngSize(readFile(work / "small.png"), 400, 300);
    expectPngSize(readFile(work / "linked.png"), 1200, 850);
}

// Every program with a manual page is installed with it and starts from the
// installed tree (a library from a prefix of its own still found there).
TEST_F(InstalledTree, EveryProgramWithAPageIsInstalledAndStarts) {
    int programs = 0;
    for (const auto& entry : fs::directory_iterator(sourceDir / "man")) {
        if (entry.path().extension() != ".1") continue;
        const std::string name = entry.path().stem().string();
        if (!CORVANE_CERTIFY_BUILT && name == "corvane-certify") continue;
        ++programs;
        const fs::path program = prefix / "bin" / name;
        ASSERT_TRUE(fs::is_regular_file(program)) << program;
        const BinaryRun version = runCommand(shellQuote(program.string()) + " --version", work);
        EXPECT_EQ(version.status, 0) << name << ": " << version.err;
        // rfind from position 0 tests for a prefix. The space after the name matters: without it,
        // corvane would also accept the output of corvane-plot.
        EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << name << ": " << version.out;
    }
    // Guards against a loop that found nothing to test. The companion is not counted when it isn't
    // built, so four other pages must exist.
    EXPECT_GE(programs, 4);
}

TEST_F(InstalledTree, EveryManualPageIsInstalledAndReadableWithMan) {
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(sourceDir / "man")) {
        if (entry.path().extension() != ".1") continue;
        if (!CORVANE_CERTIFY_BUILT && entry.path().filename() == "corvane-certify.1") continue;
        ++pages;
        const fs::path installed = prefix / ("share/man/man1/" + entry.path().filename().string());
        ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(readFile(installed), readFile(entry.path()));
    }
    EXPECT_GE(pages, 1);

    const fs::path page = prefix / "share/man/man1/corvane.1";
    // cat keeps man from waiting in a pager, and the fixed width keeps the line breaks and the
    // indent of seven spaces that the search for the NAME line relies on. With -l man reads this
    // very file and not a page of the same name installed on the system.
    const BinaryRun man = runCommand(
        "MANPAGER=cat MANWIDTH=80 man -l " + shellQuote(page.string()), work);
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_NE(man.out.find("NAME\n       corvane - the boundary of the Maskit slice"),
              std::string::npos)
        << man.out;
    EXPECT_NE(man.out.find("-qmax n"), std::string::npos);
    EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos);
}

}  // namespace
