#include <gtest/gtest.h>

#include <string>

#include "run_binary.hpp"
#include "run_in_process.hpp"
#include "version_text.hpp"

namespace {

const std::string expectedVersionLine = expectedVersionText("corvane", CORVANE_PROJECT_VERSION);

TEST(Version, ProjectVersionIsThreeNumbers) {
    // Three groups of digits separated by single points.
    const std::string version = CORVANE_PROJECT_VERSION;
    int groups = 1;
    bool digitBefore = false;
    for (const char c : version) {
        if (c == '.') {
            EXPECT_TRUE(digitBefore) << version;
            ++groups;
            digitBefore = false;
        } else {
            EXPECT_TRUE(c >= '0' && c <= '9') << version;
            digitBefore = true;
        }
    }
    EXPECT_TRUE(digitBefore) << version;
    EXPECT_EQ(groups, 3) << version;
}

// The version is answered before any switch is read: files named next to it
// are not written and nothing is computed.
TEST(Version, BinaryPrintsVersionAndExitsZero) {
    const struct {
        std::vector<std::string> args;
    } cases[] = {
        {{"--version"}},
        {{"-qmax", "5", "--version", "-text", "t.txt"}},
        {{"-text", "t.txt", "-ps", "p.ps", "--version"}},
        {{"--version", "-h"}},
    };
    for (const auto& c : cases) {
        ScratchDirectory dir;
        const BinaryRun run = runBinary(c.args, dir);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, expectedVersionLine);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(dir.empty());
    }
}

// Only the exact argument asks: "-version" and "--VERSION" are unknown
// switches like any other, ignored by an ordinary run.
TEST(Version, OtherSpellingsAreIgnoredSwitches) {
    for (const std::string spelling : {"-version", "--VERSION", "--version=1"}) {
        const InProcessRun run = runInProcess({"-qmax", "3", "-notpray", "-notnray", spelling});
        EXPECT_EQ(run.status, 0) << spelling;
        EXPECT_EQ(run.out.rfind("Computing boundary using the order 3 farey sequence\n", 0), 0u)
            << spelling;
    }
}

TEST(Version, InProcessRunPrintsTheSameLine) {
    const InProcessRun run = runInProcess({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expectedVersionLine);
    EXPECT_TRUE(run.context->computation.points.empty());
}

}  // namespace
