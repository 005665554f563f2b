#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// The manual pages must format without a single groff warning, and the
// switches they describe must be those of the help listing, with the same
// defaults; the manual (docs/) links to them instead of copying their tables.

namespace fs = std::filesystem;

namespace {

bool isLowerWord(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

// The text between `open` and `close` in line, after position from; false
// when either is missing.
bool between(const std::string& line, const std::string& open, const std::string& close,
             std::string& found, std::size_t from = 0) {
    const std::size_t begin = line.find(open, from);
    if (begin == std::string::npos) return false;
    const std::size_t end = line.find(close, begin + open.size());
    if (end == std::string::npos) return false;
    found = line.substr(begin + open.size(), end - begin - open.size());
    return true;
}

const fs::path sourceDir = CORVANE_SOURCE_DIR;

std::vector<fs::path> manualPages() {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(sourceDir / "man")) {
        if (entry.path().extension() == ".1") pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

BinaryRun groffCheck(const fs::path& page, const ScratchDirectory& dir) {
    return runCommand("groff -man -ww -z " + shellQuote(page.string()), dir);
}

TEST(ManualPages, EveryPageFormatsWithoutWarnings) {
    const auto pages = manualPages();
    ASSERT_NE(std::find(pages.begin(), pages.end(), sourceDir / "man" / "corvane.1"), pages.end());
    ScratchDirectory dir;
    ASSERT_TRUE(haveTool("groff")) << "groff is needed (.ci/install-packages all installs it)";
    for (const auto& page : pages) {
        const BinaryRun run = groffCheck(page, dir);
        EXPECT_EQ(run.status, 0) << page;
        EXPECT_EQ(run.out, "") << page;
        EXPECT_EQ(run.err, "") << page;
    }
}

// The check above is only worth something if groff does report a fault.
TEST(ManualPages, BrokenPageIsReported) {
    ScratchDirectory dir;
    const fs::path broken = dir / "broken.1";
    std::ofstream(broken) << ".TH BROKEN 1\n.SH NAME\nbroken \\- a page\n.TP\n\\fQbad font\n"
                             ".XY unknown macro\n";
    const BinaryRun run = groffCheck(broken, dir);
    EXPECT_NE(run.err.find("warning: can't find font 'Q'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("warning: macro 'XY' not defined"), std::string::npos) << run.err;
}

// Switch name -> default as the help listing shows it: the value text, or
// for a pair of flags the name of the one in force.
using SwitchDefaults = std::map<std::string, std::string>;

// An entry of the help listing: its first line ("  name = value" or
// "  name, notname (default = name)") and, when the line under it is
// indented as one, its help text.
struct HelpEntry {
    std::string line;
    std::optional<std::string> text;
};

std::vector<HelpEntry> helpListingEntries() {
    ScratchDirectory dir;
    const auto lines = splitLines(runBinary({"-h"}, dir).out);
    std::vector<HelpEntry> entries;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        HelpEntry entry{line, std::nullopt};
        if (i + 1 < lines.size() && lines[i + 1].rfind("    ", 0) == 0) {
            entry.text = lines[i + 1].substr(4);
        }
        entries.push_back(entry);
    }
    return entries;
}

SwitchDefaults helpListingDefaults() {
    SwitchDefaults defaults;
    for (const HelpEntry& entry : helpListingEntries()) {
        const std::string& line = entry.line;
        const std::size_t comma = line.find(", not");
        const std::size_t equals = line.find(" = ");
        std::string inForce;
        if (comma != std::string::npos && between(line, "(default = ", ")", inForce)) {
            const std::string name = line.substr(2, comma - 2);
            EXPECT_TRUE(isLowerWord(name) && isLowerWord(inForce)) << line;
            defaults[name] = "-" + inForce;
            defaults["not" + name] = "-" + inForce;
        } else if (equals != std::string::npos) {
            const std::string name = line.substr(2, equals - 2);
            EXPECT_TRUE(isLowerWord(name)) << line;
            const std::string value = line.substr(equals + 3);
            defaults[name] = value.empty() ? "none" : value;
        }
    }
    return defaults;
}

// Switch name -> its help text in the listing (the line under its entry);
// both flags of a pair share one.
std::map<std::string, std::string> helpListingTexts() {
    std::map<std::string, std::string> texts;
    for (const HelpEntry& entry : helpListingEntries()) {
        if (!entry.text) continue;
        const std::string& line = entry.line;
        const std::string& text = *entry.text;
        const std::size_t comma = line.find(", not");
        const std::size_t equals = line.find(" = ");
        if (comma != std::string::npos) {
            texts[line.substr(2, comma - 2)] = text;
            texts["not" + line.substr(2, comma - 2)] = text;
        } else if (equals != std::string::npos) {
            texts[line.substr(2, equals - 2)] = text;
        }
    }
    return texts;
}

std::string withoutRoff(std::string text) {
    for (const char* code : {"\\fB", "\\fR", "\\fI", "\\fP"}) {
        for (std::size_t at; (at = text.find(code)) != std::string::npos;) text.erase(at, 3);
    }
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The first word after "Default: ", without a closing full stop.
std::string firstWord(const std::string& text) {
    std::string word = text.substr(0, text.find(' '));
    if (!word.empty() && word.back() == '.') word.pop_back();
    return word;
}

std::vector<std::string> switchNames(const std::string& text) {
    std::vector<std::string> names;
    // A "-" not after another "-" or a letter, then lower-case letters.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-') continue;
        if (i > 0 && (text[i - 1] == '-' || (text[i - 1] >= 'a' && text[i - 1] <= 'z'))) continue;
        std::size_t end = i + 1;
        while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
        if (end > i + 1) names.push_back(text.substr(i + 1, end - i - 1));
    }
    return names;
}

// Calls fn(line, tagNames) for each line of the OPTIONS section of a manual
// page; tagNames are the switches of the tag line of the latest ".TP" entry,
// and fn may clear them once it has used them.
template <typename Fn>
void forEachOptionsLine(const std::string& page, Fn fn) {
    const auto lines = splitLines(page);
    bool inOptions = false;
    std::vector<std::string> tagNames;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (!inOptions) continue;
        if (line == ".TP" && i + 1 < lines.size()) {
            tagNames = switchNames(withoutRoff(lines[i + 1]));
        }
        fn(line, tagNames);
    }
}

// Each ".TP" entry of the OPTIONS section: the switches of its tag line and
// the first word of its "Default: " sentence.
SwitchDefaults manualPageDefaults(const std::string& page) {
    SwitchDefaults defaults;
    forEachOptionsLine(page, [&](const std::string& line, std::vector<std::string>& tagNames) {
        const std::size_t at = line.find("Default: ");
        if (at == std::string::npos) return;
        for (const auto& name : tagNames) {
            EXPECT_EQ(defaults.count(name), 0u) << "-" << name << " described twice";
            defaults[name] = firstWord(withoutRoff(line.substr(at + 9)));
        }
        // A second "Default: " in the same entry names no switch.
        tagNames.clear();
    });
    return defaults;
}

// Switch name -> the help text that its manual page entry quotes in the
// line: Listed by \fB\-h\fR as \(lqTEXT\(rq.
std::map<std::string, std::string> manualPageListedTexts(const std::string& page) {
    std::map<std::string, std::string> texts;
    const std::string open = "Listed by \\fB\\-h\\fR as \\(lq";
    const std::string close = "\\(rq.";
    const auto quoted = [&](const std::string& line, const std::vector<std::string>& tagNames) {
        std::string text;
        if (!between(line, open, close, text)) return;
        for (std::size_t at; (at = text.find("\\(aq")) != std::string::npos;) {
            text.replace(at, 4, "'");
        }
        for (const auto& name : tagNames) texts[name] = text;
    };
    forEachOptionsLine(page, quoted);
    return texts;
}

TEST(ManualPages, HelpListingParsesIntoAllTwentySwitches) {
    const SwitchDefaults listing = helpListingDefaults();
    EXPECT_EQ(listing.size(), 20u);
    EXPECT_EQ(listing.at("qmax"), "80");
    EXPECT_EQ(listing.at("notpray"), "-pray");
    EXPECT_EQ(listing.at("icanosave"), "-noticanosave");
    EXPECT_EQ(listing.at("text"), "none");
}

TEST(ManualPages, ManualPageDescribesEverySwitchWithItsDefault) {
    const SwitchDefaults page = manualPageDefaults(readFile(sourceDir / "man" / "corvane.1"));
    EXPECT_EQ(page, helpListingDefaults());
}

// The terse texts of the listing are quoted in the page, so that a reader
// of either finds the other.
TEST(ManualPages, ManualPageQuotesTheHelpTextOfEverySwitch) {
    const auto listing = helpListingTexts();
    EXPECT_EQ(listing.size(), 20u);
    EXPECT_EQ(listing.at("maxacc"), "Ray max accuracy");
    EXPECT_EQ(manualPageListedTexts(readFile(sourceDir / "man" / "corvane.1")), listing);
}

// The option tables live in the manual pages alone: no page of the manual
// and not the front page holds a table row that begins with a switch of
// corvane's listing, which would have to be kept in step by hand.
TEST(ManualPages, TheManualLinksToThePagesInsteadOfCopyingTheirTables) {
    std::vector<fs::path> documents = {sourceDir / "README.md"};
    for (const char* folder : {"docs", "docs/design"}) {
        for (const auto& entry : fs::directory_iterator(sourceDir / folder)) {
            if (entry.path().extension() == ".md") documents.push_back(entry.path());
        }
    }
    const SwitchDefaults listing = helpListingDefaults();
    ASSERT_EQ(listing.size(), 20u);
    for (const auto& document : documents) {
        for (const std::string& line : splitLines(readFile(document))) {
            if (line.rfind("| `-", 0) != 0) continue;
            for (const auto& name : switchNames(line.substr(0, line.find(" | ", 2)))) {
                EXPECT_EQ(listing.count(name), 0u) << document << ": " << line;
            }
        }
    }
    // The pages it links to are there.
    for (const char* page : {"corvane.1", "corvane-certify.1", "corvane-limit.1", "corvane-plot.1",
                             "corvane-dimension.1"}) {
        EXPECT_TRUE(fs::exists(sourceDir / "man" / page)) << page;
        EXPECT_NE(readFile(sourceDir / "docs/conventions-and-exit-statuses.md")
                      .find(std::string("(../man/") + page + ")"),
                  std::string::npos)
            << page;
    }
}

// A heading's anchor as the forges make it: lower case, blanks to '-', and
// every other character but letters, digits, '-' and '_' dropped.
std::string headingAnchor(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u) || c == '-' || c == '_') {
            anchor += static_cast<char>(std::tolower(u));
        } else if (c == ' ') {
            anchor += '-';
        }
    }
    return anchor;
}

// Every link of the front page, the manual and the measurements that leads
// into the tree leads to a file that is there, and to a heading of it where
// it names one.
TEST(ManualPages, EveryLinkOfTheManualLeadsToAFileAndHeading) {
    EXPECT_EQ(headingAnchor("PostScript picture (`-ps`)"), "postscript-picture--ps");
    std::vector<fs::path> documents = {sourceDir / "README.md", sourceDir / "bench/RESULTS.md"};
    for (const char* folder : {"docs", "docs/design"}) {
        for (const auto& entry : fs::directory_iterator(sourceDir / folder)) {
            if (entry.path().extension() == ".md") documents.push_back(entry.path());
        }
    }
    const auto anchorsOf = [](const fs::path& page) {
        std::vector<std::string> anchors;
        for (const std::string& line : splitLines(readFile(page))) {
            if (line.rfind("#", 0) != 0) continue;
            const std::size_t text = line.find_first_not_of("# ");
            if (text != std::string::npos) anchors.push_back(headingAnchor(line.substr(text)));
        }
        return anchors;
    };
    std::size_t links = 0;
    for (const auto& document : documents) {
        const std::string text = readFile(document);
        for (std::size_t at = 0; (at = text.find("](", at)) != std::string::npos;) {
            const std::size_t end = text.find(')', at);
            ASSERT_NE(end, std::string::npos) << document;
            const std::string target = text.substr(at + 2, end - at - 2);
            at = end;
            if (target.rfind("http", 0) == 0) continue;
            ++links;
            const std::size_t hash = target.find('#');
            const std::string path = target.substr(0, hash);
            const fs::path file = path.empty() ? document : document.parent_path() / path;
            ASSERT_TRUE(fs::exists(file)) << document << ": " << target;
            if (hash == std::string::npos) continue;
            const auto anchors = anchorsOf(file);
            EXPECT_NE(std::find(anchors.begin(), anchors.end(), target.substr(hash + 1)), anchors.end())
                << document << ": " << target;
        }
    }
    EXPECT_GE(links, 30u);
}

// Every file or folder of the tree that the front page, the manual or the
// measurements name in code quotes (`src/...`, `tests/...`, ...) is there:
// the tests and sources move, and a page must follow them.
TEST(ManualPages, EveryPathTheManualNamesIsThere) {
    std::vector<fs::path> documents = {sourceDir / "README.md", sourceDir / "bench/RESULTS.md"};
    for (const char* folder : {"docs", "docs/design"}) {
        for (const auto& entry : fs::directory_iterator(sourceDir / folder)) {
            if (entry.path().extension() == ".md") documents.push_back(entry.path());
        }
    }
    const std::regex quoted("`((src|tests|examples|bench|man|cmake|python|fuzz|docs|\\.ci)/[A-Za-z0-9_./-]*)`");
    std::size_t paths = 0;
    for (const auto& document : documents) {
        const std::string text = readFile(document);
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
            ++paths;
            EXPECT_TRUE(fs::exists(sourceDir / (*it)[1].str())) << document << ": " << (*it)[1];
        }
    }
    EXPECT_GE(paths, 20u);
}

// The parsers must see a wrong default, or the comparisons above prove
// nothing.
TEST(ManualPages, ParsersNoticeAWrongDefault) {
    const std::string page =
        ".SH OPTIONS\n.TP\n.BI \\-qmax \" n\"\nOrder.\nDefault: 81.\n"
        ".TP\n.B \\-pray\\fR, \\fB\\-notpray\nRays.\nDefault: \\fB\\-notpray\\fR.\n";
    const SwitchDefaults parsed = manualPageDefaults(page);
    EXPECT_EQ(parsed, (SwitchDefaults{{"qmax", "81"}, {"pray", "-notpray"},
                                      {"notpray", "-notpray"}}));
    const auto quoted = manualPageListedTexts(
        ".SH OPTIONS\n.TP\n.BI \\-tda \" file\"\nRun.\n"
        "Listed by \\fB\\-h\\fR as \\(lqdon\\(aqt run\\(rq.\nDefault: none.\n");
    EXPECT_EQ(quoted, (std::map<std::string, std::string>{{"tda", "don't run"}}));
}

}  // namespace
