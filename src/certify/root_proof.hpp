#pragma once

// Proof that a root of tr W_{p/q}(mu) = t lies near a given point.
//
// Method. With f(mu) = tr W_{p/q}(mu) - t, take a square X of half-width r
// about a point c and form the Krawczyk set
//     K = c - Y f(c) + (1 - Y f'(X)) (X - c),   Y ~ 1/f'(c),
// all in ball arithmetic (f' over X is enclosed by evaluating on the ball).
// For x in X, g(x) = x - Y f(x) lies in K, since f(x) - f(c) is (x - c) times
// the mean of f' along the segment, which lies in the convex box f'(X). If K
// lies in X and |1 - Y f'(X)| < 1 on the whole box, g maps X into itself and
// contracts, so f has exactly one root in X, and that root lies in K. The
// distance from the written point to the root is then bounded by the largest
// distance from the written point to K.
//
// A written point is first tested directly (point_proof.hpp): c the written
// point itself and r = 2 |f(c)/f'(c)|, no Newton steps. Only where that test
// fails is the point refined here: by Newton's method in a working precision
// of about 128 + 3n bits, n being the length of the Stern-Brocot path of p/q
// (the sum of its continued-fraction terms), and tested on the square of
// half-width r = 2^(-prec/2) about the refined point.
//
// Where it stops working. Ball evaluation of the trace recursion widens a ball
// by about 2^(1.27 n), so r must lie well below 2^(-1.3 n) and the working
// precision must exceed the loss on top of the wanted accuracy; a fixed 128
// bits already fails at 1/80. With r = 2^(-prec/2) both conditions hold with
// room to spare whenever prec is above about 3n. A point far from any simple
// root (a written cusp that is wrong, a double root, a NaN) is not proved; a
// failed test is retried at twice the precision before it is given up.

#include <acb.h>

#include <cstdint>

#include "slice/fraction.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

enum class ProofOutcome {
    proved,
    notFinite,      // the written point has a NaN or infinite part
    unusableWord,   // p < 0 or q < 1: there is no word W_{p/q}
    wordTooLong,    // the path is longer than maxPathSteps
    noRootNearby,   // Newton's method did not settle
    testFailed,     // the Krawczyk test did not hold at any precision tried
    notSliceFraction,  // not p/q with q >= 1 and 0 <= p <= q
    unreadableText,    // the written decimal could not be enclosed exactly
    traceOutOfRange,   // a ray point whose trace lies outside its ray's range
    outOfProportion,   // given up before any arithmetic (record_proportion.hpp)
};

const char* outcomeReason(ProofOutcome outcome);

// A path longer than this is not tried: its precision (3 bits a step) and the
// steps together would take hours for one point. corvane's denominators stay
// far below it.
inline constexpr std::int64_t maxPathSteps = 100000;

// The working precision for a path: 128 + 3n bits, plus extra bits.
slong workingPrecision(const SternBrocotPath& path, slong extraBits);

// Encloses the root of tr W - target next to start: on success enclosure
// holds a ball (the set K) that contains the one root of the square it was
// proved in. start is refined in place. target is an exact real.
// shortNewton leaves out Newton's last step where quadratic convergence covers
// it, which is cheaper but leaves the enclosure only about 0.75 prec bits
// tight: right for a distance, not for digits at the full precision.
ProofOutcome encloseRoot(const SternBrocotPath& path, arf_srcptr target, acb_ptr start, slong prec,
                         acb_ptr enclosure, bool shortNewton);

}  // namespace corvane::certify
