// Reading what the process may take (available_memory.hpp) from the system:
// /proc/meminfo, getrlimit, /proc/self/cgroup with the control groups'
// files, /proc/self/statm.
//
// Failure modes: a file that cannot be read or holds no number ("max", a
// control group without a limit), or a number beyond 64 bits, is no limit;
// a limit already passed leaves no room rather than wrapping around; sums
// that would overflow give "no cap" (UINT64_MAX) rather than a small one.

#include "resources/available_memory.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

namespace corvane {

namespace {

// The decimal number a file starts with; false where the file cannot be read
// or holds a word instead, or a number beyond 64 bits.
bool readNumber(const std::string& file, std::uint64_t& value) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text.empty() || text[0] < '0' || text[0] > '9') return false;
    try {
        value = std::stoull(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::uint64_t roomUnder(std::uint64_t limit, std::uint64_t used) {
    return used >= limit ? 0 : limit - used;
}

// The budget is the smallest limit found: one of bytes, named by source,
// replaces it when smaller.
void lowerTo(MemoryBudget& budget, std::uint64_t bytes, const char* source) {
    if (bytes < budget.bytes) {
        budget.bytes = bytes;
        budget.source = source;
    }
}

// MemAvailable in /proc/meminfo (kB); false where it is not there.
bool machineAvailable(std::uint64_t& bytes) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        std::uint64_t kilobytes = 0;
        if (!(fields >> kilobytes) || kilobytes > UINT64_MAX / 1024) return false;
        bytes = kilobytes * 1024;
        return true;
    }
    return false;
}

std::optional<std::uint64_t> physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace

std::uint64_t controlGroupRoom(const std::string& groupsFile, const std::string& root) {
    std::uint64_t room = UINT64_MAX;
    std::ifstream groups(groupsFile);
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
        const std::string top = v2 ? root : root + "/memory";
        const char* limitFile = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        const char* usageFile = v2 ? "/memory.current" : "/memory.usage_in_bytes";
        // The group's own limit and every ancestor's, from the innermost out.
        while (true) {
            std::uint64_t limit = 0, used = 0;
            const std::string dir = top + (path == "/" ? "" : path);
            if (readNumber(dir + limitFile, limit)) {
                readNumber(dir + usageFile, used);
                room = std::min(room, roomUnder(limit, used));
            }
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.rfind('/');
            path = slash == 0 ? "/" : path.substr(0, slash);
        }
    }
    return room;
}

MemoryBudget availableMemory() {
    MemoryBudget budget;
    std::uint64_t available = 0;
    if (machineAvailable(available)) {
        lowerTo(budget, available, "the memory the machine has available");
    } else if (const std::optional<std::uint64_t> physical = physicalMemory()) {
        lowerTo(budget, *physical, "the machine's physical memory");
    }
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        budget.addressSpace = roomUnder(limit.rlim_cur, addressSpaceInUse().value_or(0));
        lowerTo(budget, budget.addressSpace, "the limit on the process's address space, ulimit -v");
    }
    lowerTo(budget, controlGroupRoom("/proc/self/cgroup", "/sys/fs/cgroup"),
            "the control group's memory limit");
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
    // The stack's guard page, and the arena as it is mapped while made.
    return stack + 4096 + (std::uint64_t{128} << 20);
}

std::uint64_t startedThreadsAddressRoom(int threads) {
    const auto started = static_cast<std::uint64_t>(threads > 1 ? threads - 1 : 0);
    const std::uint64_t each = threadAddressRoom();
    return started > UINT64_MAX / each ? UINT64_MAX : started * each;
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

}  // namespace corvane
