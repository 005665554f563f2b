#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"
#include "version_text.hpp"

// The licence and the citation: LICENSE holds the GNU GPL version 2 with the
// "or any later version" notice, CITATION.cff names the version the build
// was configured with and the same licence, and every program's --version
// ends with the one licence line.

namespace fs = std::filesystem;

namespace {

const fs::path sourceDir = CORVANE_SOURCE_DIR;

// The value of a top-level "key: value" line of CITATION.cff.
std::string citationField(const std::string& key) {
    const std::string text = readFile(sourceDir / "CITATION.cff");
    std::smatch match;
    const std::regex line("(^|\n)" + key + ": *([^\n]*)");
    EXPECT_TRUE(std::regex_search(text, match, line)) << key;
    return match.size() > 2 ? match[2].str() : "";
}

TEST(Licence, LicenseFileIsTheGplVersion2OrLater) {
    const std::string text = readFile(sourceDir / "LICENSE");
    const std::string notice = std::regex_replace(text.substr(0, 2000), std::regex("\\s+"), " ");
    EXPECT_NE(notice.find("either version 2 of the License, or (at your option) any later version"),
              std::string::npos);
    EXPECT_NE(notice.find("GPL-2.0-or-later"), std::string::npos);
    // The licence's own text, whole: Debian keeps the same text.
    const fs::path debian = "/usr/share/common-licenses/GPL-2";
    if (fs::exists(debian)) {
        const std::string gpl = readFile(debian);
        ASSERT_GE(text.size(), gpl.size());
        EXPECT_EQ(text.substr(text.size() - gpl.size()), gpl);
    }
    EXPECT_NE(text.find("GNU GENERAL PUBLIC LICENSE\n                       Version 2, June 1991"),
              std::string::npos);
    EXPECT_NE(text.find("END OF TERMS AND CONDITIONS"), std::string::npos);
}

TEST(Licence, CitationNamesThisVersionAndTheLicence) {
    EXPECT_EQ(readFile(sourceDir / "CITATION.cff").rfind("cff-version: 1.2.0\n", 0), 0u);
    EXPECT_EQ(citationField("version"), CORVANE_PROJECT_VERSION);
    EXPECT_EQ(citationField("license"), "GPL-2.0-or-later");
    EXPECT_TRUE(std::regex_match(citationField("date-released"),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    EXPECT_NE(citationField("title"), "");
    EXPECT_NE(readFile(sourceDir / "CITATION.cff").find("- name: The corvane developers\n"),
              std::string::npos);
    // The licence line that --version prints names the same licence.
    EXPECT_NE(licenseLine.find(" " + citationField("license") + ": "), std::string::npos);
}

TEST(Licence, EveryProgramPrintsItsVersionAndTheLicence) {
    struct Program {
        std::string name;
        std::string path;
    };
    std::vector<Program> programs = {{"corvane", CORVANE_BINARY},
                                     {"corvane-limit", CORVANE_LIMIT_BINARY},
                                     {"corvane-dimension", CORVANE_DIMENSION_BINARY},
                                     {"corvane-plot", CORVANE_PLOT}};
    if (CORVANE_CERTIFY_BUILT) {
        programs.push_back({"corvane-certify",
                            (fs::path(CORVANE_BUILD_DIR) / "src/certify/corvane-certify").string()});
    }
    ScratchDirectory dir;
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        const BinaryRun run = runCommand(shellQuote(program.path) + " --version", dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, expectedVersionText(program.name, CORVANE_PROJECT_VERSION));
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(dir.empty());
}

}  // namespace
