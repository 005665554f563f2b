/*
 * Folds several independent limits into one MemoryRoom. The room starts at UINT64_MAX, and each
 * probe passes its figure through lowerTo, which keeps the smallest one together with the name of
 * its source. A probe that finds nothing leaves the room unchanged, so the order of the probes
 * decides only which name survives a tie. The figures are read afresh on each call and nothing is
 * cached.
 */
#include "parallel/available_memory.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

namespace corvane {

namespace {

// The decimal number a file starts with; false where the file cannot be read
// or holds a word instead ("max", a control group without a limit).
bool readNumber(const std::string& file, std::uint64_t& value) {
    std::ifstream in(file);
    std::string text;
    // The digit test comes before std::stoull because that function accepts a sign: "-1" would
    // wrap to the largest 64-bit value instead of failing.
    if (!(in >> text) || text.empty() || text[0] < '0' || text[0] > '9') return false;
    try {
        value = std::stoull(text);
    } catch (const std::exception&) {
        // Digits too many for 64 bits end up here; value keeps what the caller put in it.
        return false;
    }
    return true;
}

// Subtracting 130 used from a limit of 100 would wrap to almost 2^64, which lowerTo would then
// pass over as if there were no limit; the result is 0 instead.
std::uint64_t roomUnder(std::uint64_t limit, std::uint64_t used) {
    return used >= limit ? 0 : limit - used;
}

void lowerTo(MemoryRoom& room, std::uint64_t bytes, const char* source) {
    if (bytes < room.bytes) {
        room.bytes = bytes;
        room.source = source;
    }
}

// MemAvailable in /proc/meminfo (kB); false where it is not there.
bool machineAvailable(std::uint64_t& bytes) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        // 13 is the length of "MemAvailable:"; the extraction skips the padding and stops before
        // the unit.
        std::istringstream fields(line.substr(13));
        std::uint64_t kilobytes = 0;
        if (!(fields >> kilobytes)) return false;
        bytes = kilobytes * 1024;
        return true;
    }
    return false;
}

std::uint64_t addressSpaceMapped() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // Without a readable page count nothing is taken as mapped, so the whole limit counts as room.
    if (!(statm >> pages)) return 0;
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages * static_cast<std::uint64_t>(pageSize > 0 ? pageSize : 4096);
}

// The room under the memory limit of each control group of this process,
// from the innermost outwards.
void lowerToControlGroups(MemoryRoom& room) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        // "0::/path" (v2) or "N:memory:/path" (v1)
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        // For "4:memory:/a/b" the colons are at 1 and 8, which gives the controllers "memory" and
        // the path "/a/b".
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        const bool v2 = controllers.empty();
        if (!v2 && controllers.find("memory") == std::string::npos) continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        const char* limitFile = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        const char* usageFile = v2 ? "/memory.current" : "/memory.usage_in_bytes";
        // Visits "/a/b", then "/a", then "/", since an ancestor's limit may be tighter than the
        // group's own.
        while (true) {
            std::uint64_t limit = 0, used = 0;
            const std::string dir = root + (path == "/" ? "" : path);
            if (readNumber(dir + limitFile, limit)) {
                // If the usage cannot be read, used stays 0 and the full limit counts as room.
                readNumber(dir + usageFile, used);
                lowerTo(room, roomUnder(limit, used), "the control group's memory limit");
            }
            if (path.empty() || path == "/") break;
            const std::size_t slash = path.rfind('/');
            path = slash == 0 ? "/" : path.substr(0, slash);
        }
    }
}

}  // namespace

MemoryRoom availableMemoryRoom() {
    MemoryRoom room;
    std::uint64_t available = 0;
    if (machineAvailable(available)) {
        lowerTo(room, available, "the memory the machine has available");
    } else {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && pageSize > 0) {
            lowerTo(room, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize),
                    "the machine's physical memory");
        }
    }
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // Kept in its own field as well, because lowerTo drops this figure when another limit is
        // smaller.
        room.addressSpace = roomUnder(limit.rlim_cur, addressSpaceMapped());
        lowerTo(room, room.addressSpace, "the limit on the address space, ulimit -v");
    }
    lowerToControlGroups(room);
    return room;
}

std::uint64_t threadAddressSpace() {
    std::uint64_t stack = std::uint64_t{8} << 20;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // The cap of 2^40 bytes keeps a huge stack limit from overflowing the sum below.
        stack = std::min<std::uint64_t>(limit.rlim_cur, std::uint64_t{1} << 40);
    }
    return stack + 4096 + (std::uint64_t{64} << 20);
}

std::string bytesText(std::uint64_t bytes) {
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // Stopping at unit 5 keeps the index inside the table; UINT64_MAX itself comes out as "16.0
    // EiB".
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace corvane
