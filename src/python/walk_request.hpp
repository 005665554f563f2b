#pragma once

// The stretch of the boundary a call walks, from the module's arguments, with
// the program's checks and messages: a start and an end fraction (0/1 and 1/1
// when not given) and the cusp of the start. The cusp of 0/1 is the family's
// start value; for any other start it is given (startCusp) or read, as the
// program's -zoom reads it, from an earlier text data file (zoomFile).

#include <optional>
#include <string>
#include <vector>

#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane::python {

struct WalkArguments {
    int qmax = 80;
    std::optional<Fraction> start;
    std::optional<Fraction> end;
    std::optional<Complex> startCusp;
    std::optional<std::string> zoomFile;
};

struct Walk {
    Fraction start;
    Fraction end;
    Complex startCusp;
    // What the program would warn of; the run goes on.
    std::vector<std::string> warnings;
};

// The walk. Throws std::invalid_argument with the program's message for a
// start that cannot be walked, a data file that cannot be read or lacks a
// fraction, or a start other than 0/1 without its cusp.
Walk resolveWalk(const WalkArguments& arguments);

}  // namespace corvane::python
