// The limit search's cost a node on one thread: corvane-limit's search (its
// rounding bounds carried beside every matrix, its vertices kept as the
// program keeps them) against the plain search of plain_search.hpp (the same
// tree, special points, cut-off, pruning and joining; plain double matrices).
//   BM_TrackedSearch/shape/k   corvane-limit's search at epsilon 10^-k
//   BM_PlainSearch/shape/k     the plain search
// shape 0: mu = 1 + 1.9i on the window -1 <= Re z <= 3, -0.5 <= Im z <= 2.5;
// shape 1: the cusp of 1/2 on its default window. Counters: words visited,
// vertices, and vertices a second.

#include <benchmark/benchmark.h>

#include <cmath>

#include "group/cusp_parameter.hpp"
#include "group/words.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "plain_search.hpp"

namespace {

using namespace corvane;

limit::LimitSetRequest request(int shape, int exponent) {
    limit::LimitSetRequest r;
    r.epsilon = std::pow(10.0, -exponent);
    r.threads = 1;
    if (shape == 0) {
        r.mu = {1.0, 1.9};
        r.window = {-1.0, -0.5, 3.0, 2.5};
        r.levmax = limit::defaultLevmax(r.epsilon, 0);
    } else {
        const Fraction half{1, 2};
        r.mu = limit::cuspByFareyWalk(half);
        r.cusp = half;
        r.window = limit::defaultWindow(r.mu);
        r.levmax = limit::defaultLevmax(r.epsilon, static_cast<int>(limit::fareyWord(half).size()));
    }
    return r;
}

void counters(benchmark::State& state, long long nodes, std::size_t vertices) {
    state.counters["words"] = static_cast<double>(nodes);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["vertices_per_s"] = benchmark::Counter(
        static_cast<double>(vertices) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_TrackedSearch(benchmark::State& state) {
    const limit::LimitSetRequest r =
        request(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    long long nodes = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        const limit::LimitSet set = limit::computeLimitSet(r);
        nodes = set.nodes;
        vertices = set.vertices.size();
        benchmark::DoNotOptimize(set.vertices.data());
    }
    counters(state, nodes, vertices);
}

void BM_PlainSearch(benchmark::State& state) {
    const limit::LimitSetRequest r =
        request(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    long long nodes = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        const limit::bench::PlainLimitSet set = limit::bench::plainLimitSet(r);
        nodes = set.nodes;
        vertices = set.vertices.size();
        benchmark::DoNotOptimize(set.vertices.data());
    }
    counters(state, nodes, vertices);
}

BENCHMARK(BM_TrackedSearch)->ArgsProduct({{0, 1}, {3, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSearch)->ArgsProduct({{0, 1}, {3, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
