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

Complex SliceComputation::traceAt(const FareyWordTrace& trace, Complex z) const {
    return kernel == TraceKernel::fast ? trace.evaluateFast(z) : trace.evaluate(z);
}

}  // namespace corvane
