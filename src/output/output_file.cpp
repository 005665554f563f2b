/*
 * Writes a file through a buffer and, for a regular target, a temporary beside it. Opening first
 * decides between appending directly to the target and creating the temporary, and an empty
 * temporaryPath_ carries that choice to commit and abandon. Writes report nothing themselves: a
 * failure is remembered, later text is dropped, and commit returns the result.
 */
#include "output/output_file.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace corvane {

namespace fs = std::filesystem;

namespace {

// Where a symbolic link points, or nothing when the path is not a link.
std::optional<fs::path> linkTarget(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return std::nullopt;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    // A relative link counts from the directory that holds it: /out/a pointing to b gives /out/b.
    return link.is_absolute() ? link : path.parent_path() / link;
}

// Bounds the walk, so links that form a cycle still end.
constexpr int maxLinkHops = 40;

// Follows a chain of symbolic links to the path that is finally written,
// also where the last link dangles.
fs::path resolveLinks(fs::path path) {
    for (int hops = 0; hops < maxLinkHops; ++hops) {
        const auto next = linkTarget(path);
        if (!next) break;
        path = *next;
    }
    return path;
}

bool isDescriptorPath(const fs::path& path) {
    const std::string text = path.lexically_normal().string();
    if (text.rfind("/dev/fd/", 0) == 0 || text == "/dev/stdout" || text == "/dev/stderr" ||
        text == "/dev/stdin") {
        return true;
    }
    if (text.rfind("/proc/", 0) != 0) return false;
    // Only one component may stand between /proc/ and /fd/. In /proc/self/fd/1 the first slash
    // from index 6 is at 10, where /fd/ begins; in /proc/self/task/7/fd/1 the two positions
    // differ.
    const std::size_t fd = text.find("/fd/", 6);
    return fd != std::string::npos && text.find('/', 6) == fd;
}

// /dev/stdout and its kin name a file this process already has open: writing
// there must continue that stream, never replace the file behind it.
bool namesAnOpenDescriptor(fs::path path) {
    for (int hops = 0; hops < maxLinkHops; ++hops) {
        // Tested before each hop, since a name such as /dev/stdout may itself be a link and
        // following it first would lose the name that identifies it.
        if (isDescriptorPath(path)) return true;
        const auto next = linkTarget(path);
        if (!next) return false;
        path = *next;
    }
    return false;
}

std::string temporaryCandidate(const fs::path& finalPath, unsigned attempt) {
    static std::atomic<unsigned> serial{0};
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    fs::path candidate = finalPath;
    // The suffix goes on the full final path, so the temporary shares its directory and the rename
    // need not cross file systems. The atomic serial helps keep names apart when threads open
    // files at once.
    candidate += ".tmp-" + std::to_string(stamp % 1000000007ULL) + "-" +
                 std::to_string(serial.fetch_add(1) + attempt);
    return candidate.string();
}

}  // namespace

OutputFile::~OutputFile() { abandon(); }

void OutputFile::fail(const char* what, int errorNumber) {
    // The first failure is kept, as later ones are often its consequences.
    if (!error_.empty()) return;
    error_ = what;
    if (errorNumber != 0) {
        error_ += ": ";
        error_ += std::strerror(errorNumber);
    }
}

bool OutputFile::open(const std::string& target) {
    // Reopening drops an uncommitted file before its state is overwritten.
    abandon();
    target_ = target;
    error_.clear();
    writeFailed_ = false;
    writeErrno_ = 0;
    temporaryPath_.clear();

    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    const bool exists = fs::exists(status);

    if (namesAnOpenDescriptor(target) || (exists && !fs::is_regular_file(status))) {
        // Appending: a descriptor that leads to a regular file (standard output
        // sent to a file) must keep what was written there before.
        errno = 0;
        file_ = std::fopen(target.c_str(), "a");
        if (file_ == nullptr) {
            fail("cannot open the file for writing", errno);
            return false;
        }
        return true;
    }

    fs::path finalPath = exists ? fs::canonical(target, ec) : resolveLinks(fs::path(target));
    if (ec) finalPath = resolveLinks(fs::path(target));
    finalPath_ = finalPath.string();

    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryCandidate(finalPath, attempt);
        errno = 0;
        // Mode "x" fails if the name exists, so no other file is truncated. Only that clash leads
        // to another attempt; any other error ends the opening.
        file_ = std::fopen(candidate.c_str(), "wx");
        if (file_ != nullptr) {
            temporaryPath_ = candidate;
            break;
        }
        if (errno != EEXIST) {
            fail("cannot create the file", errno);
            return false;
        }
    }
    if (file_ == nullptr) {
        fail("cannot create a temporary file beside it", EEXIST);
        return false;
    }
    if (exists) {
        // The replacement keeps the permissions of the file it replaces.
        fs::permissions(temporaryPath_, status.permissions(), fs::perm_options::replace, ec);
    }
    return true;
}

void OutputFile::write(std::string_view text) {
    if (file_ == nullptr || writeFailed_) return;
    buffer_.append(text);
    if (buffer_.size() >= bufferLimit) flushBuffer();
}

void OutputFile::flushBuffer() {
    if (file_ == nullptr || writeFailed_ || buffer_.empty()) return;
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
        writeFailed_ = true;
        writeErrno_ = errno;
    }
    // Cleared after a failure too, since commit will reject the file anyway.
    buffer_.clear();
}

bool OutputFile::commit() {
    if (file_ == nullptr) {
        if (error_.empty()) fail("the file was not open", 0);
        return false;
    }
    flushBuffer();
    errno = 0;
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    // Saved at once because fclose may change errno. The stream is closed even when flushing
    // failed, and the earliest failure is the one reported.
    const int flushErrno = errno;
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    const int closeErrno = errno;
    file_ = nullptr;

    if (writeFailed_) {
        fail("writing failed", writeErrno_);
    } else if (!flushed) {
        fail("writing failed", flushErrno);
    } else if (!closed) {
        fail("closing failed", closeErrno);
    }
    if (!error_.empty()) {
        if (!temporaryPath_.empty()) std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
        return false;
    }
    // Reached only after a clean close, so the rename exposes a complete file. With a direct
    // target there is nothing to move.
    if (!temporaryPath_.empty()) {
        std::error_code ec;
        fs::rename(temporaryPath_, finalPath_, ec);
        if (ec) {
            error_ = "cannot put the file in place: " + ec.message();
            std::remove(temporaryPath_.c_str());
            temporaryPath_.clear();
            return false;
        }
        temporaryPath_.clear();
    }
    return true;
}

void OutputFile::abandon() {
    // Text still buffered here is discarded, but bytes already sent to a direct target stay there.
    // After a commit no stream or temporary remains, so the destructor's call changes nothing on
    // disk.
    buffer_.clear();
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace corvane
