#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// The manual page and the README's section must document every option that
// the program's own listing shows.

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

TEST(CertifyManual, ThePageAndTheReadmeDocumentEveryListedOption) {
    const auto options = listedOptions();
    ASSERT_EQ(options.size(), 10u);
    const std::string page = readFile(sourceDir / "man/corvane-certify.1");
    const std::string readme = readFile(sourceDir / "README.md");
    const std::string section = readme.substr(readme.find("\n## corvane-certify\n"));
    for (const auto& option : options) {
        // roff writes the minus of an option as \-
        // an option with a value as .BI, a flag as .B
        EXPECT_TRUE(page.find(".BI \\" + option + " ") != std::string::npos ||
                    page.find(".B \\" + option + "\n") != std::string::npos)
            << option;
        EXPECT_TRUE(section.find("| `" + option + " ") != std::string::npos ||
                    section.find("| `" + option + "` ") != std::string::npos)
            << option;
    }
}

}  // namespace
