/*
 * Newton steps run from the start until the stop test or the cap ends them, each dividing the
 * current value by an estimate from four more evaluations.
 */
#include "slice/root_finder.hpp"

namespace corvane {

bool passesStopTest(Complex fz, Complex z, Complex zPrev, const RootFinderSettings& settings) {
    return !(abs(fz) > settings.valueTolerance) && !(abs(z - zPrev) > settings.stepTolerance);
}

Complex estimateDerivative(const FareyWordTrace& f, Complex z, double h) {
    const NewtonLanes points = newtonPoints(z, h);
    NewtonLanes values{};
    // Lane 0 stays zero because derivativeFromLanes never reads it.
    for (int lane = 1; lane < newtonLanes; ++lane) {
        values[static_cast<std::size_t>(lane)] = f.evaluate(points[static_cast<std::size_t>(lane)]);
    }
    return derivativeFromLanes(values, h);
}

Complex findRoot(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings) {
    Complex z = start;
    // The first step length is thus zero, so a start within valueTolerance returns unchanged for
    // any non-negative stepTolerance.
    Complex zPrev = start;
    Complex fz = f.evaluate(z);
    int count = 0;
    for (;;) {
        if (passesStopTest(fz, z, zPrev, settings)) return z;
        if (count >= settings.maxIterations) return z;
        ++count;
        zPrev = z;
        const Complex d = estimateDerivative(f, z, settings.differenceStep);
        z = z - fz / d;
        fz = f.evaluate(z);
    }
}

}  // namespace corvane
