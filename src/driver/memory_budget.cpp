// How much memory the process may take, read from the system: the physical
// memory, the room left under ulimit -v, and the room left under the memory
// limit of each of its control groups (v2 memory.max, v1
// memory.limit_in_bytes, and every ancestor's), the least of them with its
// source for the message; and the address-space cap that main sets from it.
//
// Failure modes: a file that cannot be read or holds no number ("max") is no
// limit; a limit already exceeded leaves no room rather than wrapping
// around; sums that would overflow give "no cap" (UINT64_MAX) rather than a
// small one. The cap leaves room for what each thread maps without using (a
// stack and a malloc arena), without which a run on many CPUs under a small
// memory limit would fail however little it needs.

#include "driver/memory_budget.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace corvane {

namespace {

// The decimal number a file starts with; false where the file cannot be read
// or holds a word instead ("max", a control group without a limit).
bool readNumber(const std::string& file, std::uint64_t& value) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text.empty() || text[0] < '0' || text[0] > '9') return false;
    value = std::stoull(text);
    return true;
}

// What a limit leaves to the run once `used` bytes count against it.
std::uint64_t roomUnder(std::uint64_t limit, std::uint64_t used) {
    return used >= limit ? 0 : limit - used;
}

// The budget is the smallest limit found: one of bytes, named by source,
// replaces it when smaller.
void lowerBudgetTo(MemoryBudget& budget, std::uint64_t bytes, const char* source) {
    if (bytes < budget.bytes) {
        budget.bytes = bytes;
        budget.source = source;
    }
}

// The remaining room under the memory limit of each control group of this
// process, from the innermost outwards.
void lowerBudgetToControlGroups(MemoryBudget& budget) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        // "0::/path" (v2) or "N:memory:/path" (v1)
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        const bool v2 = controllers.empty();
        if (!v2 && controllers.find("memory") == std::string::npos) continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        const char* limitFile = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        const char* usageFile = v2 ? "/memory.current" : "/memory.usage_in_bytes";
        while (true) {
            std::uint64_t limit = 0, used = 0;
            const std::string dir = root + (path == "/" ? "" : path);
            if (readNumber(dir + limitFile, limit)) {
                readNumber(dir + usageFile, used);
                lowerBudgetTo(budget, roomUnder(limit, used), "the control group's memory limit");
            }
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.rfind('/');
            path = slash == 0 ? "/" : path.substr(0, slash);
        }
    }
}

}  // namespace

MemoryBudget availableMemory() {
    MemoryBudget budget{UINT64_MAX, "no limit"};
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) {
        lowerBudgetTo(budget,
                      static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize),
                      "the machine's physical memory");
    }
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        budget.addressSpace = roomUnder(limit.rlim_cur, addressSpaceInUse().value_or(0));
        lowerBudgetTo(budget, budget.addressSpace,
                      "the limit on the process's address space, ulimit -v");
    }
    lowerBudgetToControlGroups(budget);
    return budget;
}

std::optional<std::uint64_t> addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages)) return std::nullopt;
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages * static_cast<std::uint64_t>(pageSize > 0 ? pageSize : 4096);
}

std::uint64_t threadAddressRoom() {
    // A thread's stack is as large as the stack limit; without one the C
    // library takes a few MiB, fewer than the 8 counted here.
    std::uint64_t stack = std::uint64_t{8} << 20;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        stack = std::min<std::uint64_t>(limit.rlim_cur, std::uint64_t{1} << 40);
    }
    // The stack's guard page, and the arena.
    return stack + 4096 + (std::uint64_t{128} << 20);
}

bool fitsWithin(const MemoryNeed& need, const MemoryBudget& budget) {
    return need.resident <= static_cast<long double>(budget.bytes) &&
           need.addressSpace <= static_cast<long double>(budget.addressSpace);
}

std::uint64_t addressSpaceCap(std::uint64_t used, std::uint64_t budget, int threads) {
    const std::uint64_t perThread = threadAddressRoom();
    const auto count = static_cast<std::uint64_t>(threads > 0 ? threads : 1);
    if (perThread > (UINT64_MAX - used) / count) return UINT64_MAX;
    const std::uint64_t room = used + perThread * count;
    return budget > UINT64_MAX - room ? UINT64_MAX : room + budget;
}

std::string formatBytes(long double bytes) {
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
    if (bytes < 1024) return std::to_string(static_cast<long long>(bytes)) + " bytes";
    double value = static_cast<double>(bytes / 1024.0L);
    int unit = 0;
    while (value >= 1024.0 && unit < 7) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace corvane
