#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// Every refusal and warning that corvane's manual page lists under
// DIAGNOSTICS is printed, as a line of its own, in a situation that calls
// for it, and the run then ends as the page says: it goes on (status 0) where
// the entry says so, and is refused with the status that EXIT STATUS gives a
// refused zoom request or aspect ratio (255) otherwise.

namespace fs = std::filesystem;

namespace {

struct MessageEntry {
    std::string message;
    bool goesOn;  // the entry says the run goes on
};

std::string withoutRoff(std::string text) {
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The ".TP" entries of the DIAGNOSTICS section whose tag is in bold: the
// message and whether its text says that the run goes on.
std::vector<MessageEntry> manualPageMessages(const std::string& page) {
    const auto lines = splitLines(page);
    std::vector<MessageEntry> entries;
    bool inSection = false;
    bool inEntry = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind(".SH", 0) == 0) inSection = lines[i] == ".SH DIAGNOSTICS";
        if (!inSection) {
            inEntry = false;
            continue;
        }
        if (lines[i] == ".TP" && lines[i + 1].rfind(".B ", 0) == 0) {
            entries.push_back({withoutRoff(lines[i + 1].substr(3)), false});
            inEntry = true;
            ++i;
            continue;
        }
        // A paragraph or another entry ends the entry's text.
        if (lines[i] == ".PP" || lines[i] == ".TP") inEntry = false;
        if (inEntry && lines[i].find("goes on") != std::string::npos) entries.back().goesOn = true;
    }
    return entries;
}

std::string pageText() { return readFile(fs::path(CORVANE_SOURCE_DIR) / "man" / "corvane.1"); }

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

TEST(ManualPageMessages, DiagnosticsListTheRefusalsAndTheWarning) {
    const auto entries = manualPageMessages(pageText());
    EXPECT_EQ(entries.size(), situations.size());
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const MessageEntry& e) { return e.goesOn; }),
              1);
    // The status of a refusal, as EXIT STATUS gives it.
    const std::string page = pageText();
    const std::size_t status = page.find(".SH EXIT STATUS");
    ASSERT_NE(status, std::string::npos);
    const std::size_t refused = page.find(".B 255\n", status);
    ASSERT_NE(refused, std::string::npos);
    EXPECT_NE(page.find("a refused zoom request, an aspect ratio", refused), std::string::npos);
}

// The reader must tell a warning from a refusal, or the check below proves
// nothing.
TEST(ManualPageMessages, ReaderTellsAWarningFromARefusal) {
    const auto entries = manualPageMessages(
        ".SH DIAGNOSTICS\nText.\n.TP\n.B First \\-x\nThe run is refused.\n.TP\n.B Second\n"
        "A warning: the run goes on.\n.PP\nOthers: the run goes on.\n.SH EXAMPLES\n.TP\n"
        ".B Not a message\ngoes on\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "First -x");
    EXPECT_FALSE(entries[0].goesOn);
    EXPECT_EQ(entries[1].message, "Second");
    EXPECT_TRUE(entries[1].goesOn);
}

TEST(ManualPageMessages, EachMessageIsPrintedWithTheStatusThePageGives) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-qmax", "3", "-notpray", "-notnray", "-text", "data.txt"}, dir).status, 0);
    for (const auto& entry : manualPageMessages(pageText())) {
        SCOPED_TRACE(entry.message);
        const auto situation = situations.find(entry.message);
        ASSERT_NE(situation, situations.end()) << "no situation for this message";
        const BinaryRun run = runBinary(situation->second, dir);
        const auto lines = splitLines(run.out);
        EXPECT_NE(std::find(lines.begin(), lines.end(), entry.message), lines.end()) << run.out;
        EXPECT_EQ(run.status, entry.goesOn ? 0 : 255);
    }
}

}  // namespace
