#pragma once

#include <ostream>
#include <string>

#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane {

// Restricts a run to the stretch of the boundary between two fractions of an
// earlier text data file, whose record of the first supplies the start cusp.
struct ZoomRequest {
    std::string dataFile;
    Fraction start;
    Fraction end;
    Complex startCusp;

    // Reads "file:p1/q1,p2/q2". False, after printing why on console, when the
    // text is malformed or the start fraction cannot be walked from.
    bool parseArgument(const std::string& text, std::ostream& console);

    // Finds both fractions among the file's boundary records and takes the
    // start's cusp. False, after printing why on console, otherwise; a file
    // that cannot be read as a data file (cut short, a directory, a record
    // that is not four numbers) is also named on errors with the line and
    // the fault.
    bool readDataFile(std::ostream& console, std::ostream& errors);
};

}  // namespace corvane
