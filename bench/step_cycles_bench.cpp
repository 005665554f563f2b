// Cycles per Stern-Brocot step of the boundary loop: the whole boundary
// computation timed, divided by the number of lane-walk steps its solves make
// (every walk of the five Newton lanes counts the depth of its fraction).
// The clock is measured on the benchmark's thread right after the timed runs
// (measured_clock.hpp), not read from /proc/cpuinfo, whose nominal frequency
// is not the one the core runs at; the counter clock_GHz shows it.
// Run: ./build/bench/corvane_bench --benchmark_filter=StepCycles

#include <benchmark/benchmark.h>

#include "measured_clock.hpp"
#include "boundary/farey_sequence.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "slice/fast_root_finder.hpp"
#include "slice/slice_family.hpp"
#include "slice/stern_brocot_path.hpp"

using namespace corvane;

namespace {

// The Maskit family, counting its evaluations (each walk calls trace01 once
// per lane).
class CountingMaskit final : public SliceFamily {
public:
    Complex trace01(Complex mu) const override {
        ++calls;
        return maskit.trace01(mu);
    }
    Complex trace10(Complex mu) const override { return maskit.trace10(mu); }
    Complex trace11(Complex mu) const override { return maskit.trace11(mu); }
    Complex startValue() const override { return maskit.startValue(); }
    mutable long long calls = 0;

private:
    MaskitFamily maskit;
};

struct WalkCounts {
    double steps = 0;
    double runs = 0;
    double walks = 0;
};

// The walks of the boundary's solves, solved again one by one from the same
// start values with a counting family: the same iterations, so the same walks.
WalkCounts countWalks(const SliceComputation& computation) {
    WalkCounts counts;
    CountingMaskit counting;
    for (std::size_t i = 1; i < computation.points.size(); ++i) {
        const BoundaryPoint& point = computation.points[i];
        const FareyWordTrace trace(point.fraction, {2.0, 0.0}, &counting);
        counting.calls = 0;
        findRootFast(trace, computation.points[i - 1].mu, computation.rootSettings);
        const double walks = static_cast<double>(counting.calls) / newtonLanes;
        const SternBrocotPath path(point.fraction);
        int runs = 0;
        for (int r = 0; r < path.runCount(); ++r) runs += path.run(r) > 0 ? 1 : 0;
        counts.walks += walks;
        counts.steps += walks * static_cast<double>(path.depth());
        counts.runs += walks * runs;
    }
    return counts;
}

void BM_BoundaryStepCycles(benchmark::State& state) {
    const MaskitFamily family;
    NullDevice device;
    SliceComputation computation(&family);
    applyRunSetup(computation);
    computation.device = &device;
    computation.qmax = static_cast<int>(state.range(0));
    for (auto _ : state) {
        computation.computeBoundary(runStartFraction, runEndFraction, family.startValue());
        benchmark::DoNotOptimize(computation.points.data());
    }
    const double clockHz = bench::measuredClockHz();
    const WalkCounts counts = countWalks(computation);
    state.counters["steps"] = counts.steps;
    state.counters["runs"] = counts.runs;
    state.counters["walks"] = counts.walks;
    state.counters["clock_GHz"] = clockHz * 1e-9;
    // Seconds per iteration times the clock, per step.
    state.counters["cycles_per_step"] = benchmark::Counter(
        counts.steps / clockHz, benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoundaryStepCycles)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
