#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// How much memory this process may still take: the least of the machine's
// physical memory, what is left under a limit on the process's address
// space (ulimit -v, RLIMIT_AS) and what is left under its control group's
// memory.max (and any ancestor's; cgroup v1's memory.limit_in_bytes too).
struct MemoryBudget {
    std::uint64_t bytes = 0;
    std::string source;  // which of the three it is, for the message
};

MemoryBudget availableMemory();

// 1536 as "1.5 KiB", and so on up to EiB; below 1 KiB in bytes.
std::string formatBytes(long double bytes);

}  // namespace corvane
