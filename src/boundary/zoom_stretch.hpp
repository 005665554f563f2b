#pragma once

// The stretch of the boundary a zoom walks, checked and looked up once for
// every program that offers a zoom (corvane's -zoom and the Python module's
// walk): the checks of its two fractions, and the start's cusp from the
// boundary block of an earlier text data file, with their messages. Each
// caller prints or raises the messages in its own way; the words are the
// same everywhere.
//
// Fractions are matched as written: 2/4 is not 1/2. The run's own ends need
// no record (the cusp of 0/1 is the family's start value, and the walk ends
// at 1/1 in any case); a later record of a fraction overrides an earlier one.
// The file is read by the lenient boundary reader (files/text_data_reader.hpp),
// which hand-made and older files rely on; a file it refuses (cut short, a
// directory, a record that is not four numbers) is a refusal with the fault
// and its line, and so is a start record whose cusp is not a finite number
// (every cusp of the walk would be NaN); other records may hold nan or inf.

#include <string>
#include <string_view>

#include "files/text_data_reader.hpp"
#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane {

// What the checks of the two fractions find. A refusal ends the request; a
// warning is printed and the walk goes on. Empty when there is none.
struct ZoomFractionsCheck {
    std::string_view refusal;
    std::string_view warning;
};

// A start with p < 0 or q < 1 is refused; a start not below the end (its
// cross product with the end not negative) is a warning. A refused start is
// not also checked against the end.
ZoomFractionsCheck checkZoomFractions(const Fraction& start, const Fraction& end);

// The start's cusp looked up in a data file.
struct ZoomCuspLookup {
    // Empty when both fractions were found; otherwise the message.
    std::string_view refusal;
    // True when the file could not be read as a data file; fault says why.
    bool unreadable = false;
    TextDataError fault;
    // The start's cusp, when found.
    Complex startCusp;

    bool found() const { return refusal.empty(); }
    // "zoom file out.txt, line 7: ...": the fault, for the caller to name.
    std::string faultText() const { return "zoom file " + fault.describe(); }
};

// Finds start and end among the boundary records of dataFile and takes the
// start's cusp.
ZoomCuspLookup lookUpZoomCusp(const std::string& dataFile, const Fraction& start,
                              const Fraction& end);

}  // namespace corvane
