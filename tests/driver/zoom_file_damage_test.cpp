#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_binary.hpp"

namespace {

// A file of an earlier run, with its text changed by edit.
void writeEdited(const ScratchDirectory& dir, const std::string& name,
                 std::string (*edit)(const std::string&)) {
    std::ofstream(dir / name, std::ios::binary) << edit(readFile(dir / "out.txt"));
}

TEST(DamagedZoomFile, RefusedWithTheFileAndTheLine) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "out.txt", "-qmax", "40", "-notpray", "-notnray"}, dir).status, 0);
    // The record of 1/37 cut after "1 3": the file now ends inside its last
    // record, which must not pass for the start of 1/3.
    writeEdited(dir, "cut.txt", [](const std::string& text) {
        return text.substr(0, text.find(" 1 37\n") + 4);
    });
    // The file ends before its count of records.
    writeEdited(dir, "short.txt", [](const std::string& text) {
        return text.substr(0, text.find(" 1 37\n") + 6);
    });
    std::filesystem::create_directory(dir / "folder");

    struct Case {
        std::string file;
        std::string errors;
    };
    const Case cases[] = {
        {"cut.txt",
         "corvane: zoom file cut.txt, line 9: the file ends inside boundary record 5 of 490 (it "
         "is cut short)\n"},
        {"short.txt",
         "corvane: zoom file short.txt, line 10: the file ends after 5 of its 490 boundary records "
         "(it is cut short)\n"},
        {"folder", "corvane: zoom file folder: is a directory, not a data file\n"},
    };
    for (const Case& c : cases) {
        const BinaryRun run = runBinary({"-zoom", c.file + ":1/3,1/2", "-qmax", "40"}, dir);
        EXPECT_EQ(run.status, 255) << c.file;
        EXPECT_EQ(run.out, "Failed to load zoom file.\n") << c.file;
        EXPECT_EQ(run.err, c.errors) << c.file;
    }
}

// A start cusp that is not a finite number would make every cusp of the
// walk NaN: the zoom is refused with the record's line, and nothing is
// written; corvane-limit's -data refuses the same record in the same words.
// The record of 1/3 is line 8 of a file of order 5 (0/1, 1/5, 1/4, 1/3).
TEST(DamagedZoomFile, AStartCuspThatIsNotFiniteIsRefusedWithItsLine) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "out.txt", "-qmax", "5", "-notpray", "-notnray"}, dir).status, 0);
    const std::string lines = readFile(dir / "out.txt");
    std::string before, after;  // the file around line 8
    {
        std::size_t at = 0;
        for (int line = 1; line < 8; ++line) at = lines.find('\n', at) + 1;
        before = lines.substr(0, at);
        ASSERT_EQ(lines.substr(at, lines.find('\n', at) - at).substr(lines.find('\n', at) - at - 4),
                  " 1 3");
        after = lines.substr(lines.find('\n', at));
    }
    for (const std::string cusp : {"nan nan", "0.2 inf", "-inf 1.8", "nan 1.8"}) {
        std::ofstream(dir / "bad.txt", std::ios::binary) << before << cusp << " 1 3" << after;
        const std::string fault =
            "bad.txt, line 8: the cusp of 1/3 is not a finite number (" + cusp + ")\n";
        const BinaryRun run =
            runBinary({"-zoom", "bad.txt:1/3,1/2", "-qmax", "8", "-text", "zoom.txt"}, dir);
        EXPECT_EQ(run.status, 255) << cusp;
        EXPECT_EQ(run.out, "Failed to load zoom file.\n") << cusp;
        EXPECT_EQ(run.err, "corvane: zoom file " + fault) << cusp;
        EXPECT_FALSE(std::filesystem::exists(dir / "zoom.txt")) << cusp;
        const BinaryRun limit = runProgram(
            CORVANE_LIMIT_BINARY, {"-cusp", "1/3", "-data", "bad.txt", "-text", "limit.txt"}, dir);
        EXPECT_EQ(limit.status, 2) << cusp;
        EXPECT_EQ(limit.err, "corvane-limit: data file " + fault) << cusp;
        EXPECT_FALSE(std::filesystem::exists(dir / "limit.txt")) << cusp;
    }
}

// The program's own nan and inf values are read back: a record holding them
// neither ends the reading nor hides the records after it, and only the
// start's own cusp must be finite.
TEST(DamagedZoomFile, NanAndInfRecordsAreReadBack) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "out.txt", "-qmax", "12", "-notpray", "-notnray"}, dir).status, 0);
    writeEdited(dir, "nan.txt", [](const std::string& text) {
        std::string edited = text;
        const std::size_t record = edited.find(" 1 12\n");
        const std::size_t begin = edited.rfind('\n', record) + 1;
        return edited.replace(begin, record - begin, "nan -inf");
    });
    const BinaryRun run =
        runBinary({"-zoom", "nan.txt:1/3,1/2", "-qmax", "12", "-text", "zoom.txt"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const BinaryRun plain =
        runBinary({"-zoom", "out.txt:1/3,1/2", "-qmax", "12", "-text", "plain.txt"}, dir);
    ASSERT_EQ(plain.status, 0);
    // The start cusp of 1/3 comes after the changed record and is the same.
    EXPECT_EQ(readFile(dir / "zoom.txt"), readFile(dir / "plain.txt"));
}


// A cusp as large as the largest double is written 1.79769313486232e+308,
// just past it; the zoom reads it back as that double, and the file of the
// zoom run writes it again in the same text.
TEST(DamagedZoomFile, LargestDoubleAsWrittenIsReadBack) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "out.txt", "-qmax", "12", "-notpray", "-notnray"}, dir).status, 0);
    writeEdited(dir, "huge.txt", [](const std::string& text) {
        std::string edited = text;
        const std::size_t record = edited.find(" 1 3\n");
        const std::size_t begin = edited.rfind('\n', record) + 1;
        const std::size_t blank = edited.find(' ', begin);
        return edited.replace(begin, blank - begin, "1.79769313486232e+308");
    });
    const BinaryRun run = runBinary(
        {"-zoom", "huge.txt:1/3,1/2", "-qmax", "4", "-notpray", "-notnray", "-text", "zoom.txt"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = splitLines(readFile(dir / "zoom.txt"));
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[4].rfind("1.79769313486232e+308 ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[4].substr(lines[4].size() - 4), " 1 3");
}

}  // namespace

namespace {

// The zoom file may be a pipe, read once from its start: a compressed
// earlier run, decompressed on the fly by the shell.
TEST(DamagedZoomFile, APipeIsReadLikeTheFile) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "out.txt", "-qmax", "12", "-notpray", "-notnray"}, dir).status, 0);
    const std::string program = shellQuote(CORVANE_BINARY);
    const BinaryRun piped = runCommand(
        "bash -c " + shellQuote(program + " -qmax 12 -notpray -notnray -text piped.txt -zoom "
                                          "<(cat out.txt):1/3,1/2"),
        dir);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    const BinaryRun plain = runBinary(
        {"-qmax", "12", "-notpray", "-notnray", "-text", "plain.txt", "-zoom", "out.txt:1/3,1/2"}, dir);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(readFile(dir / "piped.txt"), readFile(dir / "plain.txt"));
    // 1/3 to 1/2 in order 12: 1/3, 4/11, 3/8, 2/5, 5/12, 3/7, 4/9, 5/11, 1/2.
    EXPECT_NE(readFile(dir / "piped.txt").find("\n9 points in total\n"), std::string::npos);
}

}  // namespace
