#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// Every program refuses, before it reads or computes anything, an output
// that would replace the file the run reads or another output of the same
// run: one line on standard error names both, the status is the program's
// status for input it cannot use, and no file is written or changed.

namespace fs = std::filesystem;

namespace {

// How one program is run on the data file `input` with the outputs `first`
// and, when not empty, `second` (each one of its file switches), and what it
// calls them.
struct Program {
    std::string label;
    std::string binary;
    int refusedStatus;
    std::string inputRole;
    std::string firstRole;
    std::string secondRole;
    std::function<std::vector<std::string>(const std::string& input, const std::string& first,
                                           const std::string& second)>
        arguments;
};

std::vector<Program> programs() {
    std::vector<Program> list;
    list.push_back({"corvane", CORVANE_BINARY, 255, "the data file of -zoom", "-text", "-ps",
                    [](const std::string& input, const std::string& first, const std::string& second) {
                        std::vector<std::string> args = {"-qmax", "7", "-notpray", "-notnray",
                                                         "-zoom", input + ":1/3,1/2", "-text", first};
                        if (!second.empty()) args.insert(args.end(), {"-ps", second});
                        return args;
                    }});
    list.push_back({"corvane-limit", CORVANE_LIMIT_BINARY, 2, "the data file of -data", "-text", "-svg",
                    [](const std::string& input, const std::string& first, const std::string& second) {
                        std::vector<std::string> args = {"-cusp", "1/3", "-data", input, "-eps", "0.01",
                                                         "-text", first};
                        if (!second.empty()) args.insert(args.end(), {"-svg", second});
                        return args;
                    }});
#ifdef CORVANE_CERTIFY_BINARY
    list.push_back({"corvane-certify", CORVANE_CERTIFY_BINARY, 2, "the data file", "-report", "-out",
                    [](const std::string& input, const std::string& first, const std::string& second) {
                        std::vector<std::string> args = {"-report", first};
                        if (!second.empty()) args.insert(args.end(), {"-digits", "5", "-out", second});
                        args.push_back(input);
                        return args;
                    }});
#endif
    return list;
}

// The files of the run's directory with their bytes.
std::vector<std::pair<std::string, std::string>> directoryContents(const ScratchDirectory& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        files.emplace_back(fs::relative(entry.path(), dir.path()).string(), readFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The data file run.txt of a small run, reached also through the symbolic
// link link.txt and the hard link hard.txt; copy.txt holds the same bytes as
// a file of its own; sub/ is a directory, reached also through the link
// dirlink.
void prepare(const ScratchDirectory& dir) {
    ASSERT_EQ(runBinary({"-qmax", "5", "-notpray", "-notnray", "-text", "run.txt"}, dir).status, 0);
    fs::create_symlink("run.txt", dir / "link.txt");
    fs::create_hard_link(dir / "run.txt", dir / "hard.txt");
    fs::copy_file(dir / "run.txt", dir / "copy.txt");
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink("sub", dir / "dirlink");
}

TEST(ReplacedInput, EveryProgramRefusesToReplaceItsInputOrOneOutputByAnother) {
    struct Case {
        const char* label;
        std::string input, first, second;
        bool twoOutputs;  // the clash is between the two outputs, not with the input
    };
    const Case cases[] = {
        {"the same name", "run.txt", "run.txt", "", false},
        {"a symbolic link", "run.txt", "link.txt", "", false},
        {"a hard link", "run.txt", "hard.txt", "", false},
        {"./ before the name", "run.txt", "./run.txt", "", false},
        {"the input read through a link", "link.txt", "run.txt", "", false},
        {"two outputs of one name", "run.txt", "out.txt", "./out.txt", true},
        {"two new files in one directory by two paths", "run.txt", "sub/new.txt", "dirlink/new.txt", true},
    };
    for (const Program& program : programs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program.label + ", " + c.label);
            ScratchDirectory dir;
            prepare(dir);
            const auto before = directoryContents(dir);
            const BinaryRun run = runProgram(program.binary, program.arguments(c.input, c.first, c.second), dir);
            const std::string clash =
                c.twoOutputs ? program.firstRole + " " + c.first + " and " + program.secondRole + " " +
                                   c.second + " name the same file, and one would replace the other"
                             : program.firstRole + " " + c.first + " would replace " + program.inputRole +
                                   " " + c.input + ", which the run reads";
            EXPECT_EQ(run.status, program.refusedStatus);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, program.label + ": " + clash + "; nothing was computed\n");
            // Nothing written, nothing changed: the data file keeps its bytes.
            EXPECT_EQ(directoryContents(dir), before);
        }
    }
}

// The check is by identity, not by text or bytes: a copy of the input is a
// file of its own, and devices may be shared.
TEST(ReplacedInput, DistinctFilesAreWritten) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.label);
        ScratchDirectory dir;
        prepare(dir);
        const std::string data = readFile(dir / "run.txt");
        const BinaryRun run = runProgram(program.binary, program.arguments("run.txt", "copy.txt", "/dev/null"), dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(dir / "run.txt"), data);
        EXPECT_NE(readFile(dir / "copy.txt"), data);
    }
}

}  // namespace
