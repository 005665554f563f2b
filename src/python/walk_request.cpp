#include "python/walk_request.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "boundary/run_setup.hpp"
#include "boundary/zoom_stretch.hpp"
#include "slice/slice_family.hpp"

// The checks of the two fractions and the lookup of the start's cusp in a
// data file are the zoom stretch's (boundary/zoom_stretch.hpp), which
// corvane's -zoom calls too, so the messages are the program's word for word
// (the module's tests hold them to the program's output): a refusal is raised,
// a warning is handed back, and the fault of a data file that cannot be read
// follows the message in parentheses.

namespace corvane::python {

namespace {

std::string fractionText(const Fraction& f) {
    return std::to_string(f.p) + "/" + std::to_string(f.q);
}

bool sameAsWritten(const Fraction& a, const Fraction& b) { return a.p == b.p && a.q == b.q; }

// x as Python's repr writes a float: the shortest text that reads back as x.
std::string shortest(double x) {
    if (std::isnan(x)) return "nan";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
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
    const ZoomFractionsCheck check = checkZoomFractions(walk.start, walk.end);
    if (!check.refusal.empty()) throw std::invalid_argument(std::string(check.refusal));
    if (!check.warning.empty()) walk.warnings.emplace_back(check.warning);
    if (arguments.zoomFile) {
        const ZoomCuspLookup lookup = lookUpZoomCusp(*arguments.zoomFile, walk.start, walk.end);
        if (lookup.unreadable) {
            throw std::invalid_argument(std::string(lookup.refusal) + " (" + lookup.faultText() +
                                        ")");
        }
        if (!lookup.found()) throw std::invalid_argument(std::string(lookup.refusal));
        walk.startCusp = lookup.startCusp;
    } else if (arguments.startCusp) {
        // Every cusp of the walk would be NaN.
        const Complex c = *arguments.startCusp;
        if (!std::isfinite(c.re) || !std::isfinite(c.im)) {
            throw std::invalid_argument("start_cusp must be a finite complex number, not (" +
                                        shortest(c.re) + (std::signbit(c.im) ? "" : "+") +
                                        shortest(c.im) + "j)");
        }
        walk.startCusp = c;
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
