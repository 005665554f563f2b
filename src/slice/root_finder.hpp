#pragma once

#include "slice/complex.hpp"
#include "slice/farey_word_trace.hpp"

namespace corvane {

struct RootFinderSettings {
    double valueTolerance = 1e-13;
    double stepTolerance = 1e-07;
    double differenceStep = 1e-08;
    int maxIterations = 100;
};

// Mean of the central differences along the real and the imaginary axis;
// evaluates f at z-h, z+h, z-ih, z+ih in this order.
Complex estimateDerivative(const FareyWordTrace& f, Complex z, double h);

// Newton's method with the difference estimate as derivative. Returns the last
// iterate, converged or not: a zero derivative gives NaN, which then ends the
// loop at the next stop test.
Complex findRoot(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings);

}  // namespace corvane
