/*
 * Runs the program in process with the reference and the fast trace kernel on equal arguments and
 * requires the same exit status, console text and file bytes. Each test hands its arguments to
 * expectSameBytes, which calls runWithKernel once per kernel. Both runs share one scratch
 * directory, where a name prefix tells their files apart.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/run_context.hpp"
#include "run_in_process.hpp"
#include "test_support.hpp"

using namespace corvane;

namespace {

// Every output of one in-process run with the given evaluation, the files
// named after tag.
EveryOutputRun runWithKernel(TraceKernel kernel, const ScratchDirectory& dir,
                             const std::string& tag, const std::vector<std::string>& arguments) {
    EveryOutputRun run = runWithEveryOutput(
        dir, arguments, [&](RunContext& context) { context.computation.kernel = kernel; },
        tag + "-");
    // The console names the files, whose names differ by tag.
    for (std::size_t at; (at = run.out.find(tag + "-")) != std::string::npos;) {
        run.out.erase(at, tag.size() + 1);
    }
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
    EXPECT_EQ(run.err, "");
    return run;
}

void expectSameBytes(const std::vector<std::string>& arguments, const char* what) {
    ScratchDirectory dir;
    const EveryOutputRun reference =
        runWithKernel(TraceKernel::reference, dir, "reference", arguments);
    const EveryOutputRun fast = runWithKernel(TraceKernel::fast, dir, "fast", arguments);
    // Two runs that failed alike would otherwise agree.
    ASSERT_EQ(reference.status, 0) << what;
    EXPECT_EQ(fast.status, reference.status) << what;
    EXPECT_EQ(fast.out, reference.out) << what;
    for (const auto& [name, bytes] : reference.files) {
        // Without a minimum size, two empty outputs would pass as equal.
        ASSERT_GT(bytes.size(), 100u) << what << " " << name;
        // Comparing inside EXPECT_TRUE keeps whole files out of the failure message; at() throws
        // if the fast run lacks the file.
        EXPECT_TRUE(fast.files.at(name) == bytes) << what << ": file " << name << " differs";
    }
}

TEST(KernelEquivalence, DefaultRun) {
    expectSameBytes({"-icasteps", "16"}, "default run");
}

TEST(KernelEquivalence, LargerOrderWithMoreRays) {
    expectSameBytes({"-qmax", "300", "-rayqmax", "30", "-icasteps", "4"}, "-qmax 300 -rayqmax 30");
}

TEST(KernelEquivalence, ZoomedRun) {
    ScratchDirectory dir;
    const std::string earlier = (dir / "earlier.txt").string();
    RunContext context;
    const ArgumentVector argv({"-qmax", "20", "-notpray", "-notnray", "-text", earlier});
    std::ostringstream console, errors;
    // The zoom below reads this run's text output, so the run must succeed first and its directory
    // must outlive both compared runs.
    ASSERT_EQ(runCorvane(context, argv.argc(), argv.argv(), console, errors), 0);
    expectSameBytes({"-zoom", earlier + ":1/3,1/2", "-qmax", "400", "-rayqmax", "24",
                     "-icasteps", "8"},
                    "zoom from 1/3 to 1/2");
}

TEST(KernelEquivalence, OddStepSettings) {
    expectSameBytes({"-qmax", "60", "-initstep", "0.7", "-maxacc", "0.02", "-minacc", "0.3",
                     "-icaeps", "0.01"},
                    "odd ray step settings");
}

}  // namespace
