#pragma once

#include "slice/complex.hpp"
#include "slice/farey_word_trace.hpp"

namespace corvane {

// The four settings of every solve; a run's values, and why, are in
// boundary/run_setup.hpp.
struct RootFinderSettings {
    double valueTolerance = 0.0;  // bound on |f(z)|
    double stepTolerance = 0.0;   // bound on the last Newton step |z - zPrev|
    double differenceStep = 0.0;  // h of the difference quotients
    int maxIterations = 0;        // the greatest number of Newton steps
};

// The points of one Newton step, in lane order z, z-h, z+h, z-ih, z+ih.
// z -/+ h changes the real part alone; z -/+ ih goes through the full complex
// operations, which decide the sign of a zero real part.
NewtonLanes newtonPoints(Complex z, double h);

// The derivative estimate from f's values at lanes 1 to 4 of newtonPoints
// (lane 0 is not read): the mean of the two central differences.
Complex derivativeFromLanes(const NewtonLanes& values, double h);

// The stop test of a solve: both |f(z)| and the last step within tolerance.
// The comparisons are strict, and a NaN modulus is never greater, so NaN stops.
bool passesStopTest(Complex fz, Complex z, Complex zPrev, const RootFinderSettings& settings);

// Mean of the central differences along the real and the imaginary axis;
// evaluates f at z-h, z+h, z-ih, z+ih in this order.
Complex estimateDerivative(const FareyWordTrace& f, Complex z, double h);

// Newton's method with the difference estimate as derivative. Returns the last
// iterate, converged or not: a zero derivative gives NaN, which then ends the
// loop at the next stop test.
Complex findRoot(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings);

}  // namespace corvane
