#pragma once

// How large a file this process may still write in a directory, the guard of
// runs whose output grows with the work rather than with their memory (a
// streamed curve holds only its parts in flight, but its text may outgrow
// the disk). The least of: the space free to this user on the directory's
// file system, less a reserve kept free for everyone else (a hundredth of
// the file system, at least 64 MiB), and the limit on a file's size
// (ulimit -f, RLIMIT_FSIZE).

#include <cstdint>
#include <string>

namespace corvane {

struct FileRoom {
    std::uint64_t bytes = UINT64_MAX;  // UINT64_MAX: no limit found
    std::string source = "no limit";   // which limit it is, for a message
};

// directory "" is the current one.
FileRoom fileRoom(const std::string& directory);

}  // namespace corvane
