#include <cmath>
#include <string>

#include "driver/run_context.hpp"
#include "driver/switch_registry.hpp"
#include "driver/zoom_request.hpp"
#include "output/number_format.hpp"

namespace corvane {

namespace {

// The region in which the pleating rays are followed.
constexpr Viewport rayTracingRegion{0.0, 1.0, 2.0, 3.0};

constexpr int exitComplete = 0;
constexpr int exitWriteFailed = 1;
constexpr int exitRefused = -1;

// A file that could not be written must not pass for one that was: the user
// is told which and why, and the run ends with a failure status.
void reportWriteFailure(const std::string& name, const WriteStatus& status, std::ostream& errors,
                        bool& anyFailed) {
    if (status.ok) return;
    anyFailed = true;
    errors << "corvane: could not write file " << name << ": " << status.error << std::endl;
}

}  // namespace

int runCorvane(RunContext& context, int argc, const char* const* argv, std::ostream& console,
               std::ostream& errors) {
    const RootFinderSettings settings{1e-13, 1e-07, 1e-08, 100};

    SwitchVariables& sw = context.switches;
    const auto table = makeSwitchTable(sw);
    SwitchRegistry registry;
    registry.addTable(table.data());
    if (!registry.parse(argc, argv, console)) return exitRefused;

    // A zero, negative or NaN ratio would make the viewport an infinite or
    // upside-down rectangle, and every output built on it nonsense.
    if (!(sw.ar > 0.0 && std::isfinite(sw.ar))) {
        console << "Aspect ratio (-ar) must be a positive number." << std::endl;
        return exitRefused;
    }

    Fraction start{0, 1};
    Fraction end{1, 1};
    Complex startValue = context.family.startValue();
    if (!sw.zoom.empty()) {
        ZoomRequest zoom;
        if (!zoom.parseArgument(sw.zoom, console) || !zoom.readDataFile(console)) {
            return exitRefused;
        }
        start = zoom.start;
        end = zoom.end;
        startValue = zoom.startCusp;
    }

    SliceComputation& computation = context.computation;
    computation.qmax = sw.qmax;
    computation.rayqmax = sw.rayqmax;
    computation.lengthParameter = 0.0;
    computation.rootSettings = settings;
    computation.maxacc = sw.maxacc;
    computation.minacc = sw.minacc;
    computation.initstep = sw.initstep;
    computation.pray = sw.pray;
    computation.nray = sw.nray;
    computation.device = &context.nullDevice;
    context.progress.steps = 10;
    context.progress.out = &console;
    computation.progress = &context.progress;
    computation.viewport = rayTracingRegion;

    computation.computeBoundary(start, end, startValue);
    if (sw.pray) computation.computePositiveRays();
    if (sw.nray) computation.computeNegativeRays();
    computation.computeViewport(sw.ar);

    bool anyFailed = false;
    if (!sw.mathematica.empty()) {
        console << "Writing Mathematica output to file " << sw.mathematica << std::endl;
        reportWriteFailure(sw.mathematica, computation.writeMathematica(sw.mathematica), errors,
                           anyFailed);
    }
    if (!sw.text.empty()) {
        console << "Writing text output to file " << sw.text << std::endl;
        reportWriteFailure(sw.text, computation.writeText(sw.text), errors, anyFailed);
    }
    if (!sw.ps.empty()) {
        console << "Writing postscript output to file " << sw.ps << std::endl;
        reportWriteFailure(sw.ps, computation.writePostScript(sw.ps), errors, anyFailed);
    }
    if (!sw.tda.empty()) {
        console << "Running trace derivative analysis and saving to file " << sw.tda << std::endl;
        reportWriteFailure(sw.tda, computation.traceDerivativeAnalysis(sw.tda), errors, anyFailed);
    }
    if (!sw.ica.empty() || sw.icanosave) {
        if (!sw.ica.empty()) {
            console << "Running image circle analysis and saving to file " << sw.ica << std::endl;
        } else {
            console << "Running image circle analysis without saving." << std::endl;
        }
        WriteStatus status;
        const ImageCircleResult result =
            computation.imageCircleAnalysis(sw.icaeps, sw.icasteps, sw.ica, &status);
        reportWriteFailure(sw.ica, status, errors, anyFailed);
        // Without its file the starting values 1000 and 0 are no results.
        if (status.ok) {
            console << "Results: Min = " << formatDefault(result.min)
                    << ", Max = " << formatDefault(result.max) << std::endl;
        }
    }
    return anyFailed ? exitWriteFailed : exitComplete;
}

}  // namespace corvane
