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

#include <fstream>
#include <map>
#include <memory>
#include <optional>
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
#include "certify/record_proportion.hpp"
#include "certify/run_journal.hpp"
#include "files/output_file.hpp"
#include "files/replaced_files.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::certify {

namespace {

// Files with more points than this show their progress on standard error.
constexpr std::size_t progressFrom = 5000;
// The phases of identity count fractions, not points: they show none.
constexpr std::size_t noProgress = static_cast<std::size_t>(-1);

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

// The fractions of the file's cusps, as written.
std::vector<Fraction> fractionsOf(const DataFile& file) {
    std::vector<Fraction> fractions;
    fractions.reserve(file.cuspCount);
    for (std::size_t i = 0; i < file.cuspCount; ++i) fractions.push_back(file.points[i].fraction);
    return fractions;
}

// {{p/q, re + I*im, radius}, ...}; a cusp whose digits are not proven stands
// as {p/q, Indeterminate, Infinity}, so that the list keeps one entry a cusp.
// fractions[i] is the fraction of digits[i], as written.
std::vector<std::string> mathematicaLines(const std::vector<Fraction>& fractions,
                                          const std::vector<CuspDigits>& digits) {
    std::vector<std::string> lines;
    lines.reserve(digits.size() + 1);
    if (digits.empty()) {
        lines.emplace_back("{}\n");
        return lines;
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::string line = i == 0 ? "{{" : " {";
        line += fractionText(fractions[i]) + ", ";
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

// No result file may replace the data file or another result file
// (replaced_files.hpp).
bool filesAreDistinct(const CertifyOptions& options, std::ostream& err) {
    const std::optional<std::string> clash = replacedFileClash(
        {{"the data file", options.dataFile}},
        {{"-report", options.reportFile},
         {"-out", options.outFile},
         {"-mathematica", options.mathematicaFile},
         {"-journal", options.journalFile}});
    if (clash) err << "corvane-certify: " << *clash << "\n";
    return !clash;
}

// -cusp P/Q: the ray of P/Q followed down from far up to trace 2 in proven
// squares (ray_tube.hpp), its root at 2 refined to the digits and proven to
// lie in the tube's last square, where it is the only root: the cusp.
CuspDigits cuspFromNothing(const Fraction& fraction, int digits) {
    CuspDigits failed;
    if (!isSliceFraction(fraction)) {
        failed.outcome = ProofOutcome::notSliceFraction;
        return failed;
    }
    // Decided before any tube is built.
    if (SternBrocotPath(fraction).depth() > maxPathSteps) {
        failed.outcome = ProofOutcome::wordTooLong;
        return failed;
    }
    const Fraction canonical = canonicalFraction(fraction);
    const bool mirrored = !(canonical.p == reducedFraction(fraction).p);
    Acb lone;
    double re = 0.0, im = 2.0;
    if (canonical.q == 1) {
        // P is linear: its one root of P = 2 is the cusp; any ball will do.
        // The cusp is that of the fraction itself, not of its mirror image:
        // 2i for 0/1, 2 + 2i for 1/1.
        re = reducedFraction(fraction).p == 0 ? 0.0 : 2.0;
        acb_set_d_d(lone, re, im);
        mag_set_ui(arb_radref(acb_realref(lone)), 1);
        mag_set_ui(arb_radref(acb_imagref(lone)), 1);
    } else {
        RayTube tube;
        if (!tube.build(canonical, false)) {
            failed.reason = "the ray cannot be followed to its cusp: " + tube.failure();
            return failed;
        }
        Acb k;
        tube.cuspEnclosure(k);
        acb_set(lone, tube.cuspSquare());
        if (mirrored) {
            for (acb_ptr z : {k.get(), lone.get()}) {
                acb_conj(z, z);
                acb_neg(z, z);
                acb_add_ui(z, z, 2, 128);
            }
        }
        re = arf_get_d(arb_midref(acb_realref(k)), ARF_RND_NEAR);
        im = arf_get_d(arb_midref(acb_imagref(k)), ARF_RND_NEAR);
    }
    return cuspDigitsWithin(fraction, re, im, digits, lone);
}

// The line of a cusp from nothing: p q re im radius, or why not.
std::string cuspLine(const Fraction& fraction, const CuspDigits& d) {
    std::string line = std::to_string(fraction.p) + " " + std::to_string(fraction.q) + " ";
    if (d.outcome != ProofOutcome::proved) {
        return line + "not proved: " + (d.reason.empty() ? outcomeReason(d.outcome) : d.reason);
    }
    return line + d.re + " " + d.im + " " + d.radius;
}

// The cusps of -cusp on standard output, and with -mathematica FILE also as
// the Mathematica list that -digits writes for a data file.
int runCusps(const CertifyOptions& options, int threads, std::ostream& out, std::ostream& err) {
    std::vector<CuspDigits> digits(options.cusps.size());
    forEachPoint(
        digits.size(), threads,
        [&](std::size_t i) { digits[i] = cuspFromNothing(options.cusps[i], options.cuspDigits); },
        noProgress, [](const std::string&) {}, 1);
    bool all = true;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        out << cuspLine(options.cusps[i], digits[i]) << "\n";
        all = all && digits[i].outcome == ProofOutcome::proved;
    }
    out.flush();
    if (!out) {
        err << "corvane-certify: cannot write the cusps to standard output\n";
        return exitUnusable;
    }
    if (!options.mathematicaFile.empty() &&
        !writeResultFile(options.mathematicaFile, mathematicaLines(options.cusps, digits), err)) {
        return exitUnusable;
    }
    return all ? exitProved : exitNotProved;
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
        if (!out) {
            err << "corvane-certify: cannot write the " << (options.help ? "help" : "version")
                << " to standard output\n";
            return exitUnusable;
        }
        return exitProved;
    }
    if (!options.cusps.empty()) {
        return runCusps(options, corvane::effectiveThreads(options.threads), out, err);
    }
    if (!filesAreDistinct(options, err)) return exitUnusable;
    DataFile file;
    std::string error;
    if (!readDataFile(options.dataFile, file, error)) {
        err << "corvane-certify: " << error << "\n";
        return exitUnusable;
    }
    const int threads = corvane::effectiveThreads(options.threads);
    // Records whose proof would cost far more than the rest together are
    // given up on at once, and get no tube.
    const std::vector<ProofOutcome> givenUpAs = recordsToGiveUp(file);
    auto givenUp = [&](std::size_t i) { return givenUpAs[i] != ProofOutcome::proved; };
    auto provable = [&](std::size_t i) {
        return isSliceFraction(file.points[i].fraction) && !givenUp(i);
    };
    auto progress = [&err](const std::string& line) {
        err << "corvane-certify: " << line << std::endl;
    };

    // The journal: what an earlier run proved is taken from it, and what
    // this run proves goes into it (run_journal.hpp).
    std::vector<PointProof> proofs(file.points.size());
    std::vector<char> done(file.points.size(), 0);
    std::unique_ptr<RunJournal> journal;
    if (!options.journalFile.empty()) {
        std::ifstream in(options.dataFile, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        journal = std::make_unique<RunJournal>();
        if (!in.good() && !in.eof()) {
            err << "corvane-certify: cannot read " << options.dataFile << "\n";
            return exitUnusable;
        }
        if (!journal->open(options.journalFile, options.dataFile, bytes, file, options.identify,
                           options.digits, error)) {
            err << "corvane-certify: " << error << "\n";
            return exitUnusable;
        }
        for (const auto& [i, proof] : journal->proofs()) {
            proofs[i] = proof;
            done[i] = 1;
        }
    }
    auto record = [&](std::size_t i) {
        if (journal) journal->recordProof(i, proofs[i]);
    };
    auto journalWritten = [&]() {
        if (!journal || journal->flush()) return true;
        err << "corvane-certify: " << journal->error() << "\n";
        return false;
    };

    // Identity. Tubes are built once for each canonical fraction (mirror
    // pairs share one): first those of the fractions with ray points, with
    // their parts below the cusp, kept for the ray points; then, one
    // fraction at a time, a tube for the cusps of each other fraction, used
    // for its cusps and dropped.
    using Key = std::pair<int, int>;
    auto keyOf = [](const Fraction& f) {
        const Fraction c = canonicalFraction(f);
        return Key{c.p, c.q};
    };
    auto useOf = [](const Fraction& f, const RayTube* tube) {
        const Fraction r = reducedFraction(f);
        return TubeUse{tube, 2 * r.p > r.q};
    };
    std::map<Key, std::unique_ptr<RayTube>> tubes;
    std::map<Key, std::vector<std::size_t>> cuspsOf;
    for (std::size_t i = 0; i < file.points.size(); ++i) {
        if (givenUp(i)) proofs[i].outcome = givenUpAs[i];
    }
    if (options.identify) {
        // Only for points not proved yet (a resumed run).
        for (std::size_t i = 0; i < file.points.size(); ++i) {
            const Fraction& f = file.points[i].fraction;
            if (!provable(i) || done[i]) continue;
            if (i < file.cuspCount) {
                cuspsOf[keyOf(f)].push_back(i);
            } else {
                tubes.emplace(keyOf(f), nullptr);
            }
        }
        std::vector<std::pair<Key, std::unique_ptr<RayTube>*>> wanted;
        for (auto& [key, tube] : tubes) wanted.emplace_back(key, &tube);
        forEachPoint(
            wanted.size(), threads,
            [&](std::size_t i) {
                auto tube = std::make_unique<RayTube>();
                tube->build(Fraction{wanted[i].first.first, wanted[i].first.second}, true);
                *wanted[i].second = std::move(tube);
            },
            noProgress, progress, 1);
        std::vector<const std::pair<const Key, std::vector<std::size_t>>*> groups;
        for (const auto& group : cuspsOf) groups.push_back(&group);
        forEachPoint(
            groups.size(), threads,
            [&](std::size_t g) {
                const auto& [key, members] = *groups[g];
                const auto shared = tubes.find(key);
                RayTube own;
                const RayTube* tube = nullptr;
                if (shared != tubes.end()) {
                    tube = shared->second.get();
                } else {
                    own.build(Fraction{key.first, key.second}, false);
                    tube = &own;
                }
                for (const std::size_t i : members) {
                    const DataPoint& point = file.points[i];
                    proofs[i] = proveCusp(point.fraction,
                                          WrittenPoint{point.re, point.im, point.reText, point.imText},
                                          useOf(point.fraction, tube));
                    record(i);
                }
            },
            noProgress, progress, 1);
        if (!journalWritten()) return exitUnusable;
    }
    auto tubeOf = [&](const Fraction& f) -> TubeUse {
        if (!options.identify || !isSliceFraction(f)) return TubeUse{};
        const auto found = tubes.find(keyOf(f));
        return useOf(f, found == tubes.end() ? nullptr : found->second.get());
    };

    forEachPoint(
        file.points.size(), threads,
        [&](std::size_t i) {
            if (givenUp(i) || done[i]) return;
            const DataPoint& point = file.points[i];
            const WrittenPoint written{point.re, point.im, point.reText, point.imText};
            if (point.kind == PointKind::cusp) {
                // Cusps of slice fractions were proved with their tubes.
                if (!options.identify || !isSliceFraction(point.fraction)) {
                    proofs[i] = proveCusp(point.fraction, written, TubeUse{});
                    record(i);
                }
                return;
            }
            const RaySign sign =
                point.kind == PointKind::positiveRay ? RaySign::positive : RaySign::negative;
            proofs[i] = proveRayPoint(point.fraction, sign, written, tubeOf(point.fraction));
            record(i);
        },
        progressFrom, progress);
    if (!journalWritten()) return exitUnusable;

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
                if (journal) {
                    const auto found = journal->digits().find(i);
                    if (found != journal->digits().end()) {
                        digits[i] = found->second;
                        return;
                    }
                }
                const DataPoint& point = file.points[i];
                if (givenUp(i)) {
                    digits[i].outcome = givenUpAs[i];
                    return;
                }
                if (!options.identify) {
                    digits[i] = cuspDigits(point.fraction, point.re, point.im, options.digits);
                    if (journal) journal->recordDigits(i, digits[i]);
                    return;
                }
                // Digits only of the identified cusp, and of that very root.
                if (proofs[i].outcome != ProofOutcome::proved ||
                    proofs[i].claim != Claim::identified || !proofs[i].lone) {
                    digits[i].outcome = ProofOutcome::testFailed;
                    digits[i].reason = failureReason(proofs[i], point.fraction, true);
                    return;
                }
                digits[i] = cuspDigitsWithin(point.fraction, point.re, point.im, options.digits,
                                             *proofs[i].lone);
                if (journal) journal->recordDigits(i, digits[i]);
            },
            progressFrom, progress);
        if (!journalWritten()) return exitUnusable;
        for (const auto& d : digits) digitsProved = digitsProved && d.outcome == ProofOutcome::proved;
        if (!options.outFile.empty()) {
            written = writeResultFile(options.outFile, digitsLines(file, digits), err) && written;
        }
        if (!options.mathematicaFile.empty()) {
            written = writeResultFile(options.mathematicaFile, mathematicaLines(fractionsOf(file), digits), err) &&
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
