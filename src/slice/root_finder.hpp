#pragma once

// The root finder: where does the trace of W_{p/q} take a given value?
//
// Newton's method in the complex plane for f(mu) = tr W_{p/q}(mu) - target,
//   z_{k+1} = z_k - f(z_k) / D(z_k),
// with the derivative replaced by the mean of the two central differences
// along the real and the imaginary axis,
//   D(z) = ((f(z + h) - f(z - h)) / h + (f(z + ih) - f(z - ih)) / (ih)) / 4.
// For a holomorphic f each quotient is 2 f'(z) + O(h^2), so D is f'(z) up to
// the cancellation in the differences, about half of the sixteen digits at
// h = 1e-8; Newton's method needs no more. A step evaluates f five times:
// the iterate and its four difference points (newtonPoints).
//
// The solve stops when both |f(z)| <= valueTolerance and the last step
// |z - zPrev| <= stepTolerance, or after maxIterations steps, and returns its
// last iterate either way: non-convergence is not reported, the caller stores
// what it gets. Started from the neighbouring cusp, Newton's method converges
// in a handful of steps to the nearest double of the root.
//
// Where it stops working: near a cusp of large denominator f cannot be
// computed closer to 0 than about |f'| 2^-52 |mu| (farey_word_trace.hpp), and
// the value tolerance 1e-13 is beyond reach once |f'| exceeds a few hundred.
// In the default run (order 80) every solve up to q = 19 converges, and from
// q = 20 on most do not: 1153 of its 1965 cusp solves run to the cap of 100
// steps. Such a solve hops among a few doubles next to the root; since each
// iterate depends on the previous one alone, the iterates fall into an exact
// cycle of doubles (in the default run within 25 steps; periods 1 and 2 are
// most common, up to 30 occur) and repeat it to the cap. The fast root finder
// (fast_root_finder.hpp) detects the repeat and returns at once the member the
// reference would return at its cap. The NaN rules: a zero derivative gives a
// NaN quotient (complex.hpp) and a NaN iterate; a NaN modulus is never
// "greater" than a tolerance, so NaN passes the stop test and ends the solve,
// and a NaN start is returned unchanged.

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
// Inline, as both are on the path from one Newton iterate to the next.
inline NewtonLanes newtonPoints(Complex z, double h) {
    const Complex ih = I * h;
    return {z, Complex{z.re - h, z.im}, Complex{z.re + h, z.im}, z - ih, z + ih};
}

// The derivative estimate from f's values at lanes 1 to 4 of newtonPoints
// (lane 0 is not read): the mean of the two central differences.
inline Complex derivativeFromLanes(const NewtonLanes& values, double h) {
    const Complex ih = I * h;
    const Complex realDiff = values[2] - values[1];
    const Complex a{realDiff.re / h, realDiff.im / h};
    const Complex b = (values[4] - values[3]) / ih;
    return (a + b) * 0.25;
}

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
