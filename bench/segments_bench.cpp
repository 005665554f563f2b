// The boundary in verified segments on every CPU: the time of each walk and
// what its verification found, as counters (segments; solves until a
// segment's chain met the verified one: median, 90th percentile and largest;
// segments whose chain never met; the solves the verifier made itself after
// the tails; the speculative solves thrown away, each a record solved twice,
// also as a share of the walk's records).
// Run: ./build/bench/corvane_bench --benchmark_filter=SegmentedBoundary

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/run_setup.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "slice/slice_family.hpp"

using namespace corvane;

namespace {

const MaskitFamily family;
NullDevice nullDevice;

struct Walk {
    Fraction start, end;
    Complex startValue;
};

// Argument 0 of the cases: 0 the whole walk, 1 the zoom over [1/3, 1/2],
// started, as a zoom run is, from the cusp of 1/3 in an order-80 walk.
Walk walkOf(int kind) {
    if (kind == 0) return {runStartFraction, runEndFraction, family.startValue()};
    SliceComputation order80(&family);
    applyRunSetup(order80);
    order80.device = &nullDevice;
    order80.qmax = 80;
    order80.threads = 1;
    order80.computeBoundary(runStartFraction, runEndFraction, family.startValue());
    for (const BoundaryPoint& point : order80.points) {
        if (point.fraction.p == 1 && point.fraction.q == 3) return {{1, 3}, {1, 2}, point.mu};
    }
    return {};
}

double percentile(std::vector<std::size_t> values, double part) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(part * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[at]);
}

void BM_SegmentedBoundary(benchmark::State& state) {
    const Walk walk = walkOf(static_cast<int>(state.range(0)));
    SliceComputation computation(&family);
    applyRunSetup(computation);
    computation.device = &nullDevice;
    computation.qmax = static_cast<int>(state.range(1));
    computation.threads = 0;
    std::vector<SegmentOutcome> outcomes;
    std::vector<BoundarySegment> plan;
    for (auto _ : state) {
        plan = computation.planBoundarySegments(walk.start, walk.end, walk.startValue);
        computation.computeBoundaryInSegments(walk.start, walk.end, walk.startValue, plan,
                                              &outcomes);
        benchmark::DoNotOptimize(computation.points.data());
    }
    std::vector<std::size_t> meetings;
    std::size_t never = 0, verifying = 0, thrownAway = 0;
    const std::size_t records = computation.points.size();
    for (std::size_t j = 1; j < outcomes.size(); ++j) {
        const std::size_t owned =
            (j + 1 < plan.size() ? plan[j + 1].first : records) - plan[j].first;
        verifying += outcomes[j].verifyingSolves;
        if (outcomes[j].coalesced) {
            meetings.push_back(outcomes[j].solvesToMeet);
            thrownAway += outcomes[j].solvesToMeet - 1;
        } else {
            ++never;
            thrownAway += owned;
        }
    }
    state.counters["segments"] = static_cast<double>(plan.size());
    state.counters["meet_median"] = percentile(meetings, 0.5);
    state.counters["meet_p90"] = percentile(meetings, 0.9);
    state.counters["meet_max"] = percentile(meetings, 1.0);
    state.counters["never_met"] = static_cast<double>(never);
    state.counters["verifier_solves"] = static_cast<double>(verifying);
    state.counters["thrown_away"] = static_cast<double>(thrownAway);
    state.counters["thrown_away_pct"] =
        100.0 * static_cast<double>(thrownAway) / static_cast<double>(records);
    state.SetLabel(state.range(0) == 0 ? "0/1 to 1/1" : "1/3 to 1/2");
}
BENCHMARK(BM_SegmentedBoundary)
    ->ArgsProduct({{0}, {1000, 2000, 4000}})
    ->Args({1, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
