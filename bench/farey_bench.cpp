// The first step of a Farey walk, which has only one term to go on.
// Run: ./build/bench/corvane_bench --benchmark_filter=FareySuccessor

#include <benchmark/benchmark.h>

#include "boundary/farey_sequence.hpp"

using namespace corvane;

namespace {

void BM_FareySuccessor(benchmark::State& state) {
    const int order = static_cast<int>(state.range(1));
    // The first argument picks the routine and the second the order, so the product below gives
    // four cases: (0, 80), (0, 2000), (1, 80) and (1, 2000).
    const bool reference = state.range(0) == 0;
    for (auto _ : state) {
        const Fraction next = reference ? fareySuccessor({0, 1}, order)
                                        : fareySuccessorFast({0, 1}, order);
        benchmark::DoNotOptimize(next);
    }
    state.SetLabel(reference ? "reference" : "fast");
}
BENCHMARK(BM_FareySuccessor)->ArgsProduct({{0, 1}, {80, 2000}})->Unit(benchmark::kMicrosecond);
// Order 100000 is timed with the fast routine only.
BENCHMARK(BM_FareySuccessor)->Args({1, 100000})->Unit(benchmark::kMicrosecond);

void BM_FareyWalkFirstStep(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Built anew in each iteration, because next() moves the walk on: one kept across
        // iterations would time later steps. Construction is therefore part of the time.
        FareyWalk walk({0, 1}, {1, 1}, order);
        Fraction term;
        benchmark::DoNotOptimize(walk.next(term));
        benchmark::DoNotOptimize(term);
    }
}
BENCHMARK(BM_FareyWalkFirstStep)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
