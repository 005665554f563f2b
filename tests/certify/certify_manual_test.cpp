#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// The manual page must document every option that the program's own listing
// shows, and no other; the manual (docs/corvane-certify.md) links to it.

namespace {

const std::filesystem::path sourceDir = CORVANE_SOURCE_DIR;

// The options of the help listing: its lines that begin "  -name".
std::vector<std::string> listedOptions() {
    ScratchDirectory dir;
    const BinaryRun run = runCertifyBinary({"-h"}, dir);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> options;
    for (const auto& line : splitLines(run.out)) {
        if (line.rfind("  -", 0) != 0) continue;
        options.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return options;
}

// The options a manual page describes: its ".B \-name" and ".BI \-name"
// tag lines in OPTIONS.
std::vector<std::string> pageOptions(const std::string& page) {
    std::vector<std::string> options;
    bool inOptions = false;
    for (const auto& line : splitLines(page)) {
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (!inOptions) continue;
        for (const char* tag : {".B \\-", ".BI \\-"}) {
            if (line.rfind(tag, 0) != 0) continue;
            const std::string rest = line.substr(std::string(tag).size());
            options.push_back("-" + rest.substr(0, rest.find_first_of(" \\")));
        }
    }
    return options;
}

TEST(CertifyManual, ThePageDocumentsExactlyTheListedOptions) {
    auto options = listedOptions();
    ASSERT_EQ(options.size(), 11u);
    auto described = pageOptions(readFile(sourceDir / "man/corvane-certify.1"));
    std::sort(options.begin(), options.end());
    std::sort(described.begin(), described.end());
    described.erase(std::unique(described.begin(), described.end()), described.end());
    EXPECT_EQ(described, options);
}

}  // namespace
