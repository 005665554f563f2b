#pragma once

#include <ostream>

namespace corvane::dimension {

// The whole program: reads the command line, estimates, prints. Returns the
// exit status (0 done, 1 output failed, 2 unusable input, 3 not resolved).
int runDimension(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace corvane::dimension
