#pragma once

// corvane-dimension -prove: the proven enclosure at the cusp of 0/1
// (dimension_bounds.hpp), printed as proven only when both checks passed.

#include <ostream>

#include "dimension/dimension_options.hpp"

namespace corvane::dimension {

int runProof(const DimensionOptions& options, std::ostream& out, std::ostream& err);

struct ProvenEnclosure;
// The enclosure's line on out (status 0) when it is proven; else one line
// on err and nothing on out (status 3).
int reportProof(const ProvenEnclosure& enclosure, std::ostream& out, std::ostream& err);

}  // namespace corvane::dimension
