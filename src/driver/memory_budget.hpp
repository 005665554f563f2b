#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// How much memory this process may still take: the least of the machine's
// physical memory, what is left under a limit on the process's address
// space (ulimit -v, RLIMIT_AS) and what is left under its control group's
// memory.max (and any ancestor's; cgroup v1's memory.limit_in_bytes too).
struct MemoryBudget {
    std::uint64_t bytes = 0;
    std::string source;  // which of the three it is, for the message
    // What is left under the limit on the address space alone (UINT64_MAX
    // without one): there every thread's stack and malloc arena count in
    // full, touched or not.
    std::uint64_t addressSpace = UINT64_MAX;
};

MemoryBudget availableMemory();

// The address space this process has mapped (its VmSize), or nothing where
// /proc/self/statm cannot be read.
std::optional<std::uint64_t> addressSpaceInUse();

// What a thread maps without using: its stack (the stack limit, 8 MiB
// without one) and a malloc arena (64 MiB, mapped as 128 MiB for alignment
// while it is made).
std::uint64_t threadAddressRoom();

// What a thread keeps resident of its own beyond what the run counts for it:
// the touched part of its stack and its arena's bookkeeping.
inline constexpr std::uint64_t threadResidentRoom = std::uint64_t{1} << 20;

// What a run holds at its peak on a given number of threads: resident
// memory, and address space (the resident part and every started thread's
// room).
struct MemoryNeed {
    long double resident = 0;
    long double addressSpace = 0;
};

// Whether need fits the budget: resident memory within its bytes and the
// address space within its address space.
bool fitsWithin(const MemoryNeed& need, const MemoryBudget& budget);

// The limit on the address space that makes a run outgrowing its budget fail
// with an allocation instead of meeting the kernel's out-of-memory killer:
// what is mapped already, the budget, and for each of `threads` threads
// what it maps without using: its stack and a malloc arena (64 MiB, mapped
// as 128 MiB for alignment while it is made). Without that room a run on
// many CPUs under a small memory limit would fail however little it needs.
// UINT64_MAX when the sum does not fit.
std::uint64_t addressSpaceCap(std::uint64_t used, std::uint64_t budget, int threads);

// 1536 as "1.5 KiB", and so on up to EiB; below 1 KiB in bytes.
std::string formatBytes(long double bytes);

}  // namespace corvane
