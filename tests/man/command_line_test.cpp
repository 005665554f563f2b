#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

// The command-line conventions the programs share
// (docs/conventions-and-exit-statuses.md), held by running each built
// program as a user would: -h and --help print the same listing on standard
// output and exit 0; a command line the program cannot use (an unknown
// option, also as the last word, an option without its value, no input) is
// refused with status 2, nothing on standard output and one line on
// standard error beginning with the program's name and pointing to the
// listing, a value it cannot read quoted as 'x'. (corvane keeps its
// historical statuses; its own tests hold them.)

namespace fs = std::filesystem;

namespace {

struct Program {
    std::string name;
    std::string path;
    std::string valueOption;  // an option that takes a value
    std::string helpSwitch;   // the switch its messages point to
    std::vector<std::string> badValue;  // a value it cannot read: 'x'
};

std::vector<Program> programs() {
    std::vector<Program> all = {
        {"corvane-limit", CORVANE_LIMIT_BINARY, "-eps", "-h", {"-mu", "1,1.9", "-eps", "x"}},
        {"corvane-dimension", CORVANE_DIMENSION_BINARY, "-digits", "-h", {"-digits", "x"}},
        {"corvane-plot", CORVANE_PLOT, "--size", "--help", {"--size", "x", "run.txt"}},
    };
    if (CORVANE_CERTIFY_BUILT) {
        all.push_back({"corvane-certify",
                       (fs::path(CORVANE_BUILD_DIR) / "src/certify/corvane-certify").string(),
                       "-tolerance", "-h", {"-tolerance", "x", "run.txt"}});
    }
    return all;
}

TEST(CommandLine, HelpIsTheListingOnStandardOutput) {
    ScratchDirectory dir;
    for (const Program& program : programs()) {
        const BinaryRun h = runProgram(program.path, {"-h"}, dir);
        const BinaryRun help = runProgram(program.path, {"--help"}, dir);
        EXPECT_EQ(h.status, 0) << program.name;
        EXPECT_EQ(h.err, "") << program.name;
        EXPECT_EQ(h.out.rfind("usage: " + program.name + " ", 0), 0u) << program.name << h.out;
        EXPECT_EQ(help.status, 0) << program.name;
        EXPECT_EQ(help.out, h.out) << program.name;
        EXPECT_EQ(help.err, "") << program.name;
    }
    EXPECT_TRUE(dir.empty());
}

TEST(CommandLine, AnUnusableCommandLineIsOneLineAndStatusTwo) {
    ScratchDirectory dir;
    for (const Program& program : programs()) {
        const std::string prefix = program.name + ": ";
        const std::string pointer = " (" + program.name + " " + program.helpSwitch +
                                    " lists the options)\n";
        const struct {
            std::vector<std::string> arguments;
            std::string message;  // after the program's name; empty: any one line
        } cases[] = {
            {{"-bogus"}, "unknown option -bogus" + pointer},
            {{"--bogus"}, "unknown option --bogus" + pointer},
            {{"-bogus", "x"}, "unknown option -bogus" + pointer},
            {{program.valueOption}, program.valueOption + " needs a value" + pointer},
            {{}, ""},
            {program.badValue, ""},
        };
        for (const auto& c : cases) {
            std::string shown = program.name;
            for (const std::string& a : c.arguments) shown += " " + a;
            const BinaryRun run = runProgram(program.path, c.arguments, dir);
            EXPECT_EQ(run.status, 2) << shown << ": " << run.err;
            EXPECT_EQ(run.out, "") << shown;
            EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << shown << ": " << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << ": "
                                                                            << run.err;
            if (!c.message.empty()) {
                EXPECT_EQ(run.err, prefix + c.message) << shown;
            }
            // Every refusal points to the listing; a value is quoted as 'x'.
            EXPECT_TRUE(run.err.ends_with(pointer)) << shown << ": " << run.err;
            if (c.arguments == program.badValue) {
                EXPECT_NE(run.err.find(", not 'x'" + pointer), std::string::npos) << run.err;
            }
        }
    }
    EXPECT_TRUE(dir.empty());
}

}  // namespace
