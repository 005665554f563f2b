/*
 * Times the proofs and the digit computation of corvane::certify on three fixed cusps, and one
 * proof of a ray point. The cusps are constants of the file and BENCHMARK_CAPTURE binds one to
 * each registered case, so no loop spends time on finding its input. DoNotOptimize keeps every
 * result alive, since nothing else reads it.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "certify/cusp_digits.hpp"
#include "certify/point_claims.hpp"

namespace {

using corvane::Fraction;

// Cusps as corvane writes them (15 significant digits), so that the proof
// starts from what it meets in a data file.
struct Cusp {
    Fraction fraction;
    double re, im;
};

const Cusp oneHalf{{1, 2}, 1.0, 1.73205080756888};
const Cusp oneThird{{1, 3}, 0.581203474609559, 1.6938972023081};
const Cusp oneEightieth{{1, 80}, 7.70098723173038e-05, 1.9984609621893};

void proveOneCusp(benchmark::State& state, const Cusp& cusp) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::certify::proveCusp(cusp.fraction, cusp.re, cusp.im));
    }
}

void digitsOfOneCusp(benchmark::State& state, const Cusp& cusp) {
    const int digits = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::certify::cuspDigits(cusp.fraction, cusp.re, cusp.im, digits));
    }
}

void proveRayPointOfOneHalf(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::certify::proveRayPoint(Fraction{1, 2}, 1.0, 2.5));
    }
}

BENCHMARK_CAPTURE(proveOneCusp, oneHalf, oneHalf);
BENCHMARK_CAPTURE(proveOneCusp, oneThird, oneThird);
BENCHMARK_CAPTURE(proveOneCusp, oneEightieth, oneEightieth);
BENCHMARK(proveRayPointOfOneHalf);
// The captured cusp stays the same in these three cases; Arg becomes state.range(0), the digits
// asked for.
BENCHMARK_CAPTURE(digitsOfOneCusp, oneEightieth, oneEightieth)->Arg(50)->Arg(500)->Arg(1000);

}  // namespace
