#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <vector>

#include "boundary/run_setup.hpp"
#include "slice/fast_root_finder.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/root_finder.hpp"
#include "slice/slice_family.hpp"

using namespace corvane;

namespace {

const MaskitFamily maskit;

// A point near the boundary, where the traces neither overflow nor vanish.
constexpr Complex nearBoundary{0.3217, 1.9441};

// Fractions by depth of the walk: 1/q takes q - 1 steps, 377/1000 only 19.
void traceFractions(benchmark::internal::Benchmark* b) {
    for (const auto& [p, q] : std::vector<std::pair<int, int>>{
             {1, 2}, {1, 10}, {3, 10}, {1, 80}, {37, 80}, {1, 1000}, {377, 1000}, {999, 1000}}) {
        b->Args({p, q});
    }
    b->ArgNames({"p", "q"});
}

FareyWordTrace wordOf(const benchmark::State& state) {
    return FareyWordTrace({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, {2, 0},
                          &maskit);
}

void BM_TraceReference(benchmark::State& state) {
    const FareyWordTrace word = wordOf(state);
    Complex mu = nearBoundary;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mu);
        benchmark::DoNotOptimize(word.evaluate(mu));
    }
}
BENCHMARK(BM_TraceReference)->Apply(traceFractions);

void BM_TraceFast(benchmark::State& state) {
    const FareyWordTrace word = wordOf(state);
    Complex mu = nearBoundary;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mu);
        benchmark::DoNotOptimize(word.evaluateFast(mu));
    }
}
BENCHMARK(BM_TraceFast)->Apply(traceFractions);

// The five points of a Newton step, one reference walk each.
void BM_TraceReferenceFivePoints(benchmark::State& state) {
    const FareyWordTrace word = wordOf(state);
    NewtonLanes points = newtonPoints(nearBoundary, runRootSettings.differenceStep);
    for (auto _ : state) {
        benchmark::DoNotOptimize(points);
        for (const Complex mu : points) benchmark::DoNotOptimize(word.evaluate(mu));
    }
}
BENCHMARK(BM_TraceReferenceFivePoints)->Apply(traceFractions);

// The same five points walked together as lanes.
void BM_TraceFastBatch(benchmark::State& state) {
    const FareyWordTrace word = wordOf(state);
    NewtonLanes points = newtonPoints(nearBoundary, runRootSettings.differenceStep);
    for (auto _ : state) {
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(word.evaluateFastBatch(points));
    }
}
BENCHMARK(BM_TraceFastBatch)->Apply(traceFractions);

// The batch in each lane width, side by side: the same bits, and the time
// the wider vectors save (quads only where the processor has AVX).
void BM_TraceFastBatchWidth(benchmark::State& state, LaneWidth width) {
    if (!laneWidthAvailable(width)) {
        state.SkipWithError("this processor has no AVX for quad lanes");
        return;
    }
    const FareyWordTrace word = wordOf(state);
    NewtonLanes points = newtonPoints(nearBoundary, runRootSettings.differenceStep);
    for (auto _ : state) {
        benchmark::DoNotOptimize(points);
        benchmark::DoNotOptimize(word.evaluateFastBatch(points, width));
    }
}
BENCHMARK_CAPTURE(BM_TraceFastBatchWidth, pairs, LaneWidth::pairs)->Apply(traceFractions);
BENCHMARK_CAPTURE(BM_TraceFastBatchWidth, quads, LaneWidth::quads)->Apply(traceFractions);

// The cusp of a fraction's Stern-Brocot parent (a Farey neighbour), found by
// solving down the path from 0/1 as the boundary walk would reach it. Kept,
// because the path to 1/1000 takes a thousand solves and the benchmark
// library calls each benchmark several times.
Complex cuspOfParent(const Fraction& target) {
    static std::map<std::pair<int, int>, Complex> known;
    const auto key = std::make_pair(target.p, target.q);
    if (const auto found = known.find(key); found != known.end()) return found->second;
    Fraction left{0, 1}, right{1, 0};
    Fraction current{1, 1};
    Complex cusp{0, 2};
    while (!(current.p == target.p && current.q == target.q)) {
        cusp = findRoot(FareyWordTrace(current, {2, 0}, &maskit), cusp, runRootSettings);
        if (crossProduct(target, current) < 0) {
            right = current;
        } else {
            left = current;
        }
        current = {left.p + right.p, left.q + right.q};
    }
    known.emplace(key, cusp);
    return cusp;
}

void solveFractions(benchmark::internal::Benchmark* b) {
    for (const auto& [p, q] : std::vector<std::pair<int, int>>{{1, 80}, {37, 80}, {1, 1000}, {377, 1000}}) {
        b->Args({p, q});
    }
    b->ArgNames({"p", "q"});
}

void BM_SolveReference(benchmark::State& state) {
    const FareyWordTrace word = wordOf(state);
    const Complex start = cuspOfParent(word.fraction());
    for (auto _ : state) benchmark::DoNotOptimize(findRoot(word, start, runRootSettings));
}
BENCHMARK(BM_SolveReference)->Apply(solveFractions);

void BM_SolveFast(benchmark::State& state) {
    const FareyWordTrace word = wordOf(state);
    const Complex start = cuspOfParent(word.fraction());
    for (auto _ : state) benchmark::DoNotOptimize(findRootFast(word, start, runRootSettings));
}
BENCHMARK(BM_SolveFast)->Apply(solveFractions);

}  // namespace
