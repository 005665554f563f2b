/*
 * Computes the cusp of p/q by running the boundary computation up to denominator q on a device
 * that draws nothing, then picking out the point with that fraction; NaN if there is none.
 */
#include "limit/cusp_parameter.hpp"

#include <cmath>

#include "boundary/run_setup.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/gfxwrapper.hpp"
#include "slice/slice_family.hpp"

namespace corvane::limit {

Complex cuspByFareyWalk(const Fraction& cusp) {
    if (cusp.p == cusp.q) return {2.0, 2.0};
    static const MaskitFamily family;
    NullDevice device;
    SliceComputation computation(&family);
    applyRunSetup(computation);
    // Set after applyRunSetup, so these two limits replace any it may have put there.
    computation.qmax = cusp.q;
    computation.rayqmax = 0;
    computation.device = &device;
    computation.computeBoundary(runStartFraction, runEndFraction, family.startValue());
    for (const BoundaryPoint& point : computation.points) {
        if (sameValue(point.fraction, cusp)) return point.mu;
    }
    return {NAN, NAN};
}

}  // namespace corvane::limit
