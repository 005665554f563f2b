/*
 * Resets three fields of a computation to the fixed run values, leaving its others alone.
 */
#include "boundary/run_setup.hpp"

#include "boundary/slice_computation.hpp"

namespace corvane {

void applyRunSetup(SliceComputation& computation) {
    computation.rootSettings = runRootSettings;
    computation.viewport = rayTracingRegion;
    computation.lengthParameter = 0.0;
}

}  // namespace corvane
