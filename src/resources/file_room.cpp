/*
 * Estimates how many bytes a file in a directory may take: the file system's free space less a
 * reserve, or the process's file size limit where that is smaller.
 */
#include "resources/file_room.hpp"

#include <algorithm>

#include <sys/resource.h>
#include <sys/statvfs.h>

namespace corvane {

FileRoom fileRoom(const std::string& directory) {
    FileRoom room;
    struct statvfs info {};
    if (statvfs(directory.empty() ? "." : directory.c_str(), &info) == 0 && info.f_frsize > 0) {
        const std::uint64_t block = info.f_frsize;
        const std::uint64_t free = static_cast<std::uint64_t>(info.f_bavail) * block;
        const std::uint64_t size = static_cast<std::uint64_t>(info.f_blocks) * block;
        // One percent of the file system, but at least 64 MiB, stays unused: for 100 GiB that is 1
        // GiB, for 1 GiB the 64 MiB.
        const std::uint64_t reserve = std::max<std::uint64_t>(size / 100, std::uint64_t{64} << 20);
        // A file system that counts no blocks (a pseudo file system) sets no limit.
        if (size > 0) room = {free > reserve ? free - reserve : 0, "the free space of its file system"};
    }
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<std::uint64_t>(limit.rlim_cur) < room.bytes) {
        room = {static_cast<std::uint64_t>(limit.rlim_cur), "the limit on a file's size, ulimit -f"};
    }
    return room;
}

}  // namespace corvane
