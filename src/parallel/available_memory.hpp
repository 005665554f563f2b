#pragma once

// How much memory this process may still take, for a computation that sizes
// itself to it (corvane-limit's search keeps every vertex it finds). The
// least of: the memory the machine has available now (MemAvailable of
// /proc/meminfo, the physical memory where that cannot be read), the room
// left under the limit on the address space (ulimit -v, RLIMIT_AS), and the
// room left under the memory limit of each control group of the process
// (v2 memory.max, v1 memory.limit_in_bytes, every ancestor's too).
//
// Failure modes: a file that cannot be read or holds no number ("max") is no
// limit; a limit already passed leaves no room rather than wrapping around.

#include <cstdint>
#include <string>

namespace corvane {

struct MemoryRoom {
    std::uint64_t bytes = UINT64_MAX;  // UINT64_MAX: no limit found
    std::string source = "no limit";   // which limit it is, for a message
    // The room under the limit on the address space alone (UINT64_MAX
    // without one): there every thread's stack and malloc arena count in
    // full, touched or not.
    std::uint64_t addressSpace = UINT64_MAX;
};

MemoryRoom availableMemoryRoom();

// What a thread maps without using it: its stack (the stack limit, 8 MiB
// without one) and a malloc arena (64 MiB once made; the 128 MiB mapped for
// its alignment while it is made are given back at once). It counts against
// ulimit -v alone.
std::uint64_t threadAddressSpace();

// 1536 as "1.5 KiB", and so on; below 1 KiB in bytes.
std::string bytesText(std::uint64_t bytes);

}  // namespace corvane
