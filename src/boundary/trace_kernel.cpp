/*
 * Chooses on each call, by the object's kernel setting, which of two evaluations finds a root,
 * estimates a derivative or computes trace values. Both sides get the same rootSettings.
 */
#include "boundary/slice_computation.hpp"
#include "slice/fast_root_finder.hpp"
#include "slice/root_finder.hpp"

namespace corvane {

Complex SliceComputation::solve(const FareyWordTrace& trace, Complex start) const {
    return kernel == TraceKernel::fast ? findRootFast(trace, start, rootSettings)
                                       : findRoot(trace, start, rootSettings);
}

Complex SliceComputation::derivativeAt(const FareyWordTrace& trace, Complex z) const {
    return kernel == TraceKernel::fast
               ? estimateDerivativeFast(trace, z, rootSettings.differenceStep)
               : estimateDerivative(trace, z, rootSettings.differenceStep);
}

NewtonLanes SliceComputation::tracesAt(const FareyWordTrace& trace, const NewtonLanes& z,
                                       int count) const {
    // The fast call ignores count, while the loop below leaves lanes from count on at zero, so
    // only the first count results agree.
    if (kernel == TraceKernel::fast) return trace.evaluateFastBatch(z);
    NewtonLanes values{};
    for (int j = 0; j < count; ++j) {
        values[static_cast<std::size_t>(j)] = trace.evaluate(z[static_cast<std::size_t>(j)]);
    }
    return values;
}

}  // namespace corvane
