#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "analysis/image_circle_analysis.hpp"
#include "analysis/trace_derivative_analysis.hpp"
#include "boundary/run_setup.hpp"
#include "computation_fixture.hpp"
#include "parallel/stop_signal.hpp"

using namespace corvane;

namespace {

// Each operation of the computation, on a computation with a boundary of
// order 60 and its rays.
struct Operation {
    const char* name;
    std::function<void(SliceComputation&)> run;
};

const Operation operations[] = {
    {"boundary", [](SliceComputation& c) { c.computeBoundary(runStartFraction, runEndFraction,
                                                              MaskitFamily::startCusp); }},
    {"positive rays", [](SliceComputation& c) { c.computePositiveRays(); }},
    {"negative rays", [](SliceComputation& c) { c.computeNegativeRays(); }},
    {"trace derivatives", [](SliceComputation& c) { traceDerivatives(c); }},
    {"image circles", [](SliceComputation& c) { imageCircleAnalysis(c, 1.0, 80, ""); }},
};

}  // namespace

// A stop asked for before an operation stops it at its first check, on one
// thread and on several, and the computation runs whole afterwards with the
// same records as one never stopped.
TEST(StopSignal, EveryOperationStopsOnEveryThreadCount) {
    for (const int threads : {1, 4}) {
        for (const Operation& operation : operations) {
            ComputationFixture reference;
            reference.computation.qmax = 60;
            reference.computation.threads = threads;
            reference.computation.computeBoundary(runStartFraction, runEndFraction,
                                                  MaskitFamily::startCusp);
            ComputationFixture stopped;
            stopped.computation.qmax = 60;
            stopped.computation.threads = threads;
            stopped.computation.computeBoundary(runStartFraction, runEndFraction,
                                                MaskitFamily::startCusp);
            StopSignal signal;
            signal.request();
            stopped.computation.stop = &signal;
            EXPECT_THROW(operation.run(stopped.computation), Stopped)
                << operation.name << " on " << threads << " threads";
            stopped.computation.stop = nullptr;
            operation.run(stopped.computation);
            operation.run(reference.computation);
            ASSERT_EQ(stopped.computation.points.size(), reference.computation.points.size());
            for (std::size_t i = 0; i < reference.computation.points.size(); ++i) {
                ASSERT_EQ(stopped.computation.points[i].mu.re, reference.computation.points[i].mu.re)
                    << operation.name << " record " << i;
                ASSERT_EQ(stopped.computation.points[i].mu.im, reference.computation.points[i].mu.im)
                    << operation.name << " record " << i;
            }
            for (const auto& [mine, theirs] :
                 {std::pair{&stopped.computation.positiveRays, &reference.computation.positiveRays},
                  std::pair{&stopped.computation.negativeRays, &reference.computation.negativeRays}}) {
                ASSERT_EQ(mine->size(), theirs->size()) << operation.name;
                for (std::size_t k = 0; k < mine->size(); ++k) {
                    ASSERT_EQ(mine->entry(k).record, theirs->entry(k).record) << operation.name;
                    ASSERT_EQ(mine->entry(k).ray.size(), theirs->entry(k).ray.size())
                        << operation.name;
                }
            }
        }
    }
}

// A stop asked for from another thread while the boundary is computed in
// segments ends the walk long before it would have finished (order 4000
// takes seconds of CPU), with every thread joined.
TEST(StopSignal, AStopDuringTheSegmentedBoundaryEndsIt) {
    ComputationFixture fixture;
    fixture.computation.qmax = 4000;
    fixture.computation.threads = 4;
    StopSignal signal;
    fixture.computation.stop = &signal;
    std::thread asker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        signal.request();
    });
    EXPECT_THROW(fixture.computation.computeBoundary(runStartFraction, runEndFraction,
                                                     MaskitFamily::startCusp),
                 Stopped);
    asker.join();
    EXPECT_NE(fixture.console.str().find("Computing boundary"), std::string::npos);
    EXPECT_EQ(fixture.console.str().find("finished."), std::string::npos);
}
