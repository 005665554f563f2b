#pragma once

// One run of corvane-limit: the command line read, the parameter found, the
// limit set searched and the files written, in the order text, PostScript,
// SVG. Standard output carries only the help listing and the version;
// everything else (the progress of a run that takes over a second, the depth
// guard's warning, failures) goes to err as lines beginning "corvane-limit:".

#include <ostream>

namespace corvane::limit {

// The exit status: 0 done, 1 a file or the console could not be written,
// 2 unusable input (then nothing has been written).
int runLimit(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace corvane::limit
