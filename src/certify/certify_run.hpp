#pragma once

#include <ostream>

namespace corvane::certify {

class WorkSharing;

inline constexpr int exitProved = 0;
inline constexpr int exitNotProved = 1;
inline constexpr int exitUnusable = 2;

// The whole program: reads the data file, proves every point, prints the
// summary on out and writes the files asked for. Diagnostics go to err.
// On the threads of this process.
int runCertify(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// With the work shared as sharing shares it (work_sharing.hpp); a process
// that does not lead is given streams that discard what it prints.
int runCertify(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               WorkSharing& sharing);

}  // namespace corvane::certify
