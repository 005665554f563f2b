#pragma once

// How much memory this process may still take, the one reader every program
// sizes its run by. The least of: the memory the machine has available now
// (MemAvailable of /proc/meminfo: free memory and what the kernel can take
// back from its caches without swapping; the physical memory where that
// cannot be read), the room left under the limit on the address space
// (ulimit -v, RLIMIT_AS), and the room left under the memory limit of each
// control group of the process (v2 memory.max, v1 memory.limit_in_bytes,
// every ancestor's too).
//
// The available memory, not the physical, because a run is judged by
// whether it fits now: memory that other processes hold is not the run's
// to take, and a run sized to the physical memory on a busy machine swaps
// or meets the kernel's out-of-memory killer instead of being refused.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

struct MemoryBudget {
    std::uint64_t bytes = UINT64_MAX;  // UINT64_MAX: no limit found
    std::string source = "no limit";   // which limit it is, for a message
    // The room under the limit on the address space alone (UINT64_MAX
    // without one): there every thread's stack and malloc arena count in
    // full, touched or not.
    std::uint64_t addressSpace = UINT64_MAX;
};

MemoryBudget availableMemory();

// The least room under the memory limits of the control groups that
// groupsFile lists (as /proc/self/cgroup does), their files under root (as
// /sys/fs/cgroup): v2's memory.max less memory.current, v1's
// memory.limit_in_bytes less memory.usage_in_bytes (under root/memory), of
// each group and every ancestor. UINT64_MAX where none has a limit.
// availableMemory asks it of the process's own groups.
std::uint64_t controlGroupRoom(const std::string& groupsFile, const std::string& root);

// The address space this process has mapped (its VmSize), or nothing where
// /proc/self/statm cannot be read.
std::optional<std::uint64_t> addressSpaceInUse();

// What a thread maps without using it: its stack (the stack limit, 8 MiB
// without one, and a guard page) and a malloc arena: 64 MiB once made, but
// mapped as 128 MiB while it is made, to align it, and threads that start
// together make theirs at once. It counts against ulimit -v alone.
std::uint64_t threadAddressRoom();

// The room of every thread a computation on `threads` threads starts: one
// reserve each, the calling thread (which works too, on the main stack and
// arena) not counted.
std::uint64_t startedThreadsAddressRoom(int threads);

// What a thread keeps resident of its own beyond what a run counts for it:
// the touched part of its stack and its arena's bookkeeping.
inline constexpr std::uint64_t threadResidentRoom = std::uint64_t{1} << 20;

// What a run holds at its peak: resident memory, and address space (the
// resident part and every started thread's room).
struct MemoryNeed {
    long double resident = 0;
    long double addressSpace = 0;
};

// Whether need fits the budget: resident memory within its bytes and the
// address space within its address space.
bool fitsWithin(const MemoryNeed& need, const MemoryBudget& budget);

// The limit on the address space that makes a run outgrowing its budget fail
// with an allocation instead of meeting the kernel's out-of-memory killer:
// what is mapped already, the budget, and the room of `threads` threads
// (threadAddressRoom). Without that room a run on many CPUs under a small
// memory limit would fail however little it needs. UINT64_MAX when the sum
// does not fit.
std::uint64_t addressSpaceCap(std::uint64_t used, std::uint64_t budget, int threads);

}  // namespace corvane
