#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// Every refusal and warning that the README's table of messages lists is
// printed, as a line of its own, in a situation that calls for it, and the
// run then ends with the status the table gives.

namespace fs = std::filesystem;

namespace {

struct MessageRow {
    std::string message;
    std::string run;  // "ends, 255" or "goes on"
};

// The rows | `message` | meaning | run | of the table under "Exit statuses
// and messages".
std::vector<MessageRow> readmeMessageRows() {
    const auto lines = splitLines(readFile(fs::path(CORVANE_SOURCE_DIR) / "README.md"));
    std::vector<MessageRow> rows;
    bool inSection = false;
    for (const std::string& line : lines) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Exit statuses and messages";
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        const std::size_t endOfMessage = line.find("` | ");
        const std::size_t lastBar = line.rfind(" | ");
        if (endOfMessage == std::string::npos || lastBar <= endOfMessage) continue;
        rows.push_back({line.substr(3, endOfMessage - 3),
                        line.substr(lastBar + 3, line.size() - lastBar - 5)});
    }
    return rows;
}

// The messages that the manual page's DIAGNOSTICS section lists, one
// ".TP" entry each, its tag in bold.
std::vector<std::string> manualPageMessages() {
    const auto lines = splitLines(readFile(fs::path(CORVANE_SOURCE_DIR) / "man" / "corvane.1"));
    std::vector<std::string> messages;
    bool inSection = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind(".SH", 0) == 0) inSection = lines[i] == ".SH DIAGNOSTICS";
        if (!inSection || lines[i] != ".TP" || lines[i + 1].rfind(".B ", 0) != 0) continue;
        std::string message = lines[i + 1].substr(3);
        for (std::size_t at; (at = message.find("\\-")) != std::string::npos;) message.erase(at, 1);
        messages.push_back(message);
    }
    return messages;
}

// A situation for each message: the arguments of a run in a directory that
// holds data.txt, the text file of a small run.
const std::map<std::string, std::vector<std::string>> situations = {
    {"Error in argument to -zoom", {"-zoom", "data.txt 1/3,1/2"}},
    {"p1/q1 must have p1 >= 0 and q1 >= 1.", {"-zoom", "data.txt:1/0,1/2"}},
    {"p1/q1 must be smaller than p2/q2.", {"-zoom", "data.txt:1/2,1/3", "-qmax", "3"}},
    {"Failed to load zoom file.", {"-zoom", "missing.txt:1/3,1/2"}},
    {"Could not find those fractions in that datafile.", {"-zoom", "data.txt:1/3,2/4"}},
    {"Aspect ratio (-ar) must be a positive number.", {"-ar", "0"}},
};

TEST(ReadmeMessages, TableListsTheRefusalsAndTheWarning) {
    const auto rows = readmeMessageRows();
    EXPECT_EQ(rows.size(), situations.size());
    for (const auto& row : rows) {
        EXPECT_TRUE(row.run == "ends, 255" || row.run == "goes on") << row.message << ": " << row.run;
    }
}

TEST(ReadmeMessages, ManualPageListsTheSameMessages) {
    std::vector<std::string> readme;
    for (const auto& row : readmeMessageRows()) readme.push_back(row.message);
    EXPECT_EQ(manualPageMessages(), readme);
}

TEST(ReadmeMessages, EachMessageIsPrintedWithTheStatusTheReadmeGives) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-qmax", "3", "-notpray", "-notnray", "-text", "data.txt"}, dir).status, 0);
    for (const auto& row : readmeMessageRows()) {
        SCOPED_TRACE(row.message);
        const auto situation = situations.find(row.message);
        ASSERT_NE(situation, situations.end()) << "no situation for this message";
        const BinaryRun run = runBinary(situation->second, dir);
        const auto lines = splitLines(run.out);
        EXPECT_NE(std::find(lines.begin(), lines.end(), row.message), lines.end()) << run.out;
        EXPECT_EQ(run.status, row.run == "goes on" ? 0 : 255);
    }
}

}  // namespace
