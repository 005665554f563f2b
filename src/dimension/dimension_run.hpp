#pragma once

#include <ostream>
#include <string>

#include "dimension/dimension_estimate.hpp"
#include "dimension/dimension_map.hpp"
#include "dimension/dimension_options.hpp"

namespace corvane::dimension {

// The request of a parsed command line that names a parameter: mu checked
// against the slice, or the cusp as the Farey walk or the data file gives
// it. False, with why (the text after "corvane-dimension: "), when it is
// refused.
bool requestFromOptions(const DimensionOptions& options, DimensionRequest& request,
                        std::string& why);
// The method a parsed command line names.
DimensionMethod methodOf(const DimensionOptions& options);
// The map's request of a parsed -map command line.
MapRequest mapRequestFromOptions(const DimensionOptions& options);

// The whole program: reads the command line, estimates, prints. Returns the
// exit status (0 done, 1 output failed, 2 unusable input, 3 not resolved).
int runDimension(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace corvane::dimension
