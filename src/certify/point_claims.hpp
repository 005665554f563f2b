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
    // A rectangle (re low, re high, im low, im high, rounded inwards) in
    // which the proven root is the only root: a later enclosure inside it
    // holds that same root.
    double lone[4] = {0.0, 0.0, 0.0, 0.0};
};

// The cusp (p/q, written); tube null: no identity asked.
PointProof proveCusp(const Fraction& fraction, const WrittenPoint& written, const RayTube* tube);
PointProof proveCusp(const Fraction& fraction, double re, double im);

// A ray point of the given sign; tube null: no identity asked.
PointProof proveRayPoint(const Fraction& fraction, RaySign sign, const WrittenPoint& written,
                         const RayTube* tube);
// A point of the real locus, of any trace (no ray range, no identity).
PointProof proveRayPoint(const Fraction& fraction, double re, double im);

// p/q in lowest terms (0/1 for p = 0, 1/1 for p = q); the fraction must be
// a slice fraction.
Fraction reducedFraction(const Fraction& fraction);

// The reason a point is not proved or not identified, with its fraction:
// "another root of tr W_{3/7} = 2, not the cusp".
std::string failureReason(const PointProof& proof, const Fraction& fraction, bool cusp);

}  // namespace corvane::certify
