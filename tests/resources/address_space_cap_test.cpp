#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "computation_fixture.hpp"
#include "analysis/image_circle_analysis.hpp"
#include "analysis/trace_derivative_analysis.hpp"
#include "output/result_writers.hpp"
#include "output/viewport_fit.hpp"
#include "resources/available_memory.hpp"

using namespace corvane;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool addressLimitsWork = false;  // the sanitizers reserve terabytes of address space
#else
constexpr bool addressLimitsWork = true;
#endif

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

char* volatile keep = nullptr;

// In a child process under the cap the program would set for a budget and a
// thread count: the exit status of a small run on that many threads (rays,
// both analyses and the writers) that then takes `more` bytes at once. A
// failed allocation ends the child with status 7 (on this thread) or by
// a signal (on another, through std::terminate).
int statusUnderCap(std::uint64_t budget, int threads, std::uint64_t more) {
    const pid_t child = fork();
    if (child == 0) {
        const std::optional<std::uint64_t> used = addressSpaceInUse();
        if (!used) _exit(3);
        struct rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = addressSpaceCap(*used, budget, threads);
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
        // Nothing may leave the child but its status: an exception caught by
        // the test framework would run the rest of the suite here.
        try {
            ComputationFixture f;
            f.computation.threads = threads;
            f.computation.qmax = 60;
            f.computation.rayqmax = 60;
            f.computation.computeBoundary(runStartFraction, runEndFraction, f.family.startValue());
            f.computation.computePositiveRays();
            f.computation.computeNegativeRays();
            computeViewport(f.computation, 1.0);
            const bool written = writeText(f.computation, "/dev/null").ok &&
                                 writeMathematica(f.computation, "/dev/null").ok &&
                                 traceDerivativeAnalysis(f.computation, "/dev/null").ok &&
                                 imageCircleAnalysis(f.computation, 0.01, 50, "/dev/null").status.ok;
            // Mapped, not touched: the address space is what counts. Kept
            // where the compiler cannot drop the allocation.
            const std::unique_ptr<char[]> rest(new char[more]);
            keep = rest.get();
            _exit(written ? 0 : 6);
        } catch (...) {
            _exit(7);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(AddressSpaceCap, LeavesRoomForEveryThread) {
    if (!addressLimitsWork) GTEST_SKIP() << "address space limits cannot be combined with the sanitizer";
    // Each thread maps a malloc arena of 64 MiB that it hardly uses; without
    // room for them, the arenas of 16 threads would take most of a 512 MiB
    // budget and a run needing half of it would fail.
    EXPECT_EQ(statusUnderCap(512 * mebibyte, 16, 256 * mebibyte), 0);
    // The cap still stops a run that wants gigabytes.
    EXPECT_NE(statusUnderCap(512 * mebibyte, 16, 8192 * mebibyte), 0);
}

TEST(AddressSpaceCap, SumsThatDoNotFitLeaveNoCap) {
    EXPECT_EQ(addressSpaceCap(1, UINT64_MAX, 1), UINT64_MAX);
    EXPECT_EQ(addressSpaceCap(UINT64_MAX - 1, 1, 1), UINT64_MAX);
    EXPECT_GT(addressSpaceCap(100 * mebibyte, 64 * mebibyte, 2), 164 * mebibyte);
}

}  // namespace
