#pragma once

#include <sstream>

#include "boundary/progress_reporter.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "slice/slice_family.hpp"

// A computation set up as a run sets it up, with its own family, live device
// and reporter writing into a string.
struct ComputationFixture {
    ComputationFixture() : computation(&family) {
        computation.device = &device;
        reporter.out = &console;
        computation.progress = &reporter;
        corvane::applyRunSetup(computation);
    }
    corvane::MaskitFamily family;
    corvane::NullDevice device;
    corvane::ProgressReporter reporter;
    std::ostringstream console;
    corvane::SliceComputation computation;
};
