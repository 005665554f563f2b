// Whole computations of a run, the reference evaluation beside the fast one.
// Run: ./build/bench/corvane_bench --benchmark_filter='Boundary|Rays|Analysis|Write'

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "analysis/image_circle_analysis.hpp"
#include "analysis/trace_derivative_analysis.hpp"
#include "boundary/slice_computation.hpp"
#include "files/number_format.hpp"
#include "graphics/graphics_device.hpp"
#include "output/result_writers.hpp"
#include "output/viewport_fit.hpp"
#include "slice/slice_family.hpp"

using namespace corvane;

namespace {

// Computations are given the addresses of these two objects, so both have to outlive every run,
// including those kept in the static map of computedRun.
const MaskitFamily family;
NullDevice nullDevice;

// Only sets up the computation; no boundary exists until the caller asks for one.
std::unique_ptr<SliceComputation> makeComputation(int qmax, int rayqmax, TraceKernel kernel) {
    auto computation = std::make_unique<SliceComputation>(&family);
    computation->device = &nullDevice;
    computation->qmax = qmax;
    computation->rayqmax = rayqmax;
    computation->kernel = kernel;
    applyRunSetup(*computation);
    return computation;
}

// A boundary with its rays and viewport, computed once per (qmax, rayqmax).
// The analyses switch its kernel, so it is handed out for change.
SliceComputation& computedRun(int qmax, int rayqmax) {
    // Lives until the program ends, so the analyses and writers that ask for (1000, 10) share one
    // run. The benchmark library may call a function several times, and only the first call pays
    // for the boundary. The unique_ptr keeps the returned reference valid as the map grows.
    static std::map<std::pair<int, int>, std::unique_ptr<SliceComputation>> runs;
    auto& run = runs[{qmax, rayqmax}];
    if (!run) {
        // The shared points come from the fast kernel whichever kernel is timed later, so both
        // analyses of a pair work on the same input.
        run = makeComputation(qmax, rayqmax, TraceKernel::fast);
        run->computeBoundary(runStartFraction, runEndFraction, family.startValue());
        run->computePositiveRays();
        run->computeNegativeRays();
        computeViewport(*run, 1.41421);
    }
    return *run;
}

// Argument 0 of a benchmark that uses this must be its kernel: 0 for the reference, anything else
// for the fast one.
TraceKernel kernelOf(const benchmark::State& state) {
    return state.range(0) == 0 ? TraceKernel::reference : TraceKernel::fast;
}

void setKernelLabel(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "reference" : "fast");
}

// For example, "tda.txt" becomes corvane-bench-tda.txt in the system's temporary directory. The
// callers remove the file after their timed loop.
std::string scratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("corvane-bench-") + name))
        .string();
}

// Uses its own computation instead of the shared one, since the boundary itself is timed and is
// computed afresh in each iteration. The 10 is the ray order, which plays no part in the timing
// because no rays are asked for.
void BM_ComputeBoundary(benchmark::State& state) {
    const int qmax = static_cast<int>(state.range(1));
    auto computation = makeComputation(qmax, 10, kernelOf(state));
    for (auto _ : state) {
        computation->computeBoundary(runStartFraction, runEndFraction, family.startValue());
        benchmark::DoNotOptimize(computation->points.data());
    }
    setKernelLabel(state);
}
BENCHMARK(BM_ComputeBoundary)
    ->ArgsProduct({{0, 1}, {80, 400}})
    ->Unit(benchmark::kMillisecond);
// Order 1000 is registered apart from the others to fix it at one iteration, so its time is that
// of a single computation and not a mean.
BENCHMARK(BM_ComputeBoundary)
    ->ArgsProduct({{0, 1}, {1000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Argument 1 is the order of the rays here; the boundary stays at order 80. It is computed before
// the loop because the rays need it, so its cost is not in the result.
void BM_Rays(benchmark::State& state) {
    const int rayqmax = static_cast<int>(state.range(1));
    auto computation = makeComputation(80, rayqmax, kernelOf(state));
    computation->computeBoundary(runStartFraction, runEndFraction, family.startValue());
    for (auto _ : state) {
        computation->computePositiveRays();
        computation->computeNegativeRays();
        benchmark::DoNotOptimize(computation->points.data());
    }
    setKernelLabel(state);
}
BENCHMARK(BM_Rays)->ArgsProduct({{0, 1}, {10, 40}})->Unit(benchmark::kMillisecond);

void BM_TraceDerivativeAnalysis(benchmark::State& state) {
    SliceComputation& computation = computedRun(1000, 10);
    // Changes the shared run, so the kernel has to go back to fast after the loop; otherwise the
    // next user of computedRun would inherit the reference kernel.
    computation.kernel = kernelOf(state);
    const std::string file = scratchFile("tda.txt");
    for (auto _ : state) benchmark::DoNotOptimize(traceDerivativeAnalysis(computation, file).ok);
    computation.kernel = TraceKernel::fast;
    std::remove(file.c_str());
    setKernelLabel(state);
}
BENCHMARK(BM_TraceDerivativeAnalysis)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_ImageCircleAnalysis(benchmark::State& state) {
    SliceComputation& computation = computedRun(1000, 10);
    computation.kernel = kernelOf(state);
    for (auto _ : state) {
        // The result's min is handed to DoNotOptimize so that the compiler cannot discard the
        // analysis as unused.
        benchmark::DoNotOptimize(imageCircleAnalysis(computation, 1.0, 80, "").min);
    }
    computation.kernel = TraceKernel::fast;
    setKernelLabel(state);
}
BENCHMARK(BM_ImageCircleAnalysis)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The writers do not depend on the kernel; beside each stands the time that
// formatting the same numbers through snprintf alone would take.
void BM_WriteText(benchmark::State& state) {
    // Fetched before the loop, so a first call that has to compute the run does not add that to
    // the writing time. The reference is const: the writers leave the shared run as it is.
    const SliceComputation& computation = computedRun(1000, 10);
    const std::string file = scratchFile("text.txt");
    for (auto _ : state) benchmark::DoNotOptimize(writeText(computation, file).ok);
    std::remove(file.c_str());
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);

void BM_WriteMathematica(benchmark::State& state) {
    const SliceComputation& computation = computedRun(1000, 10);
    const std::string file = scratchFile("mathematica.txt");
    for (auto _ : state) benchmark::DoNotOptimize(writeMathematica(computation, file).ok);
    std::remove(file.c_str());
}
BENCHMARK(BM_WriteMathematica)->Unit(benchmark::kMillisecond);

void BM_WritePostScript(benchmark::State& state) {
    const SliceComputation& computation = computedRun(1000, 10);
    const std::string file = scratchFile("picture.ps");
    for (auto _ : state) benchmark::DoNotOptimize(writePostScript(computation, file).ok);
    std::remove(file.c_str());
}
BENCHMARK(BM_WritePostScript)->Unit(benchmark::kMillisecond);

// The yardstick for the writers: it formats only mu of each boundary point into memory, with no
// file. Argument 0 selects the formatter here, not the kernel, so the label is set by hand below.
void BM_FormatBoundaryNumbers(benchmark::State& state) {
    const SliceComputation& computation = computedRun(1000, 10);
    const bool viaSnprintf = state.range(0) == 0;
    std::string text;
    for (auto _ : state) {
        // Emptied and not recreated, so later iterations can reuse the storage and time mostly the
        // formatting.
        text.clear();
        for (const BoundaryPoint& point : computation.points) {
            if (viaSnprintf) {
                // Large enough: a %.15g number takes at most 22 characters (sign, 15 digits,
                // point, and an exponent such as e-308), so two with a space, a newline and the
                // terminator need 47.
                char buffer[64];
                text.append(buffer, static_cast<std::size_t>(std::snprintf(
                                        buffer, sizeof buffer, "%.15g %.15g\n", point.mu.re,
                                        point.mu.im)));
            } else {
                // The same 15 significant digits and the same separators as the snprintf branch,
                // so that the two times compare like with like.
                appendGeneral(text, point.mu.re, 15);
                text += ' ';
                appendGeneral(text, point.mu.im, 15);
                text += '\n';
            }
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(viaSnprintf ? "snprintf" : "appendGeneral");
}
BENCHMARK(BM_FormatBoundaryNumbers)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
