#include "slice/fast_root_finder.hpp"

#include <cmath>
#include <cstddef>
#include <vector>

#include "slice/modulus_bound.hpp"

namespace corvane {

namespace {

bool hasNaN(Complex z) { return std::isnan(z.re) || std::isnan(z.im); }

// One solve state per thread for findRootFast, its history buffer reserved
// for the usual caps once, so that solving allocates only when a solve runs
// longer than every earlier one on the thread.
FastRootSolve& threadSolve() {
    thread_local FastRootSolve solve;
    return solve;
}

}  // namespace

Complex estimateDerivativeFast(const FareyWordTrace& f, Complex z, double h) {
    return derivativeFromLanes(f.evaluateFastBatch(newtonPoints(z, h)), h);
}

bool FastRootSolve::begin(Complex start, const RootFinderSettings& settings) {
    z_ = start;
    // With no step allowed the reference loop returns the start whatever f says.
    if (settings.maxIterations <= 0) return false;
    settings_ = settings;
    // The stop test's two decisions, mostly without a modulus.
    valueBound_ = ModulusBound(settings.valueTolerance);
    stepBound_ = ModulusBound(settings.stepTolerance);
    constexpr std::size_t usualCap = 1024;
    history_.clear();
    if (history_.capacity() < usualCap) history_.reserve(usualCap);
    zPrev_ = start;
    count_ = 0;
    // The difference points are evaluated before the stop test that may make
    // them unnecessary; the returned value does not depend on them.
    points_ = newtonPoints(z_, settings.differenceStep);
    return true;
}

bool FastRootSolve::advance(const NewtonLanes& values) {
    const Complex fz = values[0];
    if (!valueBound_.exceededBy(fz) && !stepBound_.exceededBy(z_ - zPrev_)) return false;

    // The next iterate depends on this one alone, so a repeat z_count =
    // z_i makes the loop periodic from i on with period count - i. Every
    // later stop test repeats a failed one (this one was made, and failed,
    // because its step length differs from that at z_i), so the reference loop
    // runs to the cap and returns z_{i + (maxIterations - i) mod period}.
    // NaN never counts as a repeat.
    if (!hasNaN(z_)) {
        for (int i = 0; i < count_; ++i) {
            if (sameBits(history_[static_cast<std::size_t>(i)], z_)) {
                const int period = count_ - i;
                z_ = history_[static_cast<std::size_t>(i + (settings_.maxIterations - i) % period)];
                return false;
            }
        }
    }
    history_.push_back(z_);

    ++count_;
    zPrev_ = z_;
    const double h = settings_.differenceStep;
    z_ = z_ - fz / derivativeFromLanes(values, h);
    // The reference loop ends here on its cap with this z, whatever f(z) is.
    if (count_ >= settings_.maxIterations) return false;
    points_ = newtonPoints(z_, h);
    return true;
}

Complex findRootFast(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings) {
    FastRootSolve& solve = threadSolve();
    for (bool more = solve.begin(start, settings); more;) {
        more = solve.advance(f.evaluateFastBatch(solve.points()));
    }
    return solve.root();
}

}  // namespace corvane
