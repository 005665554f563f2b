#pragma once

#include <ostream>

namespace corvane::certify {

inline constexpr int exitProved = 0;
inline constexpr int exitNotProved = 1;
inline constexpr int exitUnusable = 2;

// The whole program: reads the data file, proves every point, prints the
// summary on out and writes the files asked for. Diagnostics go to err.
int runCertify(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace corvane::certify
