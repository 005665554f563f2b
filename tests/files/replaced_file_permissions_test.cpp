#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "output_test_support.hpp"
#include "run_binary.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// A result file that replaces an earlier one keeps that file's permissions:
// a user who made a data file read-only for the group, or executable, finds
// it so after the next run.
const fs::perms modes[] = {
    fs::perms::owner_read | fs::perms::owner_write,
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
        fs::perms::others_exec,
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write |
        fs::perms::others_write,
};

void makeEarlierFile(const fs::path& path, fs::perms mode) {
    std::ofstream(path) << "earlier contents\n";
    fs::permissions(path, mode, fs::perm_options::replace);
}

TEST(ReplacedFile, KeepsItsPermissions) {
    const SliceComputation computation = smallComputation();
    for (const ResultWriter& writer : resultWriters()) {
        for (const fs::perms mode : modes) {
            ScratchDirectory scratch;
            const fs::path target = scratch / "out";
            makeEarlierFile(target, mode);
            const WriteStatus status = writer.write(computation, target.string());
            ASSERT_TRUE(status.ok) << writer.name << ": " << status.error;
            EXPECT_NE(readFile(target), "earlier contents\n") << writer.name;
            EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, mode)
                << writer.name << " mode " << static_cast<int>(mode);
        }
    }
}

TEST(ReplacedFile, KeepsItsPermissionsThroughTheProgram) {
    ScratchDirectory scratch;
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    makeEarlierFile(scratch / "out.txt", mode);
    const BinaryRun run =
        runBinary({"-qmax", "3", "-notpray", "-notnray", "-text", "out.txt"}, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(scratch / "out.txt").rfind("Viewport (left bottom right top)\n", 0), 0u);
    EXPECT_EQ(fs::status(scratch / "out.txt").permissions() & fs::perms::mask, mode);
}

}  // namespace
