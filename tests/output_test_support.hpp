#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "slice/slice_family.hpp"

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends.
class ScratchDirectory {
public:
    ScratchDirectory() {
        static std::atomic<unsigned> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("corvane-test-" + std::to_string(::getpid()) + "-" +
                 std::to_string(serial.fetch_add(1)));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }
    bool empty() const { return std::filesystem::is_empty(path_); }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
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

inline const corvane::MaskitFamily& maskitFamily() {
    static const corvane::MaskitFamily family;
    return family;
}

// A run with rays for 1/2 only: the cusp of 0/1 is 2i, that of 1/2 is
// 1 + 1.5i with the positive ray 1 + 2i, 1 + 3.5i and the negative ray 1 + i,
// 1 + 0.5i; the viewport is 0, 1, 2, 3.
inline corvane::SliceComputation smallComputation() {
    corvane::SliceComputation computation(&maskitFamily());
    computation.points = {
        {{0, 1}, {0, 2}, {}, {}},
        {{1, 2}, {1, 1.5}, {{1, 2}, {1, 3.5}}, {{1, 1}, {1, 0.5}}},
    };
    computation.rayCount = 1;
    computation.viewport = {0, 1, 2, 3};
    return computation;
}
