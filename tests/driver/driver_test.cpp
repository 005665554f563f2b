/*
 * Runs the driver with chosen switches, both as the built program and inside the test process, and
 * checks status, console text and what was computed. A run inside the process hands back its
 * context, so the points, rays and root settings can still be read after it ends; the binary shows
 * the exit status and error output a shell would see. The points and the two ray stores share one
 * index: entry i of each belongs to the same cusp. A driver result of -1 reaches the shell as 255,
 * since an exit status keeps eight bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "default_run_console.hpp"
#include "help_listing.hpp"
#include "run_binary.hpp"
#include "run_in_process.hpp"

namespace {

TEST(RunDriverBinary, HelpListingAndExitStatus) {
    ScratchDirectory dir;
    for (const char* form : {"-h", "-H", "--HELP", "-help"}) {
        const BinaryRun run = runBinary({form}, dir);
        EXPECT_EQ(run.status, 255) << form;
        EXPECT_EQ(run.out, expectedHelpListing(CORVANE_BINARY)) << form;
        EXPECT_EQ(run.err, "");
    }
}

TEST(RunDriver, AspectRatioMustBePositiveAndFinite) {
    // The values cover different ways to fail: nan compares false with everything, so a bare
    // "value <= 0" test would let it through, and inf is positive but not finite.
    for (const char* value : {"0", "-1", "nan", "inf", "abc"}) {
        const InProcessRun run = runInProcess({"-ar", value});
        EXPECT_EQ(run.status, -1) << value;
        EXPECT_EQ(run.out, "Aspect ratio (-ar) must be a positive number.\n") << value;
        // No points means the value was refused before the boundary walk began, not after it.
        EXPECT_TRUE(run.context->computation.points.empty()) << value;
    }
    ScratchDirectory dir;
    // The leading dash of -2 does not make it a switch: it is still read as the value of -ar.
    const BinaryRun run = runBinary({"-ar", "-2", "-qmax", "3"}, dir);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "Aspect ratio (-ar) must be a positive number.\n");
}

TEST(RunDriver, HelpComesBeforeTheAspectRatioCheck) {
    // Both conditions hold here and both end with -1, so only the printed text tells which one
    // won.
    const InProcessRun run = runInProcess({"-ar", "0", "-h"});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.out, expectedHelpListing("corvane"));
}

// The switches shape the run, seen in what it computes: the order of the walk,
// which cusps get rays, the first targets and the step rule of the rays; the
// fixed root settings make the cusps meet the value tolerance. The traces are
// the polynomials of the Maskit slice, not the program's evaluation.
TEST(RunDriver, TheSwitchesShapeTheRun) {
    const InProcessRun run = runInProcess(
        {"-qmax", "3", "-rayqmax", "2", "-maxacc", "0.2", "-minacc", "0.3", "-initstep", "0.4"});
    ASSERT_EQ(run.status, 0);
    const auto& c = run.context->computation;
    using C = std::complex<double>;
    const auto at = [](corvane::Complex z) { return C(z.re, z.im); };
    // This equals -(mu - 1)^2 - 1, so the 1/2 cusp at mu = 1 + i sqrt(3) gives 3 - 1 = 2, the
    // value a cusp must have.
    const auto trace12 = [](C mu) { return -mu * mu + 2.0 * mu - 2.0; };
    const auto trace13 = [](C mu) {
        const C i{0.0, 1.0};
        return i * mu * mu * mu - 2.0 * i * mu * mu + 3.0 * i * mu - 2.0 * i;
    };

    std::vector<std::string> fractions;
    for (const auto& point : c.points) fractions.push_back(fractionText(point.fraction));
    ASSERT_EQ(fractions, (std::vector<std::string>{"0/1", "1/3", "1/2", "2/3"}));
    EXPECT_LT(std::abs(trace13(at(c.points[1].mu)) - 2.0), 1e-12);
    EXPECT_LT(std::abs(at(c.points[2].mu) - C(1.0, std::sqrt(3.0))), 1e-12);

    // Indices 1 and 3 are 1/3 and 2/3, whose denominator 3 exceeds -rayqmax 2.
    for (const std::size_t k : {1u, 3u}) {
        EXPECT_TRUE(c.positiveRays[k].empty()) << fractions[k];
        EXPECT_TRUE(c.negativeRays[k].empty()) << fractions[k];
    }
    const auto& half = c.points[2];
    const corvane::PleatingRay& halfPositive = c.positiveRays[2];
    const corvane::PleatingRay& halfNegative = c.negativeRays[2];
    ASSERT_GE(halfPositive.size(), 2u);
    ASSERT_GE(halfNegative.size(), 2u);
    // The first targets lie one -initstep either side of the cusp's trace 2: 2 + 0.4 and 2 - 0.4.
    EXPECT_LT(std::abs(trace12(at(halfPositive[0])) - 2.4), 1e-12);
    EXPECT_LT(std::abs(trace12(at(halfNegative[0])) - 1.6), 1e-12);
    const double moved = std::abs(at(halfPositive[0]) - at(half.mu));
    // A move shorter than -maxacc doubles the step and one longer than -minacc halves it. Here
    // trace 2.4 lies at mu = 1 + i sqrt(3.4), about 0.112 from the cusp; that is below 0.2, so the
    // step becomes 0.8 and the next target 3.2.
    const double step = 0.4 * (moved < 0.2 ? 2.0 : 1.0) * (moved > 0.3 ? 0.5 : 1.0);
    EXPECT_LT(std::abs(trace12(at(halfPositive[1])) - (2.4 + step)), 1e-12);

    EXPECT_EQ(c.rootSettings.valueTolerance, 1e-13);
    EXPECT_EQ(c.rootSettings.stepTolerance, 1e-07);
    EXPECT_EQ(c.rootSettings.differenceStep, 1e-08);
    EXPECT_EQ(c.rootSettings.maxIterations, 100);
    EXPECT_EQ(c.device, &run.context->nullDevice);
    EXPECT_EQ(c.family, &run.context->family);
    EXPECT_EQ(run.context->progress.steps, 10);
}

}  // namespace

namespace {

TEST(RunDriverBinary, DefaultRun) {
    ScratchDirectory dir;
    const BinaryRun run = runBinary({}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, defaultRunConsole);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(RunDriver, DefaultRunInProcess) {
    const InProcessRun run = runInProcess({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, defaultRunConsole);
    const auto& c = run.context->computation;
    EXPECT_EQ(c.points.size(), 1966u);
    EXPECT_EQ(c.rayCount, 31);
    int rays = 0;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        // Each comparison adds 0 or 1, so a cusp with rays on both sides counts twice: 31 on each
        // side make 62.
        rays += !c.positiveRays[i].empty() + !c.negativeRays[i].empty();
    }
    EXPECT_EQ(rays, 62);
}

TEST(RunDriver, RaySwitches) {
    struct Case {
        std::vector<std::string> arguments;
        bool positive, negative;
    };
    const Case cases[] = {
        {{"-notpray", "-qmax", "10"}, false, true},
        {{"-notnray", "-qmax", "10"}, true, false},
        {{"-notpray", "-notnray", "-qmax", "10"}, false, false},
    };
    for (const Case& c : cases) {
        const InProcessRun run = runInProcess(c.arguments);
        EXPECT_EQ(run.status, 0);
        const corvane::SliceComputation& computation = run.context->computation;
        bool anyPositive = false, anyNegative = false;
        for (std::size_t i = 0; i < computation.points.size(); ++i) {
            anyPositive = anyPositive || !computation.positiveRays[i].empty();
            anyNegative = anyNegative || !computation.negativeRays[i].empty();
        }
        EXPECT_EQ(anyPositive, c.positive);
        EXPECT_EQ(anyNegative, c.negative);
        // The console must name a side exactly when that side was computed, so a switched-off side
        // leaves no progress text either.
        EXPECT_EQ(run.out.find("positive rays") != std::string::npos, c.positive);
        EXPECT_EQ(run.out.find("negative rays") != std::string::npos, c.negative);
    }
}

}  // namespace
