/*
 * Proves that a trace equation has a root near a written point, then asks a ray tube whether that
 * root is the wanted cusp or ray point. The two results are kept apart: outcome tells of the
 * root's existence, claim and identityFailure of its identity. A cusp has the fixed target 2,
 * while a ray point takes its target from the trace at the written point. failureReason turns the
 * result into text by comparing identityFailure with the exact strings set in identify, so both
 * places must change together.
 */
#include "certify/point_claims.hpp"

#include <cmath>
#include <cstdio>
#include <numeric>

#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

namespace {

// A trace this far outside a ray's range is taken as rounding and brought
// to the range's end; farther, the point is refused.
constexpr double rangeSlack = 1e-6;

// Returns without touching claim or identityFailure when there is no tube or no proved root; a
// proved root alone is thus not reported as identified.
void identify(PointProof& proof, TubeUse use, arf_srcptr t, acb_srcptr found, bool cusp) {
    const RayTube* tube = use.tube;
    if (tube == nullptr || proof.outcome != ProofOutcome::proved) return;
    Acb enclosure;
    acb_set(enclosure, found);
    if (use.mirrored) {
        // 2 - conj(root)
        acb_conj(enclosure, enclosure);
        // The three steps reflect the real part about 1 and keep the imaginary part: 0.3 + 1.7i
        // becomes 0.3 - 1.7i, then -0.3 + 1.7i, then 1.7 + 1.7i. Rounding in the last step goes
        // into the radius, so the ball still holds the reflected root.
        acb_neg(enclosure, enclosure);
        acb_add_ui(enclosure, enclosure, 2, MAG_BITS * 4);
    }
    // A tube that has a failure is not asked to classify; its own text is passed on.
    if (!tube->failure().empty()) {
        proof.identityFailure = tube->failure();
        return;
    }
    switch (tube->classify(t, enclosure)) {
        case RayTube::Verdict::onTheBranch:
            proof.claim = Claim::identified;
            return;
        case RayTube::Verdict::anotherRoot:
            proof.identityFailure = cusp ? "another root" : "off the ray";
            return;
        case RayTube::Verdict::unknown:
            proof.identityFailure = cusp ? "not shown to be the cusp" : "off the ray";
            return;
    }
}

std::string traceText(double t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", t);
    return buffer;
}

}  // namespace

Fraction reducedFraction(const Fraction& fraction) {
    if (fraction.p == 0) return Fraction{0, 1};
    if (fraction.p == fraction.q) return Fraction{1, 1};
    const int g = std::gcd(fraction.p, fraction.q);
    return Fraction{fraction.p / g, fraction.q / g};
}

// Folds p/q above 1/2 to 1 - p/q: 6/8 reduces to 3/4 and gives 1/4, 1/1 gives 0/1, and 1/2 stays.
// The result is still in lowest terms, as q - p and q share no factor that p and q do not.
Fraction canonicalFraction(const Fraction& fraction) {
    const Fraction r = reducedFraction(fraction);
    return 2 * r.p > r.q ? Fraction{r.q - r.p, r.q} : r;
}

PointProof proveCusp(const Fraction& fraction, const WrittenPoint& written, TubeUse tube) {
    PointProof proof;
    Arf two;
    arf_set_si(two, 2);
    Acb enclosure;
    auto lone = std::make_shared<Acb>();
    proof.outcome = proveRootNear(fraction, two, written, enclosure, proof.distance, *lone);
    // Stored only after a proof, but before identification, so its presence does not show that the
    // root is the cusp.
    if (proof.outcome == ProofOutcome::proved) proof.lone = std::move(lone);
    identify(proof, tube, two, enclosure, true);
    return proof;
}

PointProof proveCusp(const Fraction& fraction, double re, double im) {
    return proveCusp(fraction, WrittenPoint{re, im, {}, {}}, TubeUse{});
}

// The fraction, path length and coordinates are checked before the trace is evaluated, and the
// trace must fit the ray's range before a root is sought.
PointProof proveRayPoint(const Fraction& fraction, RaySign sign, const WrittenPoint& written,
                         TubeUse tube) {
    PointProof proof;
    if (!isSliceFraction(fraction)) {
        proof.outcome = ProofOutcome::notSliceFraction;
        return proof;
    }
    if (SternBrocotPath(fraction).depth() > maxPathSteps) {
        proof.outcome = ProofOutcome::wordTooLong;
        return proof;
    }
    if (!std::isfinite(written.re) || !std::isfinite(written.im)) {
        proof.outcome = ProofOutcome::notFinite;
        return proof;
    }
    Arf t;
    if (!traceAt(fraction, written, t)) {
        proof.outcome = ProofOutcome::notFinite;
        return proof;
    }
    // Keeps the trace as found, for messages; the clamping below changes only the target t. On a
    // positive ray a trace of 1.9999995 is short by 5e-7, within the slack, so t becomes 2;
    // 1.99999 is refused.
    proof.trace = arf_get_d(t, ARF_RND_NEAR);
    const double low = sign == RaySign::positive ? 2.0 : 0.0;
    if (proof.trace < low) {
        if (proof.trace < low - rangeSlack) {
            proof.outcome = ProofOutcome::traceOutOfRange;
            return proof;
        }
        arf_set_d(t, low);
    }
    // Only negative rays have an upper end; a positive ray's trace may be as large as it likes.
    if (sign == RaySign::negative && proof.trace > 2.0) {
        if (proof.trace > 2.0 + rangeSlack) {
            proof.outcome = ProofOutcome::traceOutOfRange;
            return proof;
        }
        arf_set_si(t, 2);
    }
    Acb enclosure;
    proof.outcome = proveRootNear(fraction, t, written, enclosure, proof.distance);
    identify(proof, tube, t, enclosure, false);
    return proof;
}

// With no sign and no tube, the trace at the point is the target just as computed: no range is
// checked, no identity is claimed and proof.trace is not set.
PointProof proveRayPoint(const Fraction& fraction, double re, double im) {
    PointProof proof;
    const WrittenPoint written{re, im, {}, {}};
    Arf t;
    if (!isSliceFraction(fraction)) {
        proof.outcome = ProofOutcome::notSliceFraction;
        return proof;
    }
    if (SternBrocotPath(fraction).depth() > maxPathSteps) {
        proof.outcome = ProofOutcome::wordTooLong;
        return proof;
    }
    if (!traceAt(fraction, written, t)) {
        proof.outcome = ProofOutcome::notFinite;
        return proof;
    }
    Acb enclosure;
    proof.outcome = proveRootNear(fraction, t, written, enclosure, proof.distance);
    return proof;
}

// The outcome is looked at first, since identityFailure has a meaning only for a proved root. The
// result is empty for a proved root with no identity failure, which includes one that was never
// tested against a tube.
std::string failureReason(const PointProof& proof, const Fraction& fraction, bool cusp) {
    const std::string word = "tr W_{" + std::to_string(fraction.p) + "/" + std::to_string(fraction.q) + "}";
    if (proof.outcome == ProofOutcome::traceOutOfRange) {
        return "the trace there, " + traceText(proof.trace) + ", is outside the ray's range";
    }
    if (proof.outcome != ProofOutcome::proved) return outcomeReason(proof.outcome);
    if (proof.identityFailure == "another root") {
        return "another root of " + word + " = 2, not the cusp";
    }
    if (proof.identityFailure == "not shown to be the cusp") {
        return "a root of " + word + " = 2 not shown to be the cusp";
    }
    if (proof.identityFailure == "off the ray") {
        return "a root of " + word + " = t off the ray of the cusp (t = " + traceText(proof.trace) + ")";
    }
    // What remains is a tube's own failure text, so it is quoted after a prefix.
    if (!proof.identityFailure.empty()) {
        return std::string(cusp ? "not identified as the cusp: " : "not identified on the ray: ") +
               proof.identityFailure;
    }
    return "";
}

}  // namespace corvane::certify
