/*
 * Finds the parameter mu of a cusp p/q either by computing it, with a boundary walk whose qmax is
 * q, or by looking it up in a data file's boundary block. Both compare fractions by value. The
 * walk reports a miss as a NaN pair, the lookup as false with a reason.
 */
#include "group/cusp_parameter.hpp"

#include <cmath>
#include <string>

#include "boundary/run_setup.hpp"
#include "boundary/slice_computation.hpp"
#include "files/text_data_reader.hpp"
#include "graphics/graphics_device.hpp"
#include "slice/slice_family.hpp"

namespace corvane::limit {

Complex cuspByFareyWalk(const Fraction& cusp) {
    if (cusp.p == cusp.q) return {2.0, 2.0};
    static const MaskitFamily family;
    NullDevice device;
    SliceSettings settings;
    settings.qmax = cusp.q;
    settings.rayqmax = 0;
    SliceComputation computation(&family, settings);
    applyRunSetup(computation);
    computation.device = &device;
    computation.computeBoundary(runStartFraction, runEndFraction, family.startValue());
    for (const BoundaryPoint& point : computation.points) {
        if (sameValue(point.fraction, cusp)) return point.mu;
    }
    // No point of the walk had this fraction, so the caller has to test for NaN before using the
    // result.
    return {NAN, NAN};
}

bool cuspFromDataFile(const std::string& file, const Fraction& cusp, Complex& mu,
                      std::string& why) {
    TextDataError error;
    bool found = false;
    BoundaryRecord used;
    const bool read = readBoundaryBlock(
        file,
        [&](const BoundaryRecord& record) {
            // The callback cannot stop the reading, so found keeps a later record of equal value
            // from replacing the first.
            if (!found && record.q > 0 && sameValue(Fraction{record.p, record.q}, cusp)) {
                mu = {record.x, record.y};
                used = record;
                found = true;
            }
        },
        error);
    // mu is already written when finiteCusp refuses the record, so its value counts only where the
    // result is true.
    if (!read || (found && !finiteCusp(used, file, error))) {
        why = "data file " + error.describe();
        return false;
    }
    if (!found) {
        why = "data file " + file + " holds no cusp of " + std::to_string(cusp.p) + "/" +
              std::to_string(cusp.q);
        return false;
    }
    return true;
}

}  // namespace corvane::limit
