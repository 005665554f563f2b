#include "dimension/dimension_run.hpp"

#include <cmath>
#include <string>

#include "dimension/dimension_estimate.hpp"
#include "dimension/dimension_options.hpp"
#include "dimension/dimension_report.hpp"
#include "dimension/dimension_version.hpp"
#include "dimension/slice_membership.hpp"
#include "group/cusp_parameter.hpp"

namespace corvane::dimension {

int runDimension(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    DimensionOptions options;
    if (!parseDimensionOptions(argc, argv, options, err)) return 2;
    if (options.help) {
        printDimensionUsage(out);
        out.flush();
        return out ? 0 : 1;
    }
    if (options.version) {
        out << "corvane-dimension " << dimensionVersion() << "\n"
            << dimensionLicenseLine() << "\n"
            << std::flush;
        return out ? 0 : 1;
    }
    if (options.map) {
        err << "corvane-dimension: -map is not available in this build\n";
        return 2;
    }
    DimensionRequest request;
    request.cusp = options.cusp;
    request.threads = options.threads;
    request.epsilon = epsilonForDigits(options.digits);
    if (options.muRe) {
        request.mu = {*options.muRe, *options.muIm};
        const SliceBoundary boundary;
        if (!(request.mu.imag() > 0.0)) {
            err << "corvane-dimension: mu = " << *options.muRe << "," << *options.muIm
                << " lies below the real axis, outside the slice (its mirror image conj(mu)"
                   " has the same dimension); nothing was computed\n";
            return 2;
        }
        if (!boundary.contains(request.mu)) {
            err << "corvane-dimension: mu = " << *options.muRe << "," << *options.muIm
                << " lies outside the slice, below its boundary (at height "
                << boundary.heightAt(request.mu.real())
                << " there): the group is not discrete and free there; nothing was computed\n";
            return 2;
        }
    } else {
        Complex mu;
        if (!options.dataFile.empty()) {
            std::string why;
            if (!limit::cuspFromDataFile(options.dataFile, *options.cusp, mu, why)) {
                err << "corvane-dimension: " << why << "\n";
                return 2;
            }
        } else {
            mu = limit::cuspByFareyWalk(*options.cusp);
        }
        if (!std::isfinite(mu.re) || !std::isfinite(mu.im) || !(mu.im > 0.0)) {
            err << "corvane-dimension: the cusp is not a finite parameter above the real axis\n";
            return 2;
        }
        request.mu = {mu.re, mu.im};
    }
    const DimensionEstimate estimate = estimateDimension(request);
    if (estimate.failed) {
        err << "corvane-dimension: the limit set was not resolved at epsilon "
            << estimate.cuts.back().epsilon << ": " << estimate.why
            << " (the group may not be discrete there, or too nearly parabolic near the"
               " boundary); nothing was printed\n";
        return 3;
    }
    out << estimateLine(estimate) << "\n" << std::flush;
    return out ? 0 : 1;
}

}  // namespace corvane::dimension
