// The text corvane-certify writes about its proofs: one report line per
// point, and the summary on standard output (for the cusps and for the ray
// points, how many were proved within the tolerance and the worst proven
// distance with its point; then the count of failures and the first ten).
//
// Every distance is an upper bound rounded up (decimal_text.hpp), so the
// printed figure is itself a bound; a point counts as proved only when its
// proof holds and its bound is within the tolerance.

#include "certify/certify_report.hpp"


#include "certify/decimal_text.hpp"
#include "files/number_format.hpp"

namespace corvane::certify {

namespace {

constexpr std::size_t failuresListed = 10;

std::string distanceText(double distance) { return upperBoundText(distance, 3, false); }

bool passes(const PointProof& proof, double tolerance, bool identify) {
    return proof.outcome == ProofOutcome::proved && proof.distance <= tolerance &&
           (!identify || proof.claim == Claim::identified);
}

bool provenRoot(const PointProof& proof) { return proof.outcome == ProofOutcome::proved; }

void summaryLine(std::ostream& out, const char* what, const char* claim, const DataFile& file,
                 const std::vector<PointProof>& proofs, std::size_t begin, std::size_t end,
                 double tolerance, bool identify) {
    std::size_t proved = 0;
    std::size_t worst = end;
    for (std::size_t i = begin; i < end; ++i) {
        if (passes(proofs[i], tolerance, identify)) ++proved;
        if (!provenRoot(proofs[i])) continue;
        // The first of equal distances is named, so the line is the same
        // however the work was shared out.
        if (worst == end || proofs[i].distance > proofs[worst].distance) worst = i;
    }
    out << what << ": " << proved << " of " << (end - begin) << " proved within "
        << formatDefault(tolerance) << " (" << claim << ")";
    if (worst != end) {
        const DataPoint& point = file.points[worst];
        out << ", worst distance " << distanceText(proofs[worst].distance) << " at "
            << fractionText(point.fraction);
        if (point.kind != PointKind::cusp) {
            out << " (" << kindName(point.kind) << " point " << point.index << ")";
        }
    }
    out << "\n";
}

}  // namespace

std::string fractionText(const Fraction& f) {
    std::string text;
    appendFraction(text, f.p, f.q);
    return text;
}

std::string reportLine(const DataPoint& point, const PointProof& proof) {
    std::string line = std::string(kindName(point.kind)) + " " + std::to_string(point.fraction.p) +
                       " " + std::to_string(point.fraction.q) + " " + std::to_string(point.index) +
                       " ";
    if (proof.outcome == ProofOutcome::proved && proof.identityFailure.empty()) {
        line += distanceText(proof.distance);
        line += proof.claim == Claim::identified ? " identified" : " root";
    } else {
        line += "not proved: " + failureReason(proof, point.fraction, point.kind == PointKind::cusp);
    }
    return line + "\n";
}

bool allProved(const std::vector<PointProof>& proofs, double tolerance, bool identify) {
    for (const auto& proof : proofs) {
        if (!passes(proof, tolerance, identify)) return false;
    }
    return true;
}

void writeSummary(std::ostream& out, const DataFile& file, const std::vector<PointProof>& proofs,
                  double tolerance, bool identify) {
    summaryLine(out, "cusps", identify ? "the cusp, identified" : "a root", file, proofs, 0,
                file.cuspCount, tolerance, identify);
    summaryLine(out, "ray points", identify ? "on the cusp's ray, identified" : "a root", file,
                proofs, file.cuspCount, proofs.size(), tolerance, identify);
    std::size_t failures = 0;
    for (const auto& proof : proofs) {
        if (!passes(proof, tolerance, identify)) ++failures;
    }
    out << "not proved: " << failures << "\n";
    std::size_t listed = 0;
    for (std::size_t i = 0; i < proofs.size() && listed < failuresListed; ++i) {
        if (passes(proofs[i], tolerance, identify)) continue;
        ++listed;
        const DataPoint& point = file.points[i];
        out << "  " << kindName(point.kind) << " " << fractionText(point.fraction) << " (index "
            << point.index << ", line " << point.line << "): ";
        const PointProof& proof = proofs[i];
        if (proof.outcome == ProofOutcome::proved && identify && proof.claim != Claim::identified) {
            out << failureReason(proof, point.fraction, point.kind == PointKind::cusp) << "\n";
        } else if (proof.outcome == ProofOutcome::proved) {
            out << "distance " << distanceText(proof.distance) << " above the tolerance\n";
        } else {
            out << failureReason(proof, point.fraction, point.kind == PointKind::cusp) << "\n";
        }
    }
    if (failures > listed) out << "  and " << (failures - listed) << " more\n";
}

}  // namespace corvane::certify
