#pragma once

#include <string>

#include <sys/stat.h>

namespace corvane {

// Where a result file named by the user is finally written: the chain of
// symbolic links from the name is followed once, link by link (a relative
// link is taken from the link's own directory), to its last path, which is
// replaced; a last link that dangles names the file to create. Along the way
// it notes a name that stands for a descriptor the process already has open
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N): such output continues that
// stream rather than replace the file behind it.
struct OutputTarget {
    std::string path;                // the end of the link chain
    bool throughDescriptor = false;  // a name on the chain is an open descriptor
    bool exists = false;             // path exists (then info holds its stat)
    struct ::stat info {};
    int error = 0;                   // ELOOP for a chain that does not end, or lstat's errno

    bool regular() const { return exists && S_ISREG(info.st_mode); }
};

OutputTarget resolveOutputTarget(const std::string& name);

// The directory a file of path lives in, as a path ("." for a bare name).
std::string directoryOf(const std::string& path);

// Whether two outputs would replace the same file: the same regular file
// (also through links or hard links), or the same name not yet there (the
// same directory and last component). Targets that are not regular files
// (devices, FIFOs, open descriptors) are never the same here: they may be
// shared.
bool sameReplacedFile(const OutputTarget& a, const OutputTarget& b);

}  // namespace corvane
