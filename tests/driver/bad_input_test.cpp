#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_binary.hpp"

namespace fs = std::filesystem;

// Every kind of input a run cannot use, through the program as a user would
// give it. Input that is ignored leaves standard output and the exit status
// exactly as the run with the value the program took, and is named on
// standard error; input that cannot be run is refused before any work.

namespace {

const std::vector<std::string> base = {"-qmax", "3", "-rayqmax", "2", "-icasteps", "4"};

std::vector<std::string> withBase(const std::vector<std::string>& args) {
    std::vector<std::string> all = base;
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

std::string warning(const std::string& text) { return "corvane: warning: " + text + "\n"; }

// The arguments of a case, each in brackets, to name it when a check fails.
std::string argumentsLabel(const std::vector<std::string>& args) {
    std::string label;
    for (const std::string& arg : args) label += "[" + arg + "]";
    return label;
}

struct IgnoredInput {
    std::vector<std::string> args;
    std::vector<std::string> sameAs;  // the run this one must equal on stdout and status
    std::string errors;
};

void expectIgnored(const std::vector<IgnoredInput>& cases) {
    ScratchDirectory dir;
    for (const IgnoredInput& c : cases) {
        const std::string label = argumentsLabel(c.args);
        const BinaryRun run = runBinary(withBase(c.args), dir);
        const BinaryRun plain = runBinary(withBase(c.sameAs), dir);
        EXPECT_EQ(plain.err, "") << label;
        EXPECT_EQ(run.status, plain.status) << label;
        EXPECT_EQ(run.out, plain.out) << label;
        EXPECT_EQ(run.err, c.errors) << label;
    }
}

TEST(BadInput, MistypedSwitchesAndStrayArguments) {
    expectIgnored({
        {{"-qmx", "1000", "-txt", "o.txt"},
         {},
         warning("ignoring the unknown switch -qmx (did you mean -qmax?)") +
             warning("ignoring the argument '1000', which belongs to no switch") +
             warning("ignoring the unknown switch -txt (did you mean -text?)") +
             warning("ignoring the argument 'o.txt', which belongs to no switch")},
        {{"--qmax", "5"},
         {},
         warning("ignoring the unknown switch --qmax (did you mean -qmax?)") +
             warning("ignoring the argument '5', which belongs to no switch")},
        // Too far from every name, or as close to two: no suggestion.
        {{"-frobnicate"}, {}, warning("ignoring the unknown switch -frobnicate")},
        {{"-"}, {}, warning("ignoring the unknown switch -")},
        {{"stray"}, {}, warning("ignoring the argument 'stray', which belongs to no switch")},
        {{"-pray", "5"}, {"-pray"}, warning("-pray takes no value; ignoring '5'")},
        {{"-notnray", "x"}, {"-notnray"}, warning("-notnray takes no value; ignoring 'x'")},
        {{"-ps"}, {}, warning("-ps was given no value, so it stays empty and no file is written")},
        {{"-text", "-notpray"},
         {"-notpray"},
         warning("-text was given no value, so it stays empty and no file is written")},
        {{"-zoom"},
         {},
         warning("-zoom was given no value, so it stays empty and the whole boundary is computed")},
        // An empty name is no name: every file switch says so.
        {{"-text", ""}, {}, warning("-text was given an empty value, so it stays empty and no file is written")},
        {{"-mathematica", "", "-ps", "", "-tda", "", "-ica", ""},
         {},
         warning("-mathematica was given an empty value, so it stays empty and no file is written") +
             warning("-ps was given an empty value, so it stays empty and no file is written") +
             warning("-tda was given an empty value, so it stays empty and no file is written") +
             warning("-ica was given an empty value, so it stays empty and no file is written")},
        {{"-zoom", ""},
         {},
         warning("-zoom was given an empty value, so it stays empty and the whole boundary is "
                 "computed")},
    });
}

// The analysis without steps prints its starting values, as before, and is
// now named for what it is.
TEST(BadInput, ImageCircleAnalysisWithoutSteps) {
    ScratchDirectory dir;
    for (const char* steps : {"0", "-3"}) {
        const BinaryRun run = runBinary({"-qmax", "3", "-notpray", "-notnray", "-icanosave",
                                         "-icasteps", steps},
                                        dir);
        EXPECT_EQ(run.status, 0);
        const std::string last = "Running image circle analysis without saving.\n"
                                 "Results: Min = 1000, Max = 0\n";
        EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << steps;
        std::string errors = std::string(steps) == "-3"
                                 ? warning("-icasteps: no value; it takes 0") +
                                       warning("ignoring the unknown switch -3")
                                 : "";
        // "-3" reads as a switch of its own, so -icasteps takes 0 then too.
        errors += warning("-icasteps 0 is below 1, so the image circle analysis samples nothing and its "
                          "values are only its starting values");
        EXPECT_EQ(run.err, errors) << steps;
    }
}

// Each number switch with no value, text that is not (wholly) a number,
// a negative value (which reads as a switch of its own), huge, nan, inf and
// out-of-range values.
TEST(BadInput, EveryNumberSwitch) {
    struct Value {
        std::vector<std::string> given;  // after the switch
        std::string problem;             // empty: no warning
        std::string taken;
        std::string extra = "";          // further warnings
    };
    const std::vector<Value> intValues = {
        {{}, "no value", "0"},
        {{"abc"}, "'abc' is not a number", "0"},
        {{"12x"}, "'12x' is not wholly a number", "12"},
        {{"1e3"}, "'1e3' is not wholly a number", "1"},
        {{"nan"}, "'nan' is not a number", "0"},
        {{"inf"}, "'inf' is not a number", "0"},
        {{"99999999999"}, "'99999999999' is out of range", "2147483647"},
        {{"-5"}, "no value", "0", warning("ignoring the unknown switch -5")},
        {{"2"}, "", "2"},
    };
    const std::vector<Value> doubleValues = {
        {{}, "no value", "0"},
        {{"abc"}, "'abc' is not a number", "0"},
        {{"0.5x"}, "'0.5x' is not wholly a number", "0.5"},
        {{"1e999"}, "'1e999' is out of range", "inf"},
        {{"1e-999"}, "'1e-999' is out of range", "0"},
        {{"nan"}, "", "nan"},
        {{"inf"}, "", "inf"},
        {{"1e300"}, "", "1e300"},
        {{"-5"}, "no value", "0", warning("ignoring the unknown switch -5")},
    };
    struct NumberSwitch {
        std::string name;
        bool integer;
        std::vector<std::string> context;  // what makes the switch matter
    };
    // qmax is limited to the values whose boundary is small or refused at
    // once (see the memory test below); icasteps only while no analysis
    // runs, so that a huge count costs nothing.
    const NumberSwitch switches[] = {
        {"rayqmax", true, {}},          {"icasteps", true, {}},
        {"maxacc", false, {}},          {"minacc", false, {}},
        {"initstep", false, {}},        {"icaeps", false, {"-icanosave"}},
    };
    std::vector<IgnoredInput> cases;
    for (const NumberSwitch& sw : switches) {
        for (const Value& v : sw.integer ? intValues : doubleValues) {
            IgnoredInput c;
            c.args = sw.context;
            c.args.push_back("-" + sw.name);
            c.args.insert(c.args.end(), v.given.begin(), v.given.end());
            c.sameAs = sw.context;
            c.sameAs.push_back("-" + sw.name);
            c.sameAs.push_back(v.taken);
            if (!v.problem.empty()) {
                c.errors = warning("-" + sw.name + ": " + v.problem + "; it takes " + v.taken);
            }
            c.errors += v.extra;
            cases.push_back(c);
        }
    }
    for (const Value& v : intValues) {
        if (v.taken == "2147483647") continue;
        IgnoredInput c;
        c.args = {"-qmax"};
        c.args.insert(c.args.end(), v.given.begin(), v.given.end());
        c.sameAs = {"-qmax", v.taken};
        if (!v.problem.empty()) c.errors = warning("-qmax: " + v.problem + "; it takes " + v.taken);
        c.errors += v.extra;
        cases.push_back(c);
    }
    expectIgnored(cases);
}

// The aspect ratio is checked as before: what is not a positive number is
// refused, and the warning says what was given.
TEST(BadInput, AspectRatio) {
    ScratchDirectory dir;
    struct Case {
        std::vector<std::string> args;
        std::string errors;
    };
    const Case cases[] = {
        {{"-ar"}, warning("-ar: no value; it takes 0")},
        {{"-ar", "abc"}, warning("-ar: 'abc' is not a number; it takes 0")},
        {{"-ar", "nan"}, ""},
        {{"-ar", "inf"}, ""},
        {{"-ar", "0"}, ""},
        {{"-ar", "1e999"}, warning("-ar: '1e999' is out of range; it takes inf")},
    };
    for (const Case& c : cases) {
        const BinaryRun run = runBinary(withBase(c.args), dir);
        const std::string label = argumentsLabel(c.args);
        EXPECT_EQ(run.status, 255) << label;
        EXPECT_EQ(run.out, "Aspect ratio (-ar) must be a positive number.\n") << label;
        EXPECT_EQ(run.err, c.errors) << label;
    }
}

TEST(BadInput, ZoomStartBeyondTheOrder) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-qmax", "12", "-notpray", "-notnray", "-text", "out.txt"}, dir).status, 0);
    const BinaryRun run = runBinary({"-qmax", "5", "-notpray", "-notnray", "-zoom", "out.txt:1/11,1/2"}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, warning("the zoom start 1/11 has a denominator above qmax 5, so the walk "
                               "passes over part of the stretch"));
    const BinaryRun inOrder =
        runBinary({"-qmax", "11", "-notpray", "-notnray", "-zoom", "out.txt:1/11,1/2"}, dir);
    EXPECT_EQ(inOrder.status, 0);
    EXPECT_EQ(inOrder.err, "");
}

// Two outputs on one file are refused before anything is computed; shared
// devices are fine.
TEST(BadInput, TwoOutputsOnOneFile) {
    ScratchDirectory dir;
    std::ofstream(dir / "kept.txt") << "earlier\n";
    fs::create_symlink("kept.txt", dir / "link.txt");
    fs::create_hard_link(dir / "kept.txt", dir / "hard.txt");
    struct Case {
        std::vector<std::string> args;
        std::string errors;
    };
    const std::string tail = " name the same file, and one would replace the other; nothing was "
                             "computed\n";
    const Case cases[] = {
        {{"-mathematica", "same.txt", "-text", "same.txt"},
         "corvane: -mathematica same.txt and -text same.txt" + tail},
        {{"-ica", "./same.txt", "-tda", "same.txt"}, "corvane: -tda same.txt and -ica ./same.txt" + tail},
        {{"-text", "kept.txt", "-ps", "link.txt"}, "corvane: -text kept.txt and -ps link.txt" + tail},
        {{"-ps", "hard.txt", "-ica", "kept.txt"}, "corvane: -ps hard.txt and -ica kept.txt" + tail},
    };
    for (const Case& c : cases) {
        const BinaryRun run = runBinary(withBase(c.args), dir);
        EXPECT_EQ(run.status, 255) << c.args[1];
        EXPECT_EQ(run.out, "") << c.args[1];
        EXPECT_EQ(run.err, c.errors) << c.args[1];
        EXPECT_FALSE(fs::exists(dir / "same.txt"));
        EXPECT_EQ(readFile(dir / "kept.txt"), "earlier\n");
    }
    const BinaryRun shared = runBinary(withBase({"-text", "/dev/null", "-ps", "/dev/null"}), dir);
    EXPECT_EQ(shared.status, 0);
    EXPECT_EQ(shared.err, "");
}

// The console lines are results too.
TEST(BadInput, StandardOutputThatCannotBeWritten) {
    ScratchDirectory dir;
    const std::string message = "corvane: could not write to standard output; its lines are lost\n";
    struct Case {
        std::string redirect;
        bool exists;
    };
    const Case cases[] = {{">/dev/full", fs::exists("/dev/full")}, {">&-", true}};
    for (const Case& c : cases) {
        if (!c.exists) continue;
        std::string command = shellQuote(CORVANE_BINARY);
        for (const std::string& arg : withBase({"-icanosave"})) command += " " + shellQuote(arg);
        // The redirection comes after the runner's, so it is the one in force.
        const BinaryRun run = runCommand("{ " + command + " " + c.redirect + "; }", dir);
        EXPECT_EQ(run.status, 1) << c.redirect;
        EXPECT_EQ(run.err, message) << c.redirect;
    }
}

TEST(BadInput, BoundariesTooBigForMemoryAreRefusedAtOnce) {
    ScratchDirectory dir;
    struct Case {
        std::string qmax;
        std::string needsStart;
    };
    const Case cases[] = {
        {"2147483647", "corvane: the boundary of order 2147483647 has 1401784457568941916 cusps, "
                       "and the run needs 29.2 EiB of memory, but there is "},
        {"99999999999", "corvane: the boundary of order 2147483647 has 1401784457568941916 cusps, "
                        "and the run needs 29.2 EiB of memory, but there is "},
        {"1000000", "corvane: the boundary of order 1000000 has 303963552392 cusps, and the run "
                    "needs "},
    };
    for (const Case& c : cases) {
        const BinaryRun run = runBinary({"-qmax", c.qmax, "-text", "t.txt"}, dir);
        EXPECT_EQ(run.status, 1) << c.qmax;
        EXPECT_EQ(run.out, "") << c.qmax;
        EXPECT_NE(run.err.find(c.needsStart), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; nothing was computed\n"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "t.txt"));
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressLimitsWork = false;  // the sanitizers reserve terabytes of address space
#else
constexpr bool addressLimitsWork = true;
#endif

TEST(BadInput, AddressSpaceLimit) {
    if (!addressLimitsWork) GTEST_SKIP() << "ulimit -v cannot be combined with the sanitizer";
    ScratchDirectory dir;
    // 19455782 cusps of 24 bytes need 445.3 MiB, and one thread's writer
    // buffers and room (4.3 MiB) come on top; 300 MB is less.
    const BinaryRun refused = runBinary({"-qmax", "8000", "-text", "t.txt"}, dir, "ulimit -v 300000;");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("corvane: the boundary of order 8000 has 19455782 cusps, and the run "
                                "needs 449.6 MiB of memory, but there is ",
                                0),
              0u)
        << refused.err;
    EXPECT_NE(refused.err.find("(the limit on the process's address space, ulimit -v)"),
              std::string::npos)
        << refused.err;

    // A ray that grows without end runs out of memory: a clear message, the
    // earlier file untouched and no temporary left.
    std::ofstream(dir / "t.txt") << "earlier\n";
    const BinaryRun grown = runBinary(
        {"-qmax", "3", "-maxacc", "0", "-minacc", "1e9", "-initstep", "1e-9", "-text", "t.txt"}, dir,
        "ulimit -v 400000;");
    EXPECT_EQ(grown.status, 1);
    EXPECT_EQ(grown.err, "corvane: out of memory: the run needs more memory than it may take\n");
    EXPECT_EQ(readFile(dir / "t.txt"), "earlier\n");

    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"t.txt"}));
}

// Memory that runs out inside a writer, with its temporary open, and on
// every thread at once (the preloaded shim makes every allocation fail once
// the image circle file has its first mebibyte): the message once, the
// temporary gone, the earlier file as it was, the file written before whole.
TEST(BadInput, MemoryThatRunsOutWhileAFileIsWritten) {
    if (!addressLimitsWork) GTEST_SKIP() << "the shim would bypass the sanitizer's allocator";
    ScratchDirectory dir;
    const std::vector<std::string> args = {"-qmax", "3", "-notpray", "-notnray", "-icasteps",
                                           "40000", "-text", "t.txt", "-ica", "c.m"};
    const BinaryRun plain = runBinary(args, dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string text = readFile(dir / "t.txt");
    ASSERT_GT(fs::file_size(dir / "c.m"), 2u << 20);
    std::ofstream(dir / "c.m") << "earlier\n";
    fs::remove(dir / "t.txt");
    const BinaryRun circles =
        runBinary(args, dir, "LD_PRELOAD=" + shellQuote(CORVANE_MEMORY_SHIM));
    EXPECT_EQ(circles.status, 1);
    EXPECT_EQ(circles.err, "corvane: out of memory: the run needs more memory than it may take\n");
    EXPECT_EQ(readFile(dir / "c.m"), "earlier\n");
    EXPECT_EQ(readFile(dir / "t.txt"), text);
    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"c.m", "t.txt"}));
}

}  // namespace
