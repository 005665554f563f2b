// How OutputFile keeps its promise (output_file.hpp says what it promises).
//
// open resolves the target (output_target.hpp) and, for a regular file,
// creates a fresh temporary ".corvane-XXXXXXXX" beside it with O_EXCL, under
// an InterruptBlock, so that from the moment the file exists the signal
// handlers know it (temporary_registry.hpp); a name that exists already is
// retried with another. write gathers text in a buffer of 64 KiB and hands it
// to the C stream in large pieces, and every mebibyte asks the kernel to start
// writing back what it has. commit flushes, syncs, closes and renames over
// the target, in that order.
//
// Failure modes: the first failure is kept with its errno and reported, the
// later ones follow from it; after a failed write nothing more is written.
// Any failure before the rename leaves the target as it was and removes the
// temporary (abandon, also from the destructor). Where the directory refuses
// a new name but the target may be written, the target is written in place,
// the one case an interrupted write leaves a cut file. The temporary's name
// has a fixed length, so a target whose name is as long as the system allows
// still has one.

#include "files/output_file.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "files/output_target.hpp"

namespace corvane {

namespace {

// Eight characters from a counter mixed with the clock and the process id;
// a clash with an existing name is retried.
std::string temporaryName(unsigned attempt) {
    static std::atomic<unsigned long long> serial{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long long mix = stamp ^ (static_cast<unsigned long long>(getpid()) << 32) ^
                             ((serial.fetch_add(1) + attempt) * 0x9E3779B97F4A7C15ULL);
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ULL;
    mix ^= mix >> 32;
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::string name = ".corvane-";
    for (int i = 0; i < 8; ++i) {
        name += alphabet[mix & 31];
        mix >>= 5;
    }
    return name;
}

// A pipe or socket target whose reader has gone would end the process by
// SIGPIPE at the next write, without a word and with the later outputs
// unwritten. While such a target is written, SIGPIPE is blocked on this
// thread and one that the write raised is taken off again, so the write
// fails with EPIPE and is reported like any write error. (Standard output
// keeps the signal: a run piped into head ends quietly, as programs do.)
class PipeSignalBlock {
public:
    explicit PipeSignalBlock(bool active) {
        if (!active) return;
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        active_ = pthread_sigmask(SIG_BLOCK, &pipe, &saved_) == 0;
    }
    ~PipeSignalBlock() {
        if (!active_) return;
        const int savedErrno = errno;
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const struct timespec none {};
            sigtimedwait(&pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
        errno = savedErrno;
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
    bool active_ = false;
    bool wasPending_ = false;
    sigset_t saved_;
};

// Whether the file system of directory has no inode left: a new file cannot
// be made there, though an existing one may still be rewritten. Not where
// blocks ran out (writing in place would then cut the old file and fail
// too), and not on file systems that count no inodes (f_files 0).
bool noFreeInodes(const std::string& directory) {
    struct statvfs info {};
    return statvfs(directory.c_str(), &info) == 0 && info.f_files > 0 && info.f_favail == 0;
}

bool cannotCreateHere(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS;
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

void OutputFile::fail(const char* what, int errorNumber) {
    if (!error_.empty()) return;
    error_ = what;
    if (errorNumber != 0) {
        error_ += ": ";
        error_ += std::strerror(errorNumber);
    }
}

bool OutputFile::openTemporary(const std::string& finalPath, int& errorNumber, bool readable) {
    const std::string directory = directoryOf(finalPath);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            (directory == "." && finalPath.find('/') == std::string::npos ? "" : directory + "/") +
            temporaryName(attempt);
        if (!slot_.prepare(candidate)) {
            errorNumber = candidate.size() >= PATH_MAX ? ENAMETOOLONG : EMFILE;
            return false;
        }
        int descriptor = -1;
        {
            const InterruptBlock block;
            descriptor = ::open(candidate.c_str(),
                                (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor >= 0) slot_.activate();
            errorNumber = errno;
        }
        if (descriptor >= 0) {
            temporaryPath_ = candidate;
            // Held until the descriptor closes or the process ends: a run that
            // finds this file unlocked knows it was left behind
            // (stale_temporaries.hpp). Where locks are not to be had the file
            // is written all the same.
            [[maybe_unused]] const int locked = flock(descriptor, LOCK_EX | LOCK_NB);
            file_ = fdopen(descriptor, readable ? "w+" : "w");
            if (file_ == nullptr) {
                errorNumber = errno;
                ::close(descriptor);
                abandon();
                return false;
            }
            return true;
        }
        slot_.release();
        if (errorNumber != EEXIST) return false;
    }
    errorNumber = EEXIST;
    return false;
}

bool OutputFile::takeOwnerAndPermissions(int descriptor, const struct ::stat& old) {
    // Owner and group first: a change of owner may clear set-id bits.
    struct ::stat now {};
    if (fstat(descriptor, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (fchown(descriptor, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) {
            // Not the owner's; the group may still be one of this user's.
            [[maybe_unused]] const int ignored = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
        }
    }
    if (fchmod(descriptor, old.st_mode & 07777) != 0) {
        fail("cannot give the new file the permissions of the one it replaces", errno);
        return false;
    }
    return true;
}

void OutputFile::reset(const std::string& target) {
    abandon();
    target_ = target;
    error_.clear();
    writeFailed_ = false;
    writeErrno_ = 0;
    syncOnCommit_ = false;
    mayBreakPipe_ = false;
    written_ = 0;
    writebackStart_ = 0;
    temporaryPath_.clear();
}

bool OutputFile::open(const std::string& target) {
    reset(target);

    const OutputTarget resolved = resolveOutputTarget(target);
    if (resolved.error != 0) {
        fail("cannot open the file for writing", resolved.error);
        return false;
    }

    if (resolved.throughDescriptor || (resolved.exists && !resolved.regular())) {
        // Appending: a descriptor that leads to a regular file (standard output
        // sent to a file) must keep what was written there before.
        errno = 0;
        file_ = std::fopen(target.c_str(), "a");
        if (file_ == nullptr) {
            fail("cannot open the file for writing", errno);
            return false;
        }
        mayBreakPipe_ = true;
        return true;
    }
    finalPath_ = resolved.path;

    if (resolved.exists) {
        // Opening without truncating changes nothing, and fails exactly where
        // writing the file itself would.
        const int probe = ::open(finalPath_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0) {
            fail("cannot open the file for writing", errno);
            return false;
        }
        ::close(probe);
    }

    int errorNumber = 0;
    if (openTemporary(finalPath_, errorNumber)) {
        syncOnCommit_ = true;
        if (resolved.exists && !takeOwnerAndPermissions(fileno(file_), resolved.info)) {
            abandon();
            return false;
        }
        return true;
    }
    if (resolved.exists &&
        (cannotCreateHere(errorNumber) ||
         (errorNumber == ENOSPC && noFreeInodes(directoryOf(finalPath_))))) {
        // The directory allows no new name (no permission, or no inode left
        // for one), but the file itself may be written.
        errno = 0;
        file_ = std::fopen(finalPath_.c_str(), "w");
        if (file_ == nullptr) {
            fail("cannot open the file for writing", errno);
            return false;
        }
        syncOnCommit_ = true;
        return true;
    }
    fail("cannot create the file", errorNumber);
    return false;
}

void OutputFile::write(std::string_view text) {
    if (file_ == nullptr || writeFailed_) return;
    if (text.size() >= bufferLimit) {
        // Already a large piece: copying it into the buffer first gains nothing.
        flushBuffer();
        writeToStream(text);
        return;
    }
    buffer_.append(text);
    if (buffer_.size() >= bufferLimit) flushBuffer();
}

void OutputFile::flushBuffer() {
    if (file_ == nullptr || writeFailed_ || buffer_.empty()) return;
    writeToStream(buffer_);
    buffer_.clear();
}

void OutputFile::writeToStream(std::string_view text) {
    if (writeFailed_) return;
    errno = 0;
    const PipeSignalBlock block(mayBreakPipe_);
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        writeFailed_ = true;
        writeErrno_ = errno;
        return;
    }
    written_ += static_cast<long long>(text.size());
    if (syncOnCommit_ && written_ - writebackStart_ >= writebackStride) startWriteback();
}

// Asks the kernel to start writing the file's pages to disk now, without
// waiting for them, while the rest is still being produced. Where that is not
// available, or fails, nothing is lost: the sync at commit writes everything
// and reports any error.
void OutputFile::startWriteback() {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    errno = 0;
    const PipeSignalBlock block(mayBreakPipe_);
    if (std::fflush(file_) != 0) {
        writeFailed_ = true;
        writeErrno_ = errno;
        return;
    }
    [[maybe_unused]] const int ignored =
        sync_file_range(fileno(file_), writebackStart_, 0, SYNC_FILE_RANGE_WRITE);
#endif
    writebackStart_ = written_;
}

bool OutputFile::commit() {
    if (file_ == nullptr) {
        if (error_.empty()) fail("the file was not open", 0);
        return false;
    }
    flushBuffer();
    const PipeSignalBlock block(mayBreakPipe_);
    errno = 0;
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const int flushErrno = errno;
    // On disk before it takes the old file's place, so that a crash leaves
    // either the old contents or the new ones.
    errno = 0;
    const bool synced = !syncOnCommit_ || !flushed || fsync(fileno(file_)) == 0;
    const int syncErrno = errno;
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    const int closeErrno = errno;
    file_ = nullptr;

    if (writeFailed_) {
        fail("writing failed", writeErrno_);
    } else if (!flushed) {
        fail("writing failed", flushErrno);
    } else if (!synced) {
        fail("writing to disk failed", syncErrno);
    } else if (!closed) {
        fail("closing failed", closeErrno);
    }
    if (!error_.empty()) {
        abandon();
        return false;
    }
    if (!temporaryPath_.empty()) {
        int renameErrno = 0;
        {
            const InterruptBlock block;
            if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) == 0) {
                slot_.release();
                temporaryPath_.clear();
            } else {
                renameErrno = errno;
            }
        }
        if (renameErrno != 0) {
            fail("cannot put the file in place", renameErrno);
            abandon();
            return false;
        }
    }
    return true;
}

std::string OutputFile::directory() const {
    return temporaryPath_.empty() ? std::string() : directoryOf(temporaryPath_);
}

bool OutputFile::openScratchFor(const OutputFile& file) {
    reset("");
    std::string directory = file.directory();
    if (directory.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        directory = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    int errorNumber = 0;
    // openTemporary makes its name in the directory of the path it is given.
    if (openTemporary(directory + "/scratch", errorNumber, true)) return true;
    fail("cannot create a scratch file", errorNumber);
    return false;
}

bool OutputFile::appendScratch(OutputFile& scratch) {
    if (file_ == nullptr || writeFailed_) return false;
    if (scratch.file_ == nullptr) {
        fail("the scratch file was not open", 0);
        return false;
    }
    scratch.flushBuffer();
    errno = 0;
    if (std::fflush(scratch.file_) != 0 || scratch.writeFailed_) {
        const int errorNumber = scratch.writeFailed_ ? scratch.writeErrno_ : errno;
        fail("writing the scratch file failed", errorNumber);
        writeFailed_ = true;
        writeErrno_ = errorNumber;
        return false;
    }
    flushBuffer();
    errno = 0;
    if (writeFailed_ || std::fflush(file_) != 0) {
        if (!writeFailed_) {
            writeFailed_ = true;
            writeErrno_ = errno;
        }
        return false;
    }
    const int from = fileno(scratch.file_);
    const int to = fileno(file_);
    const long long total = scratch.written_;
    constexpr long long piece = 8LL << 20;
    bool kernelCopy = !mayBreakPipe_;
    std::string buffer;
    for (long long at = 0; at < total;) {
        const auto want = static_cast<std::size_t>(std::min(piece, total - at));
        ssize_t copied = -1;
        if (kernelCopy) {
            off_t source = at;
            errno = 0;
            copied = copy_file_range(from, &source, to, nullptr, want, 0);
            if (copied <= 0) {
                // Across file systems, to a device or where the kernel lacks
                // it: copied through this process instead.
                kernelCopy = false;
                copied = -1;
            }
        }
        if (copied < 0) {
            buffer.resize(want);
            errno = 0;
            copied = pread(from, buffer.data(), want, at);
            if (copied <= 0) {
                writeFailed_ = true;
                writeErrno_ = copied == 0 ? EIO : errno;
                return false;
            }
            writeToStream(std::string_view(buffer.data(), static_cast<std::size_t>(copied)));
            if (writeFailed_) return false;
        } else {
            written_ += copied;
            if (syncOnCommit_ && written_ - writebackStart_ >= writebackStride) startWriteback();
        }
#ifdef FALLOC_FL_PUNCH_HOLE
        // Freed behind the copy; where the file system cannot, the scratch
        // keeps its blocks until it is removed.
        [[maybe_unused]] const int freed =
            fallocate(from, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, copied);
#endif
        at += copied;
    }
    return !writeFailed_;
}

void OutputFile::abandon() {
    buffer_.clear();
    if (file_ != nullptr) {
        const PipeSignalBlock block(mayBreakPipe_);
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        const InterruptBlock block;
        ::unlink(temporaryPath_.c_str());
        slot_.release();
        temporaryPath_.clear();
    }
    slot_.release();
}

}  // namespace corvane
