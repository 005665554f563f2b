#include "slice/fast_root_finder.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

#include "slice/modulus_bound.hpp"

namespace corvane {

namespace {

bool hasNaN(Complex z) { return std::isnan(z.re) || std::isnan(z.im); }

// The iterates of the solve in progress, z_0 = start first: at most
// maxIterations of them are kept, since z_maxIterations is returned untested.
// One buffer per thread, cleared for each solve and never shrunk, so solving
// allocates only when a solve runs longer than every earlier one on the thread:
// once per thread for the usual caps, which the first reservation covers.
std::vector<Complex>& iterateHistory() {
    constexpr std::size_t usualCap = 1024;
    thread_local std::vector<Complex> history;
    history.clear();
    if (history.capacity() < usualCap) history.reserve(usualCap);
    return history;
}

}  // namespace

Complex estimateDerivativeFast(const FareyWordTrace& f, Complex z, double h) {
    return derivativeFromLanes(f.evaluateFastBatch(newtonPoints(z, h)), h);
}

Complex findRootFast(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings) {
    // With no step allowed the reference loop returns the start whatever f says.
    if (settings.maxIterations <= 0) return start;
    const double h = settings.differenceStep;
    // The stop test's two decisions, mostly without a modulus.
    const ModulusBound valueBound(settings.valueTolerance);
    const ModulusBound stepBound(settings.stepTolerance);
    std::vector<Complex>& history = iterateHistory();

    Complex z = start;
    Complex zPrev = start;
    // The difference points are evaluated before the stop test that may make
    // them unnecessary; the returned value does not depend on them.
    NewtonLanes values = f.evaluateFastBatch(newtonPoints(z, h));
    for (int count = 0;;) {
        const Complex fz = values[0];
        if (!valueBound.exceededBy(fz) && !stepBound.exceededBy(z - zPrev)) return z;

        // The next iterate depends on this one alone, so a repeat z_count =
        // z_i makes the loop periodic from i on with period count - i. Every
        // later stop test repeats a failed one (this one was made, and failed,
        // because its step length differs from that at z_i), so the reference loop
        // runs to the cap and returns z_{i + (maxIterations - i) mod period}.
        // NaN never counts as a repeat.
        if (!hasNaN(z)) {
            for (int i = 0; i < count; ++i) {
                if (sameBits(history[static_cast<std::size_t>(i)], z)) {
                    const int period = count - i;
                    return history[static_cast<std::size_t>(i + (settings.maxIterations - i) % period)];
                }
            }
        }
        history.push_back(z);

        ++count;
        zPrev = z;
        z = z - fz / derivativeFromLanes(values, h);
        // The reference loop ends here on its cap with this z, whatever f(z) is.
        if (count >= settings.maxIterations) return z;
        values = f.evaluateFastBatch(newtonPoints(z, h));
    }
}

}  // namespace corvane
