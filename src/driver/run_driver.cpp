#include <cmath>

#include "driver/run_context.hpp"
#include "driver/switch_registry.hpp"

namespace corvane {

namespace {

// The region in which the pleating rays are followed.
constexpr Viewport rayTracingRegion{0.0, 1.0, 2.0, 3.0};

}  // namespace

int runCorvane(RunContext& context, int argc, const char* const* argv, std::ostream& console,
               std::ostream& errors) {
    (void)errors;
    const RootFinderSettings settings{1e-13, 1e-07, 1e-08, 100};

    SwitchVariables& sw = context.switches;
    const auto table = makeSwitchTable(sw);
    SwitchRegistry registry;
    registry.addTable(table.data());
    if (!registry.parse(argc, argv, console)) return -1;

    // A zero, negative or NaN ratio would make the viewport an infinite or
    // upside-down rectangle, and every output built on it nonsense.
    if (!(sw.ar > 0.0 && std::isfinite(sw.ar))) {
        console << "Aspect ratio (-ar) must be a positive number." << std::endl;
        return -1;
    }

    Fraction start{0, 1};
    Fraction end{1, 1};
    Complex startValue = context.family.startValue();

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
    return 0;
}

}  // namespace corvane
