/*
 * Runs the driver both as a separate process and inside the test, and checks its output, status
 * and settings. A status of -1 in process is 255 from the binary, because a process hands on just
 * the low eight bits. In-process runs also expose the context for inspection afterwards.
 */
#include <gtest/gtest.h>

#include "help_listing.hpp"
#include "run_binary.hpp"
#include "run_in_process.hpp"

namespace {

TEST(RunDriverBinary, HelpListingAndExitStatus) {
    ScratchDir dir;
    for (const char* form : {"-h", "-H", "--HELP", "-help"}) {
        const BinaryRun run = runBinary({form}, dir);
        EXPECT_EQ(run.status, 255) << form;
        EXPECT_EQ(run.out, expectedHelpListing(CORVANE_BINARY)) << form;
        EXPECT_EQ(run.err, "");
    }
}

TEST(RunDriver, AspectRatioMustBePositiveAndFinite) {
    for (const char* value : {"0", "-1", "nan", "inf", "abc"}) {
        const InProcessRun run = runInProcess({"-ar", value});
        EXPECT_EQ(run.status, -1) << value;
        EXPECT_EQ(run.out, "Aspect ratio (-ar) must be a positive number.\n") << value;
        // An empty list shows that the refusal stopped the run before it stored a point.
        EXPECT_TRUE(run.context->computation.points.empty()) << value;
    }
    ScratchDir dir;
    const BinaryRun run = runBinary({"-ar", "-2", "-qmax", "3"}, dir);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "Aspect ratio (-ar) must be a positive number.\n");
}

TEST(RunDriver, HelpComesBeforeTheAspectRatioCheck) {
    // Help and refusal both end with -1, so the output is what tells them apart.
    const InProcessRun run = runInProcess({"-ar", "0", "-h"});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.out, expectedHelpListing("corvane"));
}

TEST(RunDriver, CopiesTheSwitchesIntoTheComputation) {
    // The values 0.2, 0.3 and 0.4 differ, so one copied into the wrong field would show.
    const InProcessRun run = runInProcess(
        {"-qmax", "3", "-rayqmax", "2", "-maxacc", "0.2", "-minacc", "0.3", "-initstep", "0.4",
         "-notpray", "-notnray"});
    EXPECT_EQ(run.status, 0);
    const auto& c = run.context->computation;
    EXPECT_EQ(c.qmax, 3);
    EXPECT_EQ(c.rayqmax, 2);
    EXPECT_EQ(c.maxacc, 0.2);
    EXPECT_EQ(c.minacc, 0.3);
    EXPECT_EQ(c.initstep, 0.4);
    EXPECT_FALSE(c.pray);
    EXPECT_FALSE(c.nray);
    EXPECT_EQ(c.lengthParameter, 0.0);
    EXPECT_EQ(c.rootSettings.valueTolerance, 1e-13);
    EXPECT_EQ(c.rootSettings.stepTolerance, 1e-07);
    EXPECT_EQ(c.rootSettings.differenceStep, 1e-08);
    EXPECT_EQ(c.rootSettings.maxIterations, 100);
    // Both pointers refer to members of the context, which therefore has to outlive their use by
    // the computation.
    EXPECT_EQ(c.device, &run.context->nullDevice);
    EXPECT_EQ(c.family, &run.context->family);
    EXPECT_EQ(run.context->progress.steps, 10);
}

}  // namespace
