#include "python/walk_request.hpp"

#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "boundary/run_setup.hpp"
#include "files/text_data_reader.hpp"
#include "slice/slice_family.hpp"

// The checks and the data file lookup are those of corvane's -zoom, with its
// messages word for word (the module's tests hold them to the program's
// output): a start with p < 0 or q < 1 cannot be walked; a start not below
// the end is only a warning; the data file is read with the zoom request's
// lenient reader of the boundary block, both fractions must be among its
// records (matched as written, the later of two records winning), except
// the run's own ends 0/1 and 1/1, which need none.

namespace corvane::python {

namespace {

std::string fractionText(const Fraction& f) {
    return std::to_string(f.p) + "/" + std::to_string(f.q);
}

bool sameAsWritten(const Fraction& a, const Fraction& b) { return a.p == b.p && a.q == b.q; }

// The start's cusp from the data file, as the zoom request takes it.
Complex cuspFromDataFile(const std::string& fileName, const Fraction& start, const Fraction& end) {
    bool startFound = sameAsWritten(start, runStartFraction);
    bool endFound = sameAsWritten(end, runEndFraction);
    Complex cusp = MaskitFamily::startCusp;
    TextDataError error;
    const bool read = readBoundaryBlock(
        fileName,
        [&](const BoundaryRecord& record) {
            if (record.p == start.p && record.q == start.q) {
                cusp = Complex{record.x, record.y};
                startFound = true;
            }
            if (record.p == end.p && record.q == end.q) endFound = true;
        },
        error);
    if (!read) {
        throw std::invalid_argument("Failed to load zoom file. (zoom file " + error.describe() + ")");
    }
    if (!startFound || !endFound) {
        throw std::invalid_argument("Could not find those fractions in that datafile.");
    }
    return cusp;
}

}  // namespace

Walk resolveWalk(const WalkArguments& arguments) {
    Walk walk{runStartFraction, runEndFraction, MaskitFamily::startCusp, {}};
    if (arguments.qmax < 0) throw std::invalid_argument("qmax must be 0 or more");
    if (arguments.startCusp && arguments.zoomFile) {
        throw std::invalid_argument("give the start's cusp either as start_cusp or in a data file "
                                    "(zoom), not both");
    }
    if (!(arguments.start || arguments.end || arguments.startCusp || arguments.zoomFile)) {
        return walk;
    }

    walk.start = arguments.start.value_or(runStartFraction);
    walk.end = arguments.end.value_or(runEndFraction);
    // The word traces, the rays and the analyses all evaluate the start
    // record, and the trace walk never ends for such a fraction.
    if (walk.start.p < 0 || walk.start.q < 1) {
        throw std::invalid_argument("p1/q1 must have p1 >= 0 and q1 >= 1.");
    }
    if (std::int64_t{walk.start.p} * walk.end.q - std::int64_t{walk.end.p} * walk.start.q >= 0) {
        walk.warnings.push_back("p1/q1 must be smaller than p2/q2.");
    }
    if (arguments.zoomFile) {
        walk.startCusp = cuspFromDataFile(*arguments.zoomFile, walk.start, walk.end);
    } else if (arguments.startCusp) {
        walk.startCusp = *arguments.startCusp;
    } else if (!sameAsWritten(walk.start, runStartFraction)) {
        throw std::invalid_argument("the walk from " + fractionText(walk.start) +
                                    " needs the cusp of " + fractionText(walk.start) +
                                    ": give start_cusp, or zoom, a data file that holds it");
    }
    if (walk.start.q > arguments.qmax) {
        walk.warnings.push_back("the zoom start " + fractionText(walk.start) +
                                " has a denominator above qmax " + std::to_string(arguments.qmax) +
                                ", so the walk passes over part of the stretch");
    }
    return walk;
}

}  // namespace corvane::python
