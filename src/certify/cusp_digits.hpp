#pragma once

// A cusp to N proven digits. The root is enclosed as in root_proof.hpp, at a
// precision of about N log2(10) bits on top of the usual 128 + 3n. Both parts
// are rounded at one decimal place, the place of the N-th significant digit of
// the larger part, so re + i im is written to N significant digits. The
// written radius bounds |written part - root's part| for each part, so the
// root lies in the square of that half-width about the written point; the
// digits count as proven only when the radius is below half a unit in the
// last place, that is when each written part is the root's part correctly
// rounded there. When a part lies too close to a rounding tie for this, the
// precision is raised and the test made again.

#include <acb.h>

#include <string>

#include "certify/root_proof.hpp"
#include "slice/fraction.hpp"

namespace corvane::certify {

struct CuspDigits {
    ProofOutcome outcome = ProofOutcome::testFailed;
    std::string re, im, radius;                 // plain text
    std::string reMath, imMath, radiusMath;     // Mathematica's number syntax
    std::string reason;  // why not, when it is not an outcome of the proof
};

CuspDigits cuspDigits(const Fraction& fraction, double re, double im, int digits);

// The same, and the enclosure must lie in the ball lone, where the
// identified root is the only root, so that the digits are that root's;
// otherwise not proved with the reason.
CuspDigits cuspDigitsWithin(const Fraction& fraction, double re, double im, int digits,
                            acb_srcptr lone);

}  // namespace corvane::certify
