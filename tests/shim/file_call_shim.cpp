// Preloaded into the program by the file tests (LD_PRELOAD) to reach the
// moments no user can hit on purpose. Settings come from the environment of
// the test's command, never from the program:
//   CORVANE_SHIM_LOG=path          each fsync appends "fsync <file>" there
//   CORVANE_SHIM_SIGNAL=n          the process sends itself signal n ...
//   CORVANE_SHIM_SIGNAL_AT=k       ... in its k-th fsync, before syncing
//   CORVANE_SHIM_FAIL_FCHMOD=1     fchmod fails with EPERM
//   CORVANE_SHIM_RANGE_LOG=path    each sync_file_range appends
//                                  "sync_file_range <file> <offset>" there
//   CORVANE_SHIM_FAIL_RANGE=1      sync_file_range fails with ENOSYS, as on
//                                  a kernel or file system without it
//   CORVANE_SHIM_NO_ROOM=inodes    creating a ".corvane-" file fails with
//                                  ENOSPC, and statvfs says no inode is
//                                  free, as on a file system out of inodes
//   CORVANE_SHIM_NO_ROOM=blocks    the same ENOSPC with inodes to spare, as
//                                  on a full disk
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int fsyncCalls = 0;

void logCall(const char* call, int descriptor, const char* setting = "CORVANE_SHIM_LOG",
             const char* detail = "") {
    const char* log = std::getenv(setting);
    if (log == nullptr) return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    if (FILE* out = std::fopen(log, "a")) {
        std::fprintf(out, "%s %s%s\n", call, path, detail);
        std::fclose(out);
    }
}

}  // namespace

extern "C" int fsync(int descriptor) {
    ++fsyncCalls;
    logCall("fsync", descriptor);
    const char* signal = std::getenv("CORVANE_SHIM_SIGNAL");
    const char* at = std::getenv("CORVANE_SHIM_SIGNAL_AT");
    if (signal != nullptr && at != nullptr && std::atoi(at) == fsyncCalls) {
        kill(getpid(), std::atoi(signal));
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return real(descriptor);
}

extern "C" int fchmod(int descriptor, mode_t mode) {
    if (std::getenv("CORVANE_SHIM_FAIL_FCHMOD") != nullptr) {
        errno = EPERM;
        return -1;
    }
    using Fchmod = int (*)(int, mode_t);
    static const auto real = reinterpret_cast<Fchmod>(dlsym(RTLD_NEXT, "fchmod"));
    return real(descriptor, mode);
}

extern "C" int sync_file_range(int descriptor, off_t offset, off_t count, unsigned int flags) {
    char detail[32];
    std::snprintf(detail, sizeof detail, " %lld", static_cast<long long>(offset));
    logCall("sync_file_range", descriptor, "CORVANE_SHIM_RANGE_LOG", detail);
    if (std::getenv("CORVANE_SHIM_FAIL_RANGE") != nullptr) {
        errno = ENOSYS;
        return -1;
    }
    using SyncFileRange = int (*)(int, off_t, off_t, unsigned int);
    static const auto real = reinterpret_cast<SyncFileRange>(dlsym(RTLD_NEXT, "sync_file_range"));
    return real(descriptor, offset, count, flags);
}

namespace {

const char* noRoom() { return std::getenv("CORVANE_SHIM_NO_ROOM"); }

bool isTemporary(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return std::strncmp(slash != nullptr ? slash + 1 : path, ".corvane-", 9) == 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
        if (noRoom() != nullptr && isTemporary(path)) {
            errno = ENOSPC;
            return -1;
        }
    }
    using Open = int (*)(const char*, int, ...);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    return real(path, flags, mode);
}

extern "C" int statvfs(const char* path, struct statvfs* info) {
    using Statvfs = int (*)(const char*, struct statvfs*);
    static const auto real = reinterpret_cast<Statvfs>(dlsym(RTLD_NEXT, "statvfs"));
    const int result = real(path, info);
    const char* room = noRoom();
    if (result == 0 && room != nullptr && std::strcmp(room, "inodes") == 0) {
        info->f_ffree = 0;
        info->f_favail = 0;
    }
    return result;
}
