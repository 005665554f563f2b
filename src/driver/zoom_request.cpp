// The zoom request "file:p1/q1,p2/q2": a run restricted to the stretch of the
// boundary between two fractions of an earlier text data file, from the
// start's cusp as recorded there.
//
// The argument is read here; the checks of its two fractions and the lookup
// of the start's cusp in the file, with their messages, are the zoom
// stretch's (boundary/zoom_stretch.hpp), which the Python module's walk
// shares. Failure modes: a malformed argument, a start the trace walk could
// not end for (p1 < 0 or q1 < 1), a file that cannot be read as a data file
// and fractions not found in it all refuse the run with the message on the
// console, and a damaged file is also named on standard error with its line.
// A start not below the end is only a warning on the console.

#include "driver/zoom_request.hpp"

#include <sstream>

#include "boundary/zoom_stretch.hpp"

namespace corvane {

namespace {

// As the stream extraction of an int: blanks, a sign, digits up to the first
// other character; no digits or a value beyond the int range fail.
bool readLeadingInt(const std::string& text, int& value) {
    std::istringstream in(text);
    return static_cast<bool>(in >> value);
}

}  // namespace

bool ZoomRequest::parseArgument(const std::string& text, std::ostream& console) {
    const auto npos = std::string::npos;
    const std::size_t colon = text.find(':');
    const std::size_t slash1 = colon == npos ? npos : text.find('/', colon);
    const std::size_t comma = text.find(',');
    const std::size_t slash2 = comma == npos ? npos : text.find('/', comma);
    const bool ordered = colon != npos && slash1 != npos && comma != npos && slash2 != npos &&
                         colon < slash1 && slash1 < comma && comma < slash2;
    int p1 = 0, q1 = 0, p2 = 0, q2 = 0;
    if (!ordered || !readLeadingInt(text.substr(colon + 1, slash1 - colon - 1), p1) ||
        !readLeadingInt(text.substr(slash1 + 1, comma - slash1 - 1), q1) ||
        !readLeadingInt(text.substr(comma + 1, slash2 - comma - 1), p2) ||
        !readLeadingInt(text.substr(slash2 + 1), q2)) {
        console << "Error in argument to -zoom" << std::endl;
        return false;
    }
    dataFile = text.substr(0, colon);
    start = Fraction{p1, q1};
    end = Fraction{p2, q2};

    const ZoomFractionsCheck check = checkZoomFractions(start, end);
    if (!check.refusal.empty()) {
        console << check.refusal << std::endl;
        return false;
    }
    if (!check.warning.empty()) console << check.warning << std::endl;
    return true;
}

bool ZoomRequest::readDataFile(std::ostream& console, std::ostream& errors) {
    const ZoomCuspLookup lookup = lookUpZoomCusp(dataFile, start, end);
    if (!lookup.found()) {
        console << lookup.refusal << std::endl;
        if (lookup.unreadable) errors << "corvane: " << lookup.faultText() << std::endl;
        return false;
    }
    startCusp = lookup.startCusp;
    return true;
}

}  // namespace corvane
