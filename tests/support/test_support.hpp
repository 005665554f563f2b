#pragma once

// The helpers all test files share: a scratch directory, whole files and
// their lines, printf's %g text, the text p/q, the argument vector of a run
// and the header of a PNG picture.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "slice/fraction.hpp"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends (also when a test took away its
// permissions).
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            const std::error_code error(errno, std::generic_category());
            throw std::filesystem::filesystem_error("mkdtemp", pattern, error);
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    bool empty() const { return std::filesystem::is_empty(path_); }

private:
    std::filesystem::path path_;
};

// The names in a directory, sorted.
inline std::vector<std::string> directoryEntries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a text, each without its newline; a last line without a
// newline counts too.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The C library's own "%.<precision>g" text of x, the yardstick for the
// program's number formatting.
inline std::string printfG(double x, int precision) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, x);
    return buffer;
}

inline std::string fractionText(const corvane::Fraction& f) {
    return std::to_string(f.p) + "/" + std::to_string(f.q);
}

// The argc and argv of a run of the program named `program` with these
// arguments; the strings live as long as the object.
class ArgumentVector {
public:
    explicit ArgumentVector(std::vector<std::string> arguments,
                            const std::string& program = "corvane")
        : strings_(std::move(arguments)) {
        strings_.insert(strings_.begin(), program);
        for (const std::string& s : strings_) pointers_.push_back(s.c_str());
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    int argc() const { return static_cast<int>(pointers_.size()); }
    const char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<const char*> pointers_;
};

// The four bytes at `at` as one big-endian number, as PNG stores its sizes.
inline std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// The PNG signature and the width and height in the header that follows it.
inline void expectPngSize(const std::string& bytes, std::uint32_t width, std::uint32_t height) {
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bigEndian(bytes, 16), width);
    EXPECT_EQ(bigEndian(bytes, 20), height);
}
