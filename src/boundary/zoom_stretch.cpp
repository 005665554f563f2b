#include "boundary/zoom_stretch.hpp"

#include <cstdint>

#include "boundary/run_setup.hpp"
#include "slice/slice_family.hpp"

namespace corvane {

namespace {

bool sameAsWritten(const Fraction& a, const Fraction& b) { return a.p == b.p && a.q == b.q; }

}  // namespace

ZoomFractionsCheck checkZoomFractions(const Fraction& start, const Fraction& end) {
    ZoomFractionsCheck check;
    // The word traces, the rays and the analyses all evaluate the start
    // record, and the trace walk never ends for such a fraction.
    if (start.p < 0 || start.q < 1) {
        check.refusal = "p1/q1 must have p1 >= 0 and q1 >= 1.";
        return check;
    }
    // In 64 bits: the cross products of two ints cannot overflow there.
    if (std::int64_t{start.p} * end.q - std::int64_t{end.p} * start.q >= 0) {
        check.warning = "p1/q1 must be smaller than p2/q2.";
    }
    return check;
}

ZoomCuspLookup lookUpZoomCusp(const std::string& dataFile, const Fraction& start,
                              const Fraction& end) {
    ZoomCuspLookup lookup;
    bool startFound = false;
    bool endFound = false;
    if (sameAsWritten(start, runStartFraction)) {
        lookup.startCusp = MaskitFamily::startCusp;
        startFound = true;
    }
    if (sameAsWritten(end, runEndFraction)) endFound = true;

    BoundaryRecord startRecord;
    bool startRead = false;
    const bool read = readBoundaryBlock(
        dataFile,
        [&](const BoundaryRecord& record) {
            if (record.p == start.p && record.q == start.q) {
                startRecord = record;
                startRead = true;
                lookup.startCusp = Complex{record.x, record.y};
                startFound = true;
            }
            if (record.p == end.p && record.q == end.q) endFound = true;
        },
        lookup.fault);
    if (!read || (startRead && !finiteCusp(startRecord, dataFile, lookup.fault))) {
        // A start that is not a finite number would make every cusp NaN.
        lookup.unreadable = true;
        lookup.refusal = "Failed to load zoom file.";
    } else if (!startFound || !endFound) {
        lookup.refusal = "Could not find those fractions in that datafile.";
    }
    return lookup;
}

}  // namespace corvane
