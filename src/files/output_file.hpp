#pragma once

// OutputFile, the one way a result file is written: replaced whole, or left
// as it was with the reason, by any program of the project.

#include <cstdio>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "files/temporary_registry.hpp"

namespace corvane {

// Every result file is written through this. A regular target is written
// under a temporary name in its own directory, flushed to disk, and renamed
// over the target only once it is complete and closed without error, so a
// run that fails or is interrupted part-way leaves an earlier file of that
// name untouched, and no temporary behind (a signal removes it where the
// program installed the signal handling at its start; temporary_registry.hpp).
//
// - The temporary's name is ".corvane-" and eight characters, whatever the
//   target's name, so every name the system allows can be written.
// - A target that exists is first opened for writing (and closed untouched):
//   where that fails (no write permission, a read-only file system) the
//   write fails with the same reason. The replacement gets the old file's
//   permissions, and its owner and group where the process may set them; if
//   the permissions cannot be given, the old file is left as it was.
// - Where the directory allows no temporary but the existing file may be
//   written, the file is written in place (then an interrupted run leaves it
//   cut short: the one case without the guarantee above).
// - A chain of symbolic links is followed once to its end, and the file
//   there is replaced; a chain that loops fails with the reason.
// - A target that exists and is not a regular file (a device, a FIFO), or a
//   name for a descriptor the process has open (/dev/stdout), is written
//   directly, appending.
// A hard link to a replaced file keeps the old contents: the new file is a
// new inode.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // abandons a file that was not committed

    bool open(const std::string& target);
    bool isOpen() const { return file_ != nullptr; }

    void write(std::string_view text);

    // Flushes, syncs, closes and puts the file in place. False (with error()
    // set) if any write, the sync, the close or the rename failed; the
    // temporary is then gone.
    bool commit();
    // Closes and removes the temporary without touching the target.
    void abandon();

    const std::string& target() const { return target_; }

    // A scratch file for text that goes into `file` later, after text known
    // only at the end (a header that counts what follows): a temporary like
    // `file`'s, beside it, or in $TMPDIR (else /tmp) where `file` is written
    // directly or in place. It is never put in place: abandon (and the
    // destructor) removes it, as a signal does.
    bool openScratchFor(const OutputFile& file);
    // Appends everything written to the open scratch file (whose own errors
    // become this file's) and frees the scratch's disk blocks as they are
    // copied, so that the two together take little more room than one. The
    // copy is made by the kernel where both are regular files.
    bool appendScratch(OutputFile& scratch);
    // The bytes written so far, those still in the buffer among them.
    long long size() const { return written_ + static_cast<long long>(buffer_.size()); }
    // The directory of the file as written: the temporary's, or empty where
    // the target is written directly or in place.
    std::string directory() const;

    // The most memory a file's buffers hold: the gathering buffer (below
    // twice its limit, in a string that grows by doubling) and the C stream's.
    static constexpr std::size_t bufferLimit = std::size_t{1} << 16;
    static constexpr std::size_t bufferBound = 4 * bufferLimit + BUFSIZ;

    // Why the file could not be written, for the user: empty while all is well.
    const std::string& error() const { return error_; }

private:
    // Lines are gathered in buffer_ and handed to the C stream in pieces of
    // bufferLimit; a piece at least that long goes to the stream as it is.
    // Every mebibyte the disk is told to start writing what it has, so
    // that the sync before the rename finds little left to do.
    static constexpr long long writebackStride = 1LL << 20;

    void reset(const std::string& target);  // abandoned, and ready to open again
    void fail(const char* what, int errorNumber);
    void flushBuffer();
    void writeToStream(std::string_view text);
    void startWriteback();
    bool openTemporary(const std::string& finalPath, int& errorNumber, bool readable = false);
    bool takeOwnerAndPermissions(int descriptor, const struct ::stat& old);

    std::FILE* file_ = nullptr;
    std::string target_;
    std::string finalPath_;
    std::string temporaryPath_;  // empty when writing the target directly
    TemporarySlot slot_;
    std::string error_;
    std::string buffer_;
    bool writeFailed_ = false;
    bool syncOnCommit_ = false;
    bool mayBreakPipe_ = false;  // written directly: a FIFO, a device, a descriptor
    int writeErrno_ = 0;
    long long written_ = 0;          // bytes handed to the stream
    long long writebackStart_ = 0;   // bytes whose writeback has been started
};

}  // namespace corvane
