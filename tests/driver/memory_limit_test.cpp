#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "computation_fixture.hpp"
#include "resources/available_memory.hpp"
#include "driver/run_checks.hpp"
#include "resources/available_cpus.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

// Under a limit on the address space (ulimit -v) a run is either refused at
// once or completes, whatever the number of CPUs: the check before any work
// counts every thread's stack and arena and the writers' buffers, and starts
// fewer threads where they do not all fit.

namespace fs = std::filesystem;
using namespace corvane;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressLimitsWork = false;  // the sanitizers reserve terabytes of address space
#else
constexpr bool addressLimitsWork = true;
#endif

struct LimitCase {
    const char* what;
    std::string limitKiB;
    std::vector<std::string> args;  // the files are written to "out"
    bool admitted;
};

TEST(MemoryLimit, EveryAdmittedRunCompletesOnAnyNumberOfCpus) {
    if (!addressLimitsWork) GTEST_SKIP() << "ulimit -v cannot be combined with the sanitizer";
    const std::vector<std::string> boundary = {"-qmax", "1000", "-notpray", "-notnray", "-text",
                                               "out"};
    const LimitCase cases[] = {
        // 304192 records of 24 bytes are 7.0 MiB, and a thread's stack and
        // arena 136 MiB: on many CPUs such runs once failed after the
        // boundary, in the writer.
        {"boundary under 100 MB", "100000", boundary, true},
        {"boundary with little to spare", "19000", boundary, true},
        {"boundary beyond the limit", "15000", boundary, false},
        // A file of 76 MB, larger than the limit, written through bounded
        // buffers.
        {"image circles larger than the limit",
         "60000",
         {"-qmax", "3", "-notpray", "-notnray", "-icasteps", "500000", "-ica", "out"},
         true},
        {"rays and every writer",
         "120000",
         {"-qmax", "300", "-rayqmax", "40", "-icasteps", "50", "-mathematica", "m", "-text", "t",
          "-ps", "p", "-tda", "d", "-ica", "out"},
         true},
    };
    for (const LimitCase& c : cases) {
        ScratchDirectory reference;
        const BinaryRun plain = runBinary(c.args, reference);
        ASSERT_EQ(plain.status, 0) << c.what;
        std::vector<std::string> files = directoryEntries(reference.path());
        ASSERT_FALSE(files.empty()) << c.what;
        for (const int cpus : {1, 8, availableCpus()}) {
            ScratchDirectory dir;
            const BinaryRun run =
                runBinary(c.args, dir, "ulimit -v " + c.limitKiB + "; " + onCpus(cpus));
            const std::string label = std::string(c.what) + " on " + std::to_string(cpus) + " CPUs";
            if (c.admitted) {
                EXPECT_EQ(run.status, 0) << label << ": " << run.err;
                EXPECT_EQ(run.err, "") << label;
                EXPECT_EQ(run.out, plain.out) << label;
                for (const std::string& name : files) {
                    EXPECT_TRUE(readFile(dir / name) == readFile(reference / name))
                        << label << ": " << name << " differs";
                }
            } else {
                EXPECT_EQ(run.status, 1) << label;
                EXPECT_EQ(run.out, "") << label;
                EXPECT_NE(run.err.find("; nothing was computed\n"), std::string::npos)
                    << label << ": " << run.err;
                EXPECT_TRUE(directoryEntries(dir.path()).empty()) << label;
            }
        }
    }
}

// The thread count from the counts themselves, on made-up budgets.
TEST(MemoryLimit, FewerThreadsWhereTheBudgetIsTight) {
    RunShape shape;
    shape.start = {0, 1};
    shape.end = {1, 1};
    shape.settings.qmax = 2000;  // 1216588 records
    shape.settings.pray = shape.settings.nray = false;
    shape.cpus = 16;
    const long double records = boundaryRecordBytes(1216588);
    const long double room = static_cast<long double>(threadAddressRoom());
    const long double perThreadBuffers =
        runMemoryNeed(shape, 2, false).resident - runMemoryNeed(shape, 1, false).resident;
    EXPECT_GT(perThreadBuffers, 0.0L);
    EXPECT_GE(runMemoryNeed(shape, 1, false).resident, records);
    // One thread starts nothing; each more maps a stack and an arena.
    EXPECT_EQ(runMemoryNeed(shape, 1, false).addressSpace, runMemoryNeed(shape, 1, false).resident);
    EXPECT_EQ(runMemoryNeed(shape, 4, false).addressSpace - runMemoryNeed(shape, 4, false).resident,
              3 * room);

    auto budget = [](long double bytes, long double addressSpace) {
        MemoryBudget b;
        b.bytes = static_cast<std::uint64_t>(bytes);
        b.addressSpace = static_cast<std::uint64_t>(addressSpace);
        b.source = "test";
        return b;
    };
    const long double one = runMemoryNeed(shape, 1, true).addressSpace;
    const long double three = runMemoryNeed(shape, 3, true).addressSpace;
    struct Case {
        long double bytes, addressSpace;
        int threads;
    };
    const Case cases[] = {
        {1e15L, 1e15L, 16},                 // room for all
        {1e15L, three, 3},                  // the address space for three threads exactly
        {1e15L, three - 1, 2},              // a byte short of it
        {1e15L, one, 1},                    // one thread, nothing started
        {one, 1e15L, 1},                    // physical memory for one thread's buffers only
        {records, 1e15L, 0},                // the records alone, without any buffer
        {1e15L, records - 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(threadsThatFit(shape, budget(c.bytes, c.addressSpace)), c.threads)
            << static_cast<double>(c.bytes) << " " << static_cast<double>(c.addressSpace);
    }

    // Rays that may be long take room; where their bound fits on no thread
    // count the run is still admitted, on one thread.
    RunShape rays = shape;
    rays.settings.rayqmax = 2000;
    rays.settings.pray = rays.settings.nray = true;
    rays.settings.maxacc = rays.settings.minacc = 1e-4;
    EXPECT_GT(runMemoryNeed(rays, 1, true).resident, runMemoryNeed(rays, 1, false).resident + 1e11L);
    EXPECT_EQ(threadsThatFit(rays, budget(1e10L, 1e15L)), 1);
    // A spacing of 0 bounds no ray.
    EXPECT_EQ(pleatingRayPointsEstimate(0.0, 0.1), 0.0L);
}

// The estimate of a ray's points against the rays themselves: every ray of
// order 100, at the default spacing and at a tenth of it.
TEST(MemoryLimit, RayEstimateHoldsTheRaysOfOrderOneHundred) {
    for (const double spacing : {0.1, 0.01}) {
        ComputationFixture f;
        f.computation.qmax = 100;
        f.computation.rayqmax = 100;
        f.computation.maxacc = spacing;
        f.computation.minacc = spacing;
        f.computation.computeBoundary(runStartFraction, runEndFraction, f.family.startValue());
        f.computation.computePositiveRays();
        f.computation.computeNegativeRays();
        const long double estimate = pleatingRayPointsEstimate(spacing, spacing);
        std::size_t longest = 0;
        for (const RayStore* store : {&f.computation.positiveRays, &f.computation.negativeRays}) {
            for (const RayStore::Entry& entry : *store) longest = std::max(longest, entry.ray.size());
        }
        EXPECT_GT(longest, 100u) << spacing;
        EXPECT_LE(static_cast<long double>(longest), estimate) << spacing;
    }
}

}  // namespace
