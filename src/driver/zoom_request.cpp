// The zoom request "file:p1/q1,p2/q2": a run restricted to the stretch of the
// boundary between two fractions of an earlier text data file, from the
// start's cusp as recorded there.
//
// The file is read by the lenient boundary reader (text_data_reader.hpp),
// which hand-made and older files rely on. Failure modes: a malformed
// argument, a start the trace walk could not end for (p1 < 0 or q1 < 1), a
// file that cannot be read as a data file and fractions not found in it all
// refuse the run with the message on the console, and a damaged file is also
// named on standard error with its line. The run's own ends (0/1, 1/1) need
// no record. A later record of a fraction overrides an earlier one.

#include "driver/zoom_request.hpp"

#include <cstdint>
#include <sstream>

#include "boundary/run_setup.hpp"
#include "files/text_data_reader.hpp"
#include "slice/slice_family.hpp"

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

    // The word traces, the rays and the analyses all evaluate the start
    // record, and the trace walk never ends for such a fraction.
    if (p1 < 0 || q1 < 1) {
        console << "p1/q1 must have p1 >= 0 and q1 >= 1." << std::endl;
        return false;
    }
    if (std::int64_t{p1} * q2 - std::int64_t{p2} * q1 >= 0) {
        console << "p1/q1 must be smaller than p2/q2." << std::endl;
    }
    return true;
}

bool ZoomRequest::readDataFile(std::ostream& console, std::ostream& errors) {
    bool startFound = false;
    bool endFound = false;
    // The run's own ends need no record: the cusp of the start fraction is
    // the family's start value, and the walk ends at 1/1 in any case.
    if (start.p == runStartFraction.p && start.q == runStartFraction.q) {
        startCusp = MaskitFamily::startCusp;
        startFound = true;
    }
    if (end.p == runEndFraction.p && end.q == runEndFraction.q) endFound = true;

    TextDataError error;
    const bool read = readBoundaryBlock(
        dataFile,
        [&](const BoundaryRecord& record) {
            // A later record of the same fraction overrides an earlier one.
            if (record.p == start.p && record.q == start.q) {
                startCusp = Complex{record.x, record.y};
                startFound = true;
            }
            if (record.p == end.p && record.q == end.q) endFound = true;
        },
        error);
    if (!read) {
        console << "Failed to load zoom file." << std::endl;
        errors << "corvane: zoom file " << error.describe() << std::endl;
        return false;
    }
    if (startFound && endFound) return true;
    console << "Could not find those fractions in that datafile." << std::endl;
    return false;
}

}  // namespace corvane
