// The whole of corvane-certify: options, the check that no result file
// replaces the data file or another result, the data file, the proofs of
// every point shared out over threads and processes (work_sharing.hpp),
// the report and digits files, the summary.
//
// Why it is built so: each point is proved independently, into its own
// slot (the points of one fraction with the one tube they share), so the
// proofs run on any number of threads and processes and every file and the
// summary are the same on every count. Failure modes: unusable input (an
// option, a file name that would replace another, a damaged data file)
// refuses the run with exit status 2 before anything is proved; a result
// file or a summary that cannot be written also gives 2, since a result
// that was not written must not pass for a proof; otherwise 0 means every
// point proved within the tolerance (and every cusp to its digits when
// asked), 1 that some were not.

#include "certify/certify_run.hpp"

#include <fstream>
#include <functional>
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
#include "certify/point_claims.hpp"
#include "certify/proof_records.hpp"
#include "certify/ray_tube.hpp"
#include "certify/record_proportion.hpp"
#include "certify/run_journal.hpp"
#include "certify/work_sharing.hpp"
#include "files/output_file.hpp"
#include "files/replaced_files.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::certify {

namespace {

// Files with more points than this show their progress on standard error
// (the shares of points; the tubes of identity count fractions and show none).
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

// Index, tab, text: one line of a result handed from one process to another.
std::string indexedLine(std::size_t index, const std::string& text) {
    return std::to_string(index) + "\t" + text + "\n";
}

// Calls take(index, fields after the index) for each such line; false at
// the first that is not one, or that take refuses.
bool readIndexedLines(const std::string& text, std::size_t count,
                      const std::function<bool(std::size_t, const std::vector<std::string>&)>& take) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        std::vector<std::string> f = recordFields(text.substr(at, end - at));
        at = end + 1;
        std::size_t index = 0;
        const std::string& first = f[0];
        if (first.empty() || first.size() > 18 ||
            first.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        index = std::stoull(first);
        if (index >= count) return false;
        f.erase(f.begin());
        if (!take(index, f)) return false;
    }
    return true;
}

// The cost of proving a point of p/q, in units that only compare: the word
// of p/q has about q letters.
double pointCost(const Fraction& f) { return static_cast<double>(f.q < 1 ? 1 : f.q); }

// The cusps of -cusp on standard output, and with -mathematica FILE also as
// the Mathematica list that -digits writes for a data file.
int runCusps(const CertifyOptions& options, int threads, std::ostream& out, std::ostream& err,
             WorkSharing& sharing) {
    std::vector<CuspDigits> digits(options.cusps.size());
    SharedWork work;
    work.count = digits.size();
    work.threads = threads;
    // A tube costs about q^3.
    work.cost = [&](std::size_t i) {
        const double q = pointCost(options.cusps[i]);
        return q * q * q;
    };
    work.work = [&](std::size_t i) { digits[i] = cuspFromNothing(options.cusps[i], options.cuspDigits); };
    work.encode = [&](std::size_t i) { return digitsText(digits[i]); };
    work.decode = [&](std::size_t i, const std::string& text) {
        return readDigitsText(recordFields(text), 0, digits[i]);
    };
    work.resultsEverywhere = false;
    sharing.forEach(work);
    // The leading process writes; its status is every process's.
    if (!sharing.leads()) return exitProved;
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
    ThreadSharing sharing;
    return runCertify(argc, argv, out, err, sharing);
}

int runCertify(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               WorkSharing& sharing) {
    // Every process runs all of this; only the leading one reads the data
    // file and the journal, writes and prints (work_sharing.hpp). A check
    // that fails on the leading process alone ends the run there, and the
    // others with it, at their next meeting.
    const bool leads = sharing.leads();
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
    const int threads = corvane::effectiveThreads(options.threads);
    if (!options.cusps.empty()) return runCusps(options, threads, out, err, sharing);
    if (leads && !filesAreDistinct(options, err)) return exitUnusable;
    DataFile file;
    std::string error;
    if (leads && !readDataFile(options.dataFile, file, error)) {
        err << "corvane-certify: " << error << "\n";
        return exitUnusable;
    }
    sharing.fromLeader([&] { return dataFileText(file); },
                       [&](const std::string& text) { return readDataFileText(text, file); });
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
    // this run proves goes into it (run_journal.hpp). The leading process
    // keeps it and tells the others what it holds.
    std::vector<PointProof> proofs(file.points.size());
    std::vector<char> done(file.points.size(), 0);
    std::map<std::size_t, CuspDigits> recordedDigits;
    std::unique_ptr<RunJournal> journal;
    if (leads && !options.journalFile.empty()) {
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
        recordedDigits = journal->digits();
    }
    if (!options.journalFile.empty()) {
        sharing.fromLeader(
            [&] {
                std::string text;
                for (std::size_t i = 0; i < proofs.size(); ++i) {
                    if (done[i]) text += indexedLine(i, "P\t" + proofText(proofs[i]));
                }
                for (const auto& [i, d] : recordedDigits) text += indexedLine(i, "D\t" + digitsText(d));
                return text;
            },
            [&](const std::string& text) {
                return readIndexedLines(
                    text, proofs.size(), [&](std::size_t i, const std::vector<std::string>& f) {
                        if (f.empty()) return false;
                        if (f[0] == "P") {
                            done[i] = 1;
                            return readProofText(f, 1, proofs[i]);
                        }
                        return f[0] == "D" && i < file.cuspCount &&
                               readDigitsText(f, 1, recordedDigits[i]);
                    });
            });
    }
    auto record = [&](std::size_t i) {
        if (journal) journal->recordProof(i, proofs[i]);
    };
    auto journalWritten = [&]() {
        if (!journal || journal->flush()) return true;
        err << "corvane-certify: " << journal->error() << "\n";
        return false;
    };
    // A proof made by another process: into its slot, and into the journal.
    auto takeProof = [&](std::size_t i, const std::vector<std::string>& f) {
        if (!readProofText(f, 0, proofs[i])) return false;
        record(i);
        return true;
    };

    for (std::size_t i = 0; i < file.points.size(); ++i) {
        if (givenUp(i)) proofs[i].outcome = givenUpAs[i];
    }

    // Identity. One item for each canonical fraction (mirror pairs share
    // one) with points still to prove: its tube is built, with the part
    // below the cusp when it has ray points, and its cusps and ray points
    // are proved with it; the tube is dropped when they are done.
    using Key = std::pair<int, int>;
    auto keyOf = [](const Fraction& f) {
        const Fraction c = canonicalFraction(f);
        return Key{c.p, c.q};
    };
    auto useOf = [](const Fraction& f, const RayTube* tube) {
        const Fraction r = reducedFraction(f);
        return TubeUse{tube, 2 * r.p > r.q};
    };
    if (options.identify) {
        struct FractionWork {
            Key key;
            std::vector<std::size_t> cusps, rayPoints;
        };
        std::map<Key, FractionWork> byKey;
        for (std::size_t i = 0; i < file.points.size(); ++i) {
            if (!provable(i) || done[i]) continue;
            FractionWork& w = byKey[keyOf(file.points[i].fraction)];
            w.key = keyOf(file.points[i].fraction);
            (i < file.cuspCount ? w.cusps : w.rayPoints).push_back(i);
        }
        std::vector<FractionWork> fractions;
        fractions.reserve(byKey.size());
        for (auto& entry : byKey) fractions.push_back(std::move(entry.second));
        SharedWork work;
        work.count = fractions.size();
        work.threads = threads;
        // A tube costs about q^3, a point on it about q^2.
        work.cost = [&](std::size_t k) {
            const double q = fractions[k].key.second;
            return q * q * (q + static_cast<double>(fractions[k].cusps.size() + fractions[k].rayPoints.size()));
        };
        work.work = [&](std::size_t k) {
            const FractionWork& w = fractions[k];
            RayTube tube;
            tube.build(Fraction{w.key.first, w.key.second}, !w.rayPoints.empty());
            for (const std::size_t i : w.cusps) {
                const DataPoint& point = file.points[i];
                proofs[i] = proveCusp(point.fraction,
                                      WrittenPoint{point.re, point.im, point.reText, point.imText},
                                      useOf(point.fraction, &tube));
                record(i);
            }
            for (const std::size_t i : w.rayPoints) {
                const DataPoint& point = file.points[i];
                const RaySign sign =
                    point.kind == PointKind::positiveRay ? RaySign::positive : RaySign::negative;
                proofs[i] = proveRayPoint(point.fraction, sign,
                                          WrittenPoint{point.re, point.im, point.reText, point.imText},
                                          useOf(point.fraction, &tube));
                record(i);
            }
        };
        work.encode = [&](std::size_t k) {
            std::string text;
            for (const auto* part : {&fractions[k].cusps, &fractions[k].rayPoints}) {
                for (const std::size_t i : *part) text += indexedLine(i, proofText(proofs[i]));
            }
            return text;
        };
        work.decode = [&](std::size_t, const std::string& text) {
            return readIndexedLines(text, proofs.size(), takeProof);
        };
        // Only the digits of a cusp need its proof on the process that
        // makes them.
        work.resultsEverywhere = options.digits > 0;
        sharing.forEach(work);
        if (!journalWritten()) return exitUnusable;
    }

    // Every other point: each by itself, without a tube (identity not
    // asked, or a fraction that is not a slice fraction).
    auto pending = [&](std::size_t i) {
        return !givenUp(i) && !done[i] &&
               !(options.identify && isSliceFraction(file.points[i].fraction));
    };
    {
        SharedWork work;
        work.count = file.points.size();
        work.threads = threads;
        work.piece = 16;
        work.cost = [&](std::size_t i) { return pending(i) ? pointCost(file.points[i].fraction) : 0.0; };
        work.work = [&](std::size_t i) {
            if (!pending(i)) return;
            const DataPoint& point = file.points[i];
            const WrittenPoint written{point.re, point.im, point.reText, point.imText};
            if (point.kind == PointKind::cusp) {
                proofs[i] = proveCusp(point.fraction, written, TubeUse{});
            } else {
                const RaySign sign =
                    point.kind == PointKind::positiveRay ? RaySign::positive : RaySign::negative;
                proofs[i] = proveRayPoint(point.fraction, sign, written, TubeUse{});
            }
            record(i);
        };
        work.encode = [&](std::size_t i) { return pending(i) ? proofText(proofs[i]) : std::string(); };
        work.decode = [&](std::size_t i, const std::string& text) {
            return text.empty() || takeProof(i, recordFields(text));
        };
        work.progressFrom = progressFrom;
        work.progress = progress;
        work.resultsEverywhere = options.digits > 0;
        sharing.forEach(work);
    }
    if (!journalWritten()) return exitUnusable;

    bool written = true;
    if (leads && !options.reportFile.empty()) {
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
        // Whether digits[i] was made here (and so goes into the journal).
        std::vector<char> made(file.cuspCount, 0);
        SharedWork work;
        work.count = file.cuspCount;
        work.threads = threads;
        work.piece = 16;
        work.cost = [&](std::size_t i) { return pointCost(file.points[i].fraction); };
        work.work = [&](std::size_t i) {
            const auto found = recordedDigits.find(i);
            if (found != recordedDigits.end()) {
                digits[i] = found->second;
                return;
            }
            const DataPoint& point = file.points[i];
            if (givenUp(i)) {
                digits[i].outcome = givenUpAs[i];
                return;
            }
            if (!options.identify) {
                digits[i] = cuspDigits(point.fraction, point.re, point.im, options.digits);
                made[i] = 1;
                if (journal) journal->recordDigits(i, digits[i]);
                return;
            }
            // Digits only of the identified cusp, and of that very root.
            if (proofs[i].outcome != ProofOutcome::proved || proofs[i].claim != Claim::identified ||
                !proofs[i].lone) {
                digits[i].outcome = ProofOutcome::testFailed;
                digits[i].reason = failureReason(proofs[i], point.fraction, true);
                return;
            }
            digits[i] = cuspDigitsWithin(point.fraction, point.re, point.im, options.digits,
                                         *proofs[i].lone);
            made[i] = 1;
            if (journal) journal->recordDigits(i, digits[i]);
        };
        work.encode = [&](std::size_t i) {
            return std::string(made[i] ? "M\t" : "-\t") + digitsText(digits[i]);
        };
        work.decode = [&](std::size_t i, const std::string& text) {
            const std::vector<std::string> f = recordFields(text);
            if (f.empty() || (f[0] != "M" && f[0] != "-") || !readDigitsText(f, 1, digits[i])) {
                return false;
            }
            if (f[0] == "M" && journal) journal->recordDigits(i, digits[i]);
            return true;
        };
        work.progressFrom = progressFrom;
        work.progress = progress;
        work.resultsEverywhere = false;
        sharing.forEach(work);
        if (!journalWritten()) return exitUnusable;
        for (const auto& d : digits) digitsProved = digitsProved && d.outcome == ProofOutcome::proved;
        if (leads && !options.outFile.empty()) {
            written = writeResultFile(options.outFile, digitsLines(file, digits), err) && written;
        }
        if (leads && !options.mathematicaFile.empty()) {
            written = writeResultFile(options.mathematicaFile, mathematicaLines(fractionsOf(file), digits), err) &&
                      written;
        }
    }
    // The leading process writes the summary; its status is every process's.
    if (!leads) return exitProved;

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
