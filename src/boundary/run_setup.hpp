#pragma once

// What every run fixes before its boundary walk, defined here once for the
// driver, the zoom request, the tests and the benchmarks: the root finder's
// settings, the region in which rays are traced and the walk of a run without
// a zoom request.

#include "boundary/viewport.hpp"
#include "slice/fraction.hpp"
#include "slice/root_finder.hpp"

namespace corvane {

class SliceComputation;

// The root finder's settings; no switch changes them.
// - valueTolerance 1e-13: a few hundred units in the last place of the target
//   2. Small denominators meet it; from q of a few hundred on, the rounding of
//   the trace walk is larger than this, so those solves end at the step test
//   never passed, in an exact cycle of iterates or at the iteration cap.
// - stepTolerance 1e-7: near a simple root Newton's error is about the square
//   of the last step, so a step below 1e-7 leaves an error at rounding level.
// - differenceStep 1e-8: near the square root of the double epsilon; the
//   central differences keep about half of the sixteen digits, which is all
//   Newton's method needs from a derivative.
// - maxIterations 100: a solve started from the neighbouring cusp converges
//   in a handful of steps; the cap ends the solves that cannot converge.
inline constexpr RootFinderSettings runRootSettings{1e-13, 1e-07, 1e-08, 100};

// The rectangle in which the pleating rays are followed. The cusps strictly
// between 0/1 (2i) and 1/1 (2 + 2i), the ones that get rays, lie inside it,
// at Im mu between about 1.6 and 2.
// A positive ray climbs until its first point above Im mu = 3; a negative
// ray runs down to its point of trace 0, which lies at Im mu >= 1 (1 + i for
// 1/2), so the box holds the part of every ray near the boundary.
inline constexpr Viewport rayTracingRegion{0.0, 1.0, 2.0, 3.0};

// The boundary walk of a run without a zoom request: from 0/1, whose cusp is
// the family's start value, up to the last fraction below 1/1.
inline constexpr Fraction runStartFraction{0, 1};
inline constexpr Fraction runEndFraction{1, 1};

// Sets on the computation what a run sets before computing: the root
// settings, the ray-tracing region as its viewport and the length parameter 0
// (so every boundary target is 2).
void applyRunSetup(SliceComputation& computation);

}  // namespace corvane
