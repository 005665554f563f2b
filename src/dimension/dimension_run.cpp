/*
 * Takes the command line to an exit status. runDimension parses it, and the first of help,
 * version, map and proof that is set ends the run. Otherwise requestFromOptions turns the options
 * into a checked parameter, computeDimension gives the value, and one line goes to out. Refusals
 * and notes go to err. The paths written here flush out before testing it, because a buffered
 * write can fail as late as the flush.
 */
#include "dimension/dimension_run.hpp"

#include <cmath>
#include <sstream>
#include <string>

#include "dimension/dimension_estimate.hpp"
#include "dimension/dimension_map.hpp"
#include "dimension/map_files.hpp"
#include "dimension/dimension_options.hpp"
#include "dimension/dimension_report.hpp"
#include "dimension/dimension_version.hpp"
#include "dimension/proof_run.hpp"
#include "dimension/slice_membership.hpp"
#include "files/output_target.hpp"
#include "group/cusp_parameter.hpp"

namespace corvane::dimension {

namespace {

// Uses the stream's default of six significant digits, so 0.123456789 reads 0.123457. It serves
// the refusal messages; the computation keeps the full value.
std::string numberText(double x) {
    std::ostringstream text;
    text << x;
    return text.str();
}

int runMap(const DimensionOptions& options, std::ostream& out, std::ostream& err) {
    const std::string* files[] = {&options.textFile, &options.psFile, &options.svgFile};
    const char* switches[] = {"-text", "-ps", "-svg"};
    // Each pair of named files is compared before the map is computed, so a clash costs no work
    // and no output can replace another. The resolved targets are compared, not the spellings
    // given on the command line.
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            if (files[a]->empty() || files[b]->empty()) continue;
            if (sameReplacedFile(resolveOutputTarget(*files[a]),
                                 resolveOutputTarget(*files[b]))) {
                err << "corvane-dimension: " << switches[a] << ' ' << *files[a] << " and "
                    << switches[b] << ' ' << *files[b]
                    << " name the same file; nothing was computed\n";
                return 2;
            }
        }
    }
    const MapRequest request = mapRequestFromOptions(options);
    const DimensionMap map = computeDimensionMap(request);
    int status = 0;
    // A failed write sets status 1 but does not stop the later files, so one bad name does not
    // lose the rest of a computed map.
    auto report = [&](const std::string& name, const WriteStatus& written) {
        if (written.ok) {
            out << "wrote " << name << "\n";
            return;
        }
        err << "corvane-dimension: could not write file " << name << ": " << written.error
            << "\n";
        status = 1;
    };
    if (!options.textFile.empty()) report(options.textFile, writeMapText(options.textFile, map, request));
    if (!options.psFile.empty()) report(options.psFile, writeMapPostScript(options.psFile, map, request));
    if (!options.svgFile.empty()) report(options.svgFile, writeMapSvg(options.svgFile, map, request));
    out.flush();
    if (!out && status == 0) status = 1;
    return status;
}

}  // namespace

DimensionMethod methodOf(const DimensionOptions& options) {
    if (options.method == "collocation") return DimensionMethod::collocation;
    if (options.method == "mcmullen") return DimensionMethod::mcmullen;
    return DimensionMethod::automatic;
}

MapRequest mapRequestFromOptions(const DimensionOptions& options) {
    MapRequest request;
    // The window has to be set by now, since reading an empty optional is undefined. Only digits
    // has its zero replaced here; threads is passed on as given.
    request.window = *options.window;
    request.columns = options.gridX;
    request.rows = options.gridY;
    request.method = methodOf(options);
    request.digits = options.digits > 0 ? options.digits : mcmullenDefaultDigits;
    request.threads = options.threads;
    return request;
}

bool requestFromOptions(const DimensionOptions& options, DimensionRequest& request,
                        std::string& why) {
    request.cusp = options.cusp;
    request.threads = options.threads;
    // Exactly one source is used: mu when muRe is set, and then muIm must be set as well,
    // otherwise the cusp, which must be present. A caller that gets false should not use the
    // request, since cusp, threads and perhaps mu are already filled in.
    if (options.muRe) {
        request.mu = {*options.muRe, *options.muIm};
        const std::string shown = "mu = " + numberText(*options.muRe) + "," + numberText(*options.muIm);
        // The negated comparison also refuses a NaN, which a plain test for <= 0 would let
        // through.
        if (!(request.mu.imag() > 0.0)) {
            why = shown + " lies below the real axis, outside the slice (its mirror image conj(mu)"
                          " has the same dimension); nothing was computed";
            return false;
        }
        const SliceBoundary boundary;
        if (!boundary.contains(request.mu)) {
            why = shown + " lies outside the slice, on or below its boundary (at height " +
                  numberText(boundary.heightAt(request.mu.real())) +
                  " there; a cusp is asked for with -cusp P/Q): the group is not discrete and"
                  " free there; nothing was computed";
            return false;
        }
        return true;
    }
    Complex mu;
    if (!options.dataFile.empty()) {
        if (!limit::cuspFromDataFile(options.dataFile, *options.cusp, mu, why)) return false;
    } else {
        mu = limit::cuspByFareyWalk(*options.cusp);
    }
    // Both sources of the cusp pass this test, so a file's value and a walk's value meet the same
    // condition before they reach the estimate.
    if (!std::isfinite(mu.re) || !std::isfinite(mu.im) || !(mu.im > 0.0)) {
        why = "the cusp is not a finite parameter above the real axis";
        return false;
    }
    request.mu = {mu.re, mu.im};
    return true;
}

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
    // The map comes before the proof, so with both options set only the map is made. Neither path
    // goes through requestFromOptions here.
    if (options.map) return runMap(options, out, err);
    if (options.prove) return runProof(options, out, err);
    DimensionRequest request;
    std::string why;
    if (!requestFromOptions(options, request, why)) {
        err << "corvane-dimension: " << why << "\n";
        return 2;
    }
    const DimensionResult result = computeDimension(request, methodOf(options), options.digits);
    if (result.failed) {
        // The second message reads the epsilon of the last McMullen cut, so a failed result that
        // gets there must hold at least one cut.
        if (result.collocation || methodOf(options) == DimensionMethod::collocation) {
            err << "corvane-dimension: " << result.why << "; nothing was printed\n";
        } else {
            err << "corvane-dimension: the limit set was not resolved at epsilon "
                << result.byMcMullen.cuts.back().epsilon << ": " << result.why
                << " (the group may not be discrete there, or too nearly parabolic near the"
                   " boundary); nothing was printed\n";
        }
        return 3;
    }
    // A change of method or a missed digit count is a note, not a failure: the estimate is still
    // printed, and the status stays 0 if the output succeeds.
    if (!result.fallback.empty()) {
        err << "corvane-dimension: the collocation cannot be applied here (" << result.fallback
            << "); McMullen's eigenvalue method gives the value\n";
    }
    if (!result.reached) {
        const int asked = options.digits > 0 ? options.digits : collocationDefaultDigits;
        err << "corvane-dimension: " << asked
            << " digits were asked for; the error reached is the one printed\n";
    }
    out << estimateLine(result) << "\n" << std::flush;
    return out ? 0 : 1;
}

}  // namespace corvane::dimension
