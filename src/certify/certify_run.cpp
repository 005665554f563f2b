// The whole of corvane-certify: options, the check that no result file
// replaces the data file or another result, the data file, the proofs of
// every point on every thread, the report and digits files, the summary.
//
// Why it is built so: each point is proved independently, into its own
// slot, so the proofs run on any number of threads and every file and the
// summary are the same on every count. Failure modes: unusable input (an
// option, a file name that would replace another, a damaged data file)
// refuses the run with exit status 2 before anything is proved; a result
// file or a summary that cannot be written also gives 2, since a result
// that was not written must not pass for a proof; otherwise 0 means every
// point proved within the tolerance (and every cusp to its digits when
// asked), 1 that some were not.

#include "certify/certify_run.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "certify/certify_options.hpp"
#include "certify/certify_report.hpp"
#include "certify/cusp_digits.hpp"
#include "certify/data_file.hpp"
#include "certify/parallel_points.hpp"
#include "certify/point_claims.hpp"
#include "certify/ray_tube.hpp"
#include "files/output_file.hpp"
#include "files/output_target.hpp"
#include "parallel/available_cpus.hpp"

namespace corvane::certify {

namespace {

// Files with more points than this show their progress on standard error.
constexpr std::size_t progressFrom = 5000;

// Writes the lines to name; false after a message on err.
bool writeResultFile(const std::string& name, const std::vector<std::string>& lines,
                     std::ostream& err) {
    OutputFile file;
    if (file.open(name)) {
        for (const auto& line : lines) file.write(line);
        if (file.commit()) return true;
    }
    err << "corvane-certify: cannot write " << name;
    if (!file.error().empty()) err << ": " << file.error();
    err << "\n";
    return false;
}

std::vector<std::string> digitsLines(const DataFile& file, const std::vector<CuspDigits>& digits) {
    std::vector<std::string> lines;
    lines.reserve(digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const Fraction& f = file.points[i].fraction;
        std::string line = std::to_string(f.p) + " " + std::to_string(f.q) + " ";
        if (digits[i].outcome == ProofOutcome::proved) {
            line += digits[i].re + " " + digits[i].im + " " + digits[i].radius;
        } else {
            line += "not proved: " +
                    (digits[i].reason.empty() ? std::string(outcomeReason(digits[i].outcome))
                                              : digits[i].reason);
        }
        lines.push_back(line + "\n");
    }
    return lines;
}

// {{p/q, re + I*im, radius}, ...}; a cusp whose digits are not proven stands
// as {p/q, Indeterminate, Infinity}, so that the list keeps one entry a cusp.
std::vector<std::string> mathematicaLines(const DataFile& file,
                                          const std::vector<CuspDigits>& digits) {
    std::vector<std::string> lines;
    lines.reserve(digits.size() + 1);
    if (digits.empty()) {
        lines.emplace_back("{}\n");
        return lines;
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::string line = i == 0 ? "{{" : " {";
        line += fractionText(file.points[i].fraction) + ", ";
        const CuspDigits& d = digits[i];
        if (d.outcome == ProofOutcome::proved) {
            std::string im = d.imMath;
            const bool negative = !im.empty() && im[0] == '-';
            line += d.reMath + (negative ? " - I*" + im.substr(1) : " + I*" + im) + ", " +
                    d.radiusMath;
        } else {
            line += "Indeterminate, Infinity";
        }
        line += i + 1 == digits.size() ? "}}\n" : "},\n";
        lines.push_back(line);
    }
    return lines;
}

// No result file may replace the data file or another result file: the
// data would be lost, or one result would silently replace the other.
bool filesAreDistinct(const CertifyOptions& options, std::ostream& err) {
    struct Named {
        const char* what;
        const std::string& name;
    };
    const Named files[] = {{"the data file", options.dataFile},
                           {"-report", options.reportFile},
                           {"-out", options.outFile},
                           {"-mathematica", options.mathematicaFile}};
    for (std::size_t later = 1; later < std::size(files); ++later) {
        if (files[later].name.empty()) continue;
        const OutputTarget target = resolveOutputTarget(files[later].name);
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (files[earlier].name.empty()) continue;
            if (!sameReplacedFile(resolveOutputTarget(files[earlier].name), target)) continue;
            err << "corvane-certify: " << files[later].what << " " << files[later].name
                << " would replace " << files[earlier].what << " " << files[earlier].name << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int runCertify(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CertifyOptions options;
    if (!parseOptions(argc, argv, options, err)) return exitUnusable;
    if (options.help || options.version) {
        if (options.help) {
            printUsage(out);
        } else {
            printVersion(out);
        }
        out.flush();
        return out ? exitProved : exitUnusable;
    }
    if (!filesAreDistinct(options, err)) return exitUnusable;
    DataFile file;
    std::string error;
    if (!readDataFile(options.dataFile, file, error)) {
        err << "corvane-certify: " << error << "\n";
        return exitUnusable;
    }
    const int threads = corvane::effectiveThreads(options.threads);
    auto progress = [&err](const std::string& line) {
        err << "corvane-certify: " << line << std::endl;
    };

    // The tubes of the fractions that have ray points, built first (each on
    // one thread) and then shared: every ray point is placed in its tube.
    std::map<std::pair<int, int>, std::unique_ptr<RayTube>> tubes;
    if (options.identify) {
        for (std::size_t i = file.cuspCount; i < file.points.size(); ++i) {
            const Fraction& f = file.points[i].fraction;
            if (!isSliceFraction(f)) continue;
            const Fraction r = reducedFraction(f);
            tubes.emplace(std::pair{r.p, r.q}, nullptr);
        }
        std::vector<std::pair<Fraction, std::unique_ptr<RayTube>*>> wanted;
        for (auto& [key, tube] : tubes) wanted.emplace_back(Fraction{key.first, key.second}, &tube);
        forEachPoint(
            wanted.size(), threads,
            [&](std::size_t i) {
                auto tube = std::make_unique<RayTube>();
                tube->build(wanted[i].first, true);
                *wanted[i].second = std::move(tube);
            },
            progressFrom, progress);
    }
    auto tubeOf = [&](const Fraction& f) -> const RayTube* {
        const Fraction r = reducedFraction(f);
        const auto found = tubes.find(std::pair{r.p, r.q});
        return found == tubes.end() ? nullptr : found->second.get();
    };

    std::vector<PointProof> proofs(file.points.size());
    forEachPoint(
        file.points.size(), threads,
        [&](std::size_t i) {
            const DataPoint& point = file.points[i];
            const WrittenPoint written{point.re, point.im, point.reText, point.imText};
            if (point.kind == PointKind::cusp) {
                if (!options.identify || !isSliceFraction(point.fraction)) {
                    proofs[i] = proveCusp(point.fraction, written, nullptr);
                    return;
                }
                const RayTube* shared = tubeOf(point.fraction);
                if (shared != nullptr) {
                    proofs[i] = proveCusp(point.fraction, written, shared);
                    return;
                }
                RayTube own;
                own.build(reducedFraction(point.fraction), false);
                proofs[i] = proveCusp(point.fraction, written, &own);
                return;
            }
            const RaySign sign =
                point.kind == PointKind::positiveRay ? RaySign::positive : RaySign::negative;
            proofs[i] = proveRayPoint(point.fraction, sign, written,
                                      options.identify ? tubeOf(point.fraction) : nullptr);
        },
        progressFrom, progress);

    bool written = true;
    if (!options.reportFile.empty()) {
        std::vector<std::string> lines;
        lines.reserve(proofs.size());
        for (std::size_t i = 0; i < proofs.size(); ++i) {
            lines.push_back(reportLine(file.points[i], proofs[i]));
        }
        written = writeResultFile(options.reportFile, lines, err) && written;
    }

    bool digitsProved = true;
    if (options.digits > 0) {
        std::vector<CuspDigits> digits(file.cuspCount);
        forEachPoint(
            file.cuspCount, threads,
            [&](std::size_t i) {
                const DataPoint& point = file.points[i];
                if (!options.identify) {
                    digits[i] = cuspDigits(point.fraction, point.re, point.im, options.digits);
                    return;
                }
                // Digits only of the identified cusp, and of that very root.
                if (proofs[i].outcome != ProofOutcome::proved ||
                    proofs[i].claim != Claim::identified) {
                    digits[i].outcome = ProofOutcome::testFailed;
                    digits[i].reason = failureReason(proofs[i], point.fraction, true);
                    return;
                }
                digits[i] = cuspDigitsWithin(point.fraction, point.re, point.im, options.digits,
                                             proofs[i].lone);
            },
            progressFrom, progress);
        for (const auto& d : digits) digitsProved = digitsProved && d.outcome == ProofOutcome::proved;
        if (!options.outFile.empty()) {
            written = writeResultFile(options.outFile, digitsLines(file, digits), err) && written;
        }
        if (!options.mathematicaFile.empty()) {
            written = writeResultFile(options.mathematicaFile, mathematicaLines(file, digits), err) &&
                      written;
        }
    }

    writeSummary(out, file, proofs, options.tolerance, options.identify);
    if (options.digits > 0 && !digitsProved) {
        out << "digits: some cusps could not be given to " << options.digits << " proven digits\n";
    }
    out.flush();
    if (!out) {
        // A summary that could not be written must not pass for a proof.
        err << "corvane-certify: cannot write the summary to standard output\n";
        return exitUnusable;
    }
    if (!written) return exitUnusable;
    return allProved(proofs, options.tolerance, options.identify) && digitsProved ? exitProved
                                                                                 : exitNotProved;
}

}  // namespace corvane::certify
