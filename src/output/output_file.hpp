#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace corvane {

// Every result file is written through this. A regular target is written
// under a temporary name in its own directory and renamed over the target only
// once it is complete and closed without error, so a run that fails part-way
// leaves an earlier file of that name untouched. A target that exists and is
// not a regular file (a device, a FIFO) is written directly. A symbolic link
// is followed and the file it points to is replaced.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // abandons a file that was not committed

    bool open(const std::string& target);
    bool isOpen() const { return file_ != nullptr; }

    void write(std::string_view text);

    // Flushes, closes and puts the file in place. False (with error() set) if
    // any write, the close or the rename failed; the temporary is then gone.
    bool commit();
    // Closes and removes the temporary without touching the target.
    void abandon();

    const std::string& target() const { return target_; }
    // Why the file could not be written, for the user: empty while all is well.
    const std::string& error() const { return error_; }

private:
    // Lines are gathered here and handed to the C stream in large pieces.
    static constexpr std::size_t bufferLimit = std::size_t{1} << 16;

    void fail(const char* what, int errorNumber);
    void flushBuffer();

    std::FILE* file_ = nullptr;
    std::string target_;
    std::string finalPath_;
    std::string temporaryPath_;  // empty when writing the target directly
    std::string error_;
    std::string buffer_;
    bool writeFailed_ = false;
    int writeErrno_ = 0;
};

}  // namespace corvane
