#pragma once

#include <ostream>

#include "driver/switch_table.hpp"
#include "slice/fraction.hpp"

namespace corvane {

// Checks made before anything is computed. Each returns false after saying
// on errors why the run cannot go on.

// Two outputs that would replace the same file (the same regular file, also
// through links, or the same name not there yet): the later would replace
// the earlier. Devices, FIFOs and open descriptors may be shared.
bool outputsAreDistinct(const SwitchVariables& switches, std::ostream& errors);

// The boundary from start to end in order qmax must fit in the memory the
// process may take; the fractions are counted, not walked.
bool boundaryFitsInMemory(const Fraction& start, const Fraction& end, int qmax,
                          std::ostream& errors);

}  // namespace corvane
