// The order of a corvane run, in one place: the version request, the
// switches, the checks that refuse a run before anything is computed (the
// aspect ratio, the zoom request, an output that would replace the zoom's
// data file or another output, the memory the boundary needs), the
// computation (boundary, rays, viewport), then the outputs from one table in
// their fixed order, each announced on the console.
//
// Failure modes: a refused run computes nothing and writes no file; a file
// that cannot be written is reported on standard error and fails the run
// (exit status 1), but the later outputs are still written; console lines
// that could not be written fail a run that was otherwise complete, since
// the image circle analysis prints its only result there.

#include <cmath>
#include <functional>
#include <string>

#include "analysis/image_circle_analysis.hpp"
#include "analysis/trace_derivative_analysis.hpp"
#include "driver/run_checks.hpp"
#include "driver/run_context.hpp"
#include "driver/switch_registry.hpp"
#include "driver/version.hpp"
#include "driver/zoom_request.hpp"
#include "files/number_format.hpp"
#include "output/result_writers.hpp"
#include "output/viewport_fit.hpp"
#include "resources/available_cpus.hpp"

namespace corvane {

namespace {

constexpr int exitComplete = 0;
constexpr int exitWriteFailed = 1;
constexpr int exitCannotRun = 1;  // refused before computing: the memory
constexpr int exitRefused = -1;  // help, and input the run cannot use

// One output of a run: whether a switch asks for it, its console line, the
// file it writes (empty for none) and the writer. A file that could not be
// written must not pass for one that was, so every writer returns its status.
struct OutputStep {
    bool wanted;
    std::string announcement;
    std::string fileName;
    std::function<WriteStatus()> run;
};

// The settings of a run from its switches. No switch chooses the kernel or
// the thread count: those are kept from earlier, the context's (which a test
// may have set).
SliceSettings switchSettings(const SwitchVariables& sw, const SliceSettings& earlier) {
    SliceSettings settings;
    settings.qmax = sw.qmax;
    settings.rayqmax = sw.rayqmax;
    settings.maxacc = sw.maxacc;
    settings.minacc = sw.minacc;
    settings.initstep = sw.initstep;
    settings.pray = sw.pray;
    settings.nray = sw.nray;
    settings.kernel = earlier.kernel;
    settings.threads = earlier.threads;
    return settings;
}

int runSteps(RunContext& context, int argc, const char* const* argv, std::ostream& console,
             std::ostream& errors) {
    if (asksForVersion(argc, argv)) {
        console << "corvane " << projectVersion() << "\n" << licenseLine() << std::endl;
        return exitComplete;
    }
    SwitchVariables& sw = context.switches;
    const auto table = makeSwitchTable(sw);
    SwitchRegistry registry;
    registry.addTable(table.data());
    if (!registry.parse(argc, argv, console, &errors)) return exitRefused;

    // A zero, negative or NaN ratio would make the viewport an infinite or
    // upside-down rectangle, and every output built on it nonsense.
    if (!(sw.ar > 0.0 && std::isfinite(sw.ar))) {
        console << "Aspect ratio (-ar) must be a positive number." << std::endl;
        return exitRefused;
    }

    ZoomRequest zoom;
    if (!sw.zoom.empty() && !zoom.parseArgument(sw.zoom, console)) return exitRefused;
    // Refused before anything is read or computed: an output would replace
    // the zoom's data file, or the later of two outputs the earlier.
    if (!filesAreDistinct(sw, zoom.dataFile, errors)) return exitRefused;
    reportStaleTemporaries(sw, errors);

    Fraction start = runStartFraction;
    Fraction end = runEndFraction;
    Complex startValue = context.family.startValue();
    if (!sw.zoom.empty()) {
        if (!zoom.readDataFile(console, errors)) return exitRefused;
        start = zoom.start;
        end = zoom.end;
        startValue = zoom.startCusp;
        if (zoom.start.q > sw.qmax) {
            errors << "corvane: warning: the zoom start " << zoom.start.p << "/" << zoom.start.q
                   << " has a denominator above qmax " << sw.qmax
                   << ", so the walk passes over part of the stretch" << std::endl;
        }
    }
    const bool imageCircles = !sw.ica.empty() || sw.icanosave;
    if (imageCircles && sw.icasteps < 1) {
        errors << "corvane: warning: -icasteps " << sw.icasteps
               << " is below 1, so the image circle analysis samples nothing and its values are "
                  "only its starting values"
               << std::endl;
    }
    SliceComputation& computation = context.computation;
    SliceSettings settings = switchSettings(sw, computation.settings());
    // Fewer threads where the memory is tight: each maps a stack and a
    // malloc arena, and formats its share of the writers' text.
    RunShape shape;
    shape.start = start;
    shape.end = end;
    shape.settings = settings;
    shape.imageCircles = imageCircles;
    shape.icasteps = sw.icasteps;
    shape.cpus = effectiveThreads(settings.threads);
    settings.threads = threadsWithinMemory(shape, errors);
    if (settings.threads == 0) return exitCannotRun;

    computation.settings() = settings;
    applyRunSetup(computation);
    computation.device = &context.nullDevice;
    // Marks every ten per cent: one line of at most ten marks per loop.
    context.progress.steps = 10;
    context.progress.out = &console;
    computation.progress = &context.progress;

    computation.computeBoundary(start, end, startValue);
    if (sw.pray) computation.computePositiveRays();
    if (sw.nray) computation.computeNegativeRays();
    computeViewport(computation, sw.ar);

    // The outputs in their fixed order, whatever the order of the switches.
    // Each is announced on the console before it runs; a failed file is
    // reported on the error stream and fails the run, but the later outputs
    // are still written.
    const OutputStep steps[] = {
        {!sw.mathematica.empty(), "Writing Mathematica output to file " + sw.mathematica,
         sw.mathematica, [&] { return writeMathematica(computation, sw.mathematica); }},
        {!sw.text.empty(), "Writing text output to file " + sw.text, sw.text,
         [&] { return writeText(computation, sw.text); }},
        {!sw.ps.empty(), "Writing postscript output to file " + sw.ps, sw.ps,
         [&] { return writePostScript(computation, sw.ps); }},
        {!sw.tda.empty(), "Running trace derivative analysis and saving to file " + sw.tda, sw.tda,
         [&] { return traceDerivativeAnalysis(computation, sw.tda); }},
        // With a file named the analysis always saves; icanosave alone runs it
        // without a file.
        {imageCircles,
         sw.ica.empty() ? std::string("Running image circle analysis without saving.")
                        : "Running image circle analysis and saving to file " + sw.ica,
         sw.ica,
         [&] {
             const ImageCircleResult result =
                 imageCircleAnalysis(computation, sw.icaeps, sw.icasteps, sw.ica);
             // Without its file the starting values 1000 and 0 are no results.
             if (result.status.ok) {
                 console << "Results: Min = " << formatDefault(result.min)
                         << ", Max = " << formatDefault(result.max) << std::endl;
             }
             return result.status;
         }},
    };
    bool anyFailed = false;
    for (const OutputStep& step : steps) {
        if (!step.wanted) continue;
        console << step.announcement << std::endl;
        const WriteStatus status = step.run();
        if (status.ok) continue;
        anyFailed = true;
        errors << "corvane: could not write file " << step.fileName << ": " << status.error
               << std::endl;
    }
    return anyFailed ? exitWriteFailed : exitComplete;
}

}  // namespace

int runCorvane(RunContext& context, int argc, const char* const* argv, std::ostream& console,
               std::ostream& errors) {
    const int status = runSteps(context, argc, argv, console, errors);
    // The console lines are results too (the image circle analysis prints
    // its only result there): a full disk or a closed descriptor must not
    // pass for a complete run.
    console.flush();
    if (!console.good()) {
        errors << "corvane: could not write to standard output; its lines are lost" << std::endl;
        if (status == exitComplete) return exitWriteFailed;
    }
    return status;
}

}  // namespace corvane
