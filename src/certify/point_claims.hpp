#pragma once

// What is proven about each point of a data file, and in which words.
//
// A cusp (p/q, mu): a root of tr W_{p/q} = 2 lies within the distance of the
// written mu (point_proof.hpp); with a ray tube (ray_tube.hpp) also that this
// root is the cusp of p/q, the end of its pleating ray, or that it is
// another root.
// A ray point z of a positive (negative) ray block: with t the real part of
// tr W_{p/q}(z) as an exact real, brought to 2 (to [0, 2]) when it lies
// outside by rounding only, a root of tr W_{p/q} = t lies within the
// distance of z; with a tube also that this root is the point of trace t of
// the ray leaving the cusp of p/q (the branch below the cusp for the
// negative ray). A trace outside the ray's range by more than rounding is
// refused with its value.

#include <memory>
#include <string>

#include "certify/point_proof.hpp"
#include "certify/ray_tube.hpp"

namespace corvane::certify {

enum class Claim {
    root,        // a root of tr W = t within the distance
    identified,  // the cusp, or the point of its ray, identified
};

enum class RaySign { positive, negative };

struct PointProof {
    ProofOutcome outcome = ProofOutcome::testFailed;
    double distance = 0.0;  // upper bound of |written text - root|, when proved
    Claim claim = Claim::root;
    // Why a proven root is not identified (empty when identified or not asked).
    std::string identityFailure;
    double trace = 0.0;  // the trace at a ray point (for a refusal)
    // A ball in which the proven root is the only root (cusps only): a
    // later enclosure inside it holds that same root.
    std::shared_ptr<const Acb> lone;
};

// The mirror image of the slice: tr W_{(q-p)/q}(mu) = conj tr W_{p/q}(2 - conj mu)
// (by induction down the tree: the base traces -i mu and -i (mu - 2) are
// swapped by it, 2 is kept, and mirroring keeps Farey neighbours, mediants
// and the recursion), so the roots, the ray and the tube of (q-p)/q are
// those of p/q mirrored in Re mu = 1. The tube of the smaller of p/q and
// (q-p)/q serves both; a mirrored tube is asked about 2 - conj(root).
struct TubeUse {
    const RayTube* tube = nullptr;  // null: no identity asked
    bool mirrored = false;
};

// The canonical fraction of a mirror pair: reduced, with 2p <= q.
Fraction canonicalFraction(const Fraction& fraction);

// The cusp (p/q, written).
PointProof proveCusp(const Fraction& fraction, const WrittenPoint& written, TubeUse tube);
PointProof proveCusp(const Fraction& fraction, double re, double im);

// A ray point of the given sign; tube null: no identity asked.
PointProof proveRayPoint(const Fraction& fraction, RaySign sign, const WrittenPoint& written,
                         TubeUse tube);
// A point of the real locus, of any trace (no ray range, no identity).
PointProof proveRayPoint(const Fraction& fraction, double re, double im);

// p/q in lowest terms (0/1 for p = 0, 1/1 for p = q); the fraction must be
// a slice fraction.
Fraction reducedFraction(const Fraction& fraction);

// The reason a point is not proved or not identified, with its fraction:
// "another root of tr W_{3/7} = 2, not the cusp".
std::string failureReason(const PointProof& proof, const Fraction& fraction, bool cusp);

}  // namespace corvane::certify
