// The search of corvane-limit at mu = 1 + 1.9i on a window 4 wide
// (-1 <= Re z <= 3, -0.5 <= Im z <= 2.5), all of it in memory as the program
// holds it, without the files:
//   BM_LimitSetEpsilon/k/t   epsilon 10^-k on t threads (0: every CPU)
//   BM_LimitSetThreads/t     epsilon 10^-4 on t threads
//   BM_LimitStreamThreads/t  epsilon 10^-4 on t threads, streamed to a sink
//                            that counts the vertices and keeps none (the
//                            search as corvane-limit runs it, without files)
// Counters: words visited and vertices, per run.

#include <benchmark/benchmark.h>

#include <cmath>

#include "limit/limit_search.hpp"

namespace {

corvane::limit::LimitSetRequest request(int exponent, int threads) {
    corvane::limit::LimitSetRequest r;
    r.mu = {1.0, 1.9};
    r.epsilon = std::pow(10.0, -exponent);
    r.window = {-1.0, -0.5, 3.0, 2.5};
    r.levmax = static_cast<int>(40.0 / r.epsilon);
    r.threads = threads;
    return r;
}

void run(benchmark::State& state, int exponent, int threads) {
    const corvane::limit::LimitSetRequest r = request(exponent, threads);
    long long nodes = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        const corvane::limit::LimitSet set = corvane::limit::computeLimitSet(r);
        nodes = set.nodes;
        vertices = set.vertices.size();
        benchmark::DoNotOptimize(set.vertices.data());
    }
    state.counters["words"] = static_cast<double>(nodes);
    state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_LimitSetEpsilon(benchmark::State& state) {
    run(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_LimitSetEpsilon)
    ->ArgsProduct({{2, 3, 4}, {1, 0}})
    ->Args({5, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LimitSetThreads(benchmark::State& state) {
    run(state, 4, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_LimitSetThreads)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class CountingSink final : public corvane::limit::CurveSink {
public:
    bool take(corvane::limit::CurveStretch& s, bool headShown) override {
        vertices += s.vertices.size() + (headShown ? 1 : 0);
        return true;
    }
    std::size_t vertices = 0;
};

void BM_LimitStreamThreads(benchmark::State& state) {
    const corvane::limit::LimitSetRequest r = request(4, static_cast<int>(state.range(0)));
    std::size_t vertices = 0;
    for (auto _ : state) {
        CountingSink sink;
        benchmark::DoNotOptimize(corvane::limit::searchLimitSet(r, sink).nodes);
        vertices = sink.vertices;
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["vertex_rate"] = benchmark::Counter(static_cast<double>(vertices),
                                                       benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LimitStreamThreads)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(13)->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
