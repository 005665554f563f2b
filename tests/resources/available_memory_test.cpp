#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/available_memory.hpp"
#include "resources/byte_size.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

using namespace corvane;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressLimitsWork = false;  // the sanitizers reserve terabytes of address space
#else
constexpr bool addressLimitsWork = true;
#endif

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

// A number the shell's tools print, read by another way than the program's.
std::uint64_t shellNumber(const std::string& command) {
    ScratchDirectory dir;
    const BinaryRun run = runCommand(command, dir);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    return std::stoull(run.out);
}

// The figure a run is judged by is what the machine has available now:
// within its physical memory (getconf), and close to what free(1) reports as
// available (the two reads are moments apart on a busy machine, hence the
// margin of a tenth).
TEST(AvailableMemory, IsTheMemoryTheMachineHasAvailable) {
    const MemoryBudget budget = availableMemory();
    const std::uint64_t physical =
        shellNumber("echo $(( $(getconf _PHYS_PAGES) * $(getconf PAGE_SIZE) ))");
    EXPECT_GT(budget.bytes, 0u);
    EXPECT_LE(budget.bytes, physical);
    if (budget.source != "the memory the machine has available") {
        GTEST_SKIP() << "a tighter limit counts here: " << budget.source;
    }
    if (!haveTool("free")) GTEST_SKIP() << "free is not installed";
    const auto available = static_cast<double>(shellNumber("free -b | awk '/^Mem:/ { print $7 }'"));
    EXPECT_NEAR(static_cast<double>(budget.bytes), available, available / 10);
}

// In a child under ulimit -v: the budget is the room left under the limit,
// named as such, and the same room is the address space's. VmSize is read
// from /proc/self/status, a file the reader does not use.
TEST(AvailableMemory, UnderALimitOnTheAddressSpaceIsTheRoomLeft) {
    if (!addressLimitsWork) GTEST_SKIP() << "address space limits cannot be combined with the sanitizer";
    const pid_t child = fork();
    if (child == 0) {
        std::ifstream status("/proc/self/status");
        std::string word;
        std::uint64_t kilobytes = 0;
        while (status >> word && word != "VmSize:") {
        }
        if (!(status >> kilobytes)) _exit(3);
        const std::uint64_t used = kilobytes * 1024;
        struct rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = used + 200 * mebibyte;
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
        const MemoryBudget budget = availableMemory();
        if (budget.source != "the limit on the process's address space, ulimit -v") _exit(5);
        if (budget.addressSpace != budget.bytes) _exit(6);
        // The few pages mapped between the two reads are all that differ.
        if (budget.bytes > 200 * mebibyte || budget.bytes < 190 * mebibyte) _exit(7);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A control group's limit, where the process has one, bounds the budget.
TEST(AvailableMemory, WithinTheControlGroupsLimit) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    }
    std::ifstream max("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/memory.max");
    std::string limit;
    if (!(max >> limit) || limit == "max") GTEST_SKIP() << "no memory limit on this control group";
    EXPECT_LE(availableMemory().bytes, std::stoull(limit));
}

// The control groups' limits, read from a tree made here in the layout of
// /sys/fs/cgroup: the least room of every group listed and of its ancestors,
// v2 and v1 alike; "max", a word, a number beyond 64 bits or a missing file
// is no limit, and a group past its limit leaves no room.
TEST(AvailableMemory, ControlGroupsLeaveTheLeastRoomOfAnyLevel) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        std::string groups;
        std::uint64_t room;
    };
    const Case cases[] = {
        {"v2, the group's own limit",
         {{"a/b/memory.max", "1000\n"}, {"a/b/memory.current", "400\n"}},
         "0::/a/b\n", 600},
        {"v2, an ancestor leaves less",
         {{"a/b/memory.max", "1000\n"}, {"a/b/memory.current", "400\n"},
          {"a/memory.max", "500\n"}, {"a/memory.current", "450\n"}},
         "0::/a/b\n", 50},
        {"v2, the root's limit counts too",
         {{"memory.max", "300\n"}, {"memory.current", "100\n"}, {"a/memory.max", "max\n"}},
         "0::/a\n", 200},
        {"v2, no limit anywhere",
         {{"a/memory.max", "max\n"}, {"a/memory.current", "5\n"}},
         "0::/a\n", UINT64_MAX},
        {"v2, a number beyond 64 bits is no limit",
         {{"a/memory.max", "99999999999999999999999\n"}},
         "0::/a\n", UINT64_MAX},
        {"v2, past its limit",
         {{"a/memory.max", "100\n"}, {"a/memory.current", "150\n"}},
         "0::/a\n", 0},
        {"v2, no usage file counts nothing used",
         {{"a/memory.max", "100\n"}},
         "0::/a\n", 100},
        {"v1, only the memory controller's line counts",
         {{"memory/x/memory.limit_in_bytes", "2048\n"}, {"memory/x/memory.usage_in_bytes", "48\n"},
          {"cpu/x/memory.limit_in_bytes", "1\n"}},
         "5:cpu,cpuacct:/x\n4:memory:/x\n", 2000},
        {"v1 and v2 together, the least",
         {{"memory/x/memory.limit_in_bytes", "2048\n"}, {"y/memory.max", "700\n"}},
         "4:memory:/x\n0::/y\n", 700},
        {"no groups file", {}, "", UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDirectory root;
        for (const auto& [path, text] : c.files) {
            std::filesystem::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
        const std::string groups = root.file("cgroup");
        if (!c.groups.empty()) std::ofstream(groups) << c.groups;
        EXPECT_EQ(controlGroupRoom(groups, root.path().string()), c.room);
    }
}

// One reserve of address space for every thread started, none for the
// calling thread, which works on the main stack and arena.
TEST(AvailableMemory, EveryStartedThreadHasOneReserve) {
    EXPECT_EQ(startedThreadsAddressRoom(1), 0u);
    EXPECT_EQ(startedThreadsAddressRoom(0), 0u);
    EXPECT_EQ(startedThreadsAddressRoom(16), 15 * threadAddressRoom());
    // The arena as it is mapped while made, twice its 64 MiB, and a stack.
    EXPECT_GT(threadAddressRoom(), 128 * mebibyte);
}

TEST(FormatBytes, Sizes) {
    struct Case {
        long double bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1024.0L * 1024 * 1.25L, "1.2 MiB"},  // printf rounds the exact half to even
        {1024.0L * 1024 * 1024 * 23.5L, "23.5 GiB"},
        {1024.0L * 1024 * 1024 * 1024 * 1024 * 1024 * 29.2L, "29.2 EiB"},
        {1024.0L * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 * 2048, "2048.0 YiB"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatBytes(c.bytes), c.text) << static_cast<double>(c.bytes);
}

}  // namespace
