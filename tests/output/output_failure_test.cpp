/*
 * Runs each writer from resultWriters() against two targets that must fail and one that must
 * succeed, and holds the returned WriteStatus to one contract: a false ok comes with an error
 * text, a true ok with an empty one. The directory contents are checked too, so a stray file fails
 * a test even when the status is right.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output_test_support.hpp"

using namespace corvane;

namespace {

TEST(ResultWriters, DirectoryThatDoesNotExistIsReported) {
    const SliceComputation computation = smallComputation();
    ScratchDirectory scratch;
    const std::string name = scratch.file("missing/out");
    for (const ResultWriter& writer : resultWriters()) {
        const WriteStatus status = writer.write(computation, name);
        EXPECT_FALSE(status.ok) << writer.name;
        EXPECT_FALSE(status.error.empty()) << writer.name;
    }
    // Checked once after the loop: no writer may have created the missing directory or left a file
    // next to it.
    EXPECT_TRUE(scratch.empty());
}

// The device takes every byte at open and refuses them when they are flushed,
// so the failure shows only when the file is completed.
TEST(ResultWriters, FailureWhileCompletingIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    const SliceComputation computation = smallComputation();
    for (const ResultWriter& writer : resultWriters()) {
        const WriteStatus status = writer.write(computation, "/dev/full");
        EXPECT_FALSE(status.ok) << writer.name;
        EXPECT_FALSE(status.error.empty()) << writer.name;
    }
}

TEST(ResultWriters, SuccessLeavesOnlyTheTarget) {
    const SliceComputation computation = smallComputation();
    for (const ResultWriter& writer : resultWriters()) {
        // Each writer gets its own directory, so the count of one entry below cannot be met or
        // spoiled by another writer's output.
        ScratchDirectory scratch;
        const std::string name = scratch.file("out");
        const WriteStatus status = writer.write(computation, name);
        EXPECT_TRUE(status.ok) << writer.name << ": " << status.error;
        EXPECT_TRUE(status.error.empty()) << writer.name;
        std::size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            EXPECT_EQ(entry.path().filename(), "out") << writer.name;
            ++entries;
        }
        EXPECT_EQ(entries, 1u) << writer.name;
    }
}

}  // namespace
