#pragma once

#include <ostream>

#include "boundary/progress_reporter.hpp"
#include "boundary/slice_computation.hpp"
#include "driver/switch_table.hpp"
#include "graphics/graphics_device.hpp"
#include "slice/slice_family.hpp"

namespace corvane {

// Everything one run needs, in one place: a test makes a fresh one for every
// run it drives in-process.
struct RunContext {
    RunContext() : computation(&family) {}
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    SwitchVariables switches;
    MaskitFamily family;
    NullDevice nullDevice;
    ProgressReporter progress;
    SliceComputation computation;
};

// One run of the program: 0 after a complete run; 1 when a result file or the
// console could not be written, or when the run was refused before any work
// (two outputs on one file, a boundary too large for memory); -1 after a help
// listing or a refused request.
int runCorvane(RunContext& context, int argc, const char* const* argv, std::ostream& console,
               std::ostream& errors);

}  // namespace corvane
