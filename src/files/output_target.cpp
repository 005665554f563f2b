// Following a result file's name to the file it replaces (output_target.hpp):
// the chain of symbolic links, link by link up to the kernel's own limit of
// 40, a relative link read from its link's directory; and the names that are
// open descriptors (/dev/stdout, /dev/fd/N, /proc/PID/fd/N), recognised by
// their text after a light normalisation (repeated slashes, "." parts), so
// that such output continues the stream.
//
// Failure modes: a loop or an lstat or readlink error ends the walk with its
// errno, which the writer reports; a name that is not there ends it without
// error (the file will be created). sameReplacedFile compares by device and
// inode, so two names of one file are found to clash; for files not yet
// there it compares the directories, and falls back to their text when one
// cannot be examined.

#include "files/output_target.hpp"

#include <cerrno>
#include <climits>
#include <vector>

#include <unistd.h>

namespace corvane {

namespace {

// The kernel's own limit on a chain of links.
constexpr int maxLinkHops = 40;

std::string lexicallyNormal(const std::string& text) {
    // Only what the descriptor test needs: repeated slashes and "." parts.
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '/') {
            if (result.empty() || result.back() != '/') result += '/';
            ++i;
            continue;
        }
        std::size_t end = text.find('/', i);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(i, end - i);
        if (part != ".") result += part;
        i = end;
    }
    return result;
}

bool isDescriptorPath(const std::string& path) {
    const std::string text = lexicallyNormal(path);
    if (text.rfind("/dev/fd/", 0) == 0 || text == "/dev/stdout" || text == "/dev/stderr" ||
        text == "/dev/stdin") {
        return true;
    }
    if (text.rfind("/proc/", 0) != 0) return false;
    const std::size_t fd = text.find("/fd/", 6);
    return fd != std::string::npos && text.find('/', 6) == fd;
}

}  // namespace

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

OutputTarget resolveOutputTarget(const std::string& name) {
    OutputTarget target;
    std::string path = name;
    for (int hops = 0;; ++hops) {
        if (isDescriptorPath(path)) target.throughDescriptor = true;
        struct ::stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) target.error = errno;
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.exists = true;
            target.info = info;
            break;
        }
        if (hops == maxLinkHops) {
            target.error = ELOOP;
            break;
        }
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            target.error = errno;
            break;
        }
        const std::string link(buffer.data(), static_cast<std::size_t>(length));
        if (!link.empty() && link[0] == '/') {
            path = link;
        } else {
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
        }
    }
    // A descriptor's file is what stat (not lstat) sees at the name.
    if (target.throughDescriptor && !target.exists) {
        struct ::stat info {};
        if (stat(name.c_str(), &info) == 0) {
            target.exists = true;
            target.info = info;
        }
    }
    target.path = path;
    return target;
}

bool sameReplacedFile(const OutputTarget& a, const OutputTarget& b) {
    if (a.throughDescriptor || b.throughDescriptor || a.error != 0 || b.error != 0) return false;
    if (a.exists != b.exists) return false;
    if (a.exists) {
        return a.regular() && b.regular() && a.info.st_dev == b.info.st_dev &&
               a.info.st_ino == b.info.st_ino;
    }
    const std::size_t slashA = a.path.rfind('/'), slashB = b.path.rfind('/');
    const std::string lastA = slashA == std::string::npos ? a.path : a.path.substr(slashA + 1);
    const std::string lastB = slashB == std::string::npos ? b.path : b.path.substr(slashB + 1);
    if (lastA != lastB) return false;
    struct ::stat dirA {}, dirB {};
    if (stat(directoryOf(a.path).c_str(), &dirA) != 0 || stat(directoryOf(b.path).c_str(), &dirB) != 0) {
        return directoryOf(a.path) == directoryOf(b.path);
    }
    return dirA.st_dev == dirB.st_dev && dirA.st_ino == dirB.st_ino;
}

}  // namespace corvane
