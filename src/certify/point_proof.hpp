#pragma once

// The proof that a written point lies near a root of tr W_{p/q} = t.
//
// The direct test. The written point c (the double read from the file, an
// exact binary number) is the centre: f(c) and f'(c) are evaluated at the
// point, and the Krawczyk test of krawczyk_box.hpp is made on the square of
// half-width r = 2 |f(c)| / |f'(c)| (plus a few units of the working
// precision) about c. A simple root at distance d from c lies at about
// |f(c)/f'(c)| = d, well inside; and the square is so small that f' hardly
// changes on it, so |C| is tiny and K is a small ball about the Newton
// point: two evaluations and no Newton steps. The working precision is a
// fixed 128 bits, which the run powers of ball_trace.hpp leave enough for
// every corvane denominator.
//
// After one Newton step, first. With Y = 1 / mid f'(c) and C holding
// 1 - Y f' over the square X above (f' over X the plain disc of doubles of
// double_ball.hpp), |C| < 1 shows that f has at most one root in X. The
// Newton point c' = c - Y (f(c) - t), rounded to an exact double-double
// point, lies within about |f''| d^2 / |f'| + 2^-45 d of the root; on the
// tiny square X' about c' of half-width 2 |Y (f(c') - t)| plus the floor,
// inside X, C holds 1 - Y f' too, and the Krawczyk test of X' proves the
// root in K', which is as wide as the rounding of f(c') alone. f(c) and
// f(c') come from the double-double discs of double_double_ball.hpp (about
// 2^-100 of the values' rounding), f'(c) and f' over X from the doubles:
// three walks at points and one over X, none above order 1, and K', C and
// the checks are disc operations too (no Arb until K' is handed on; the
// squares' sizes need no rounding control, since any square will do and
// the checks are made on upper bounds). K' is accepted when it is at
// most 2^-40 of its distance from the written point wide (a point written
// at its root to the last bit, as at 1/2, goes on to the tests below).
//
// Then in doubles. f(c) and f'(c) from the double-double discs (f'(c) from
// the doubles where their rounding of it is below 2^-22 of it), and f' over
// X from the discs of doubles, as the narrower of the plain disc and
// f'(c) + f''(X) (X - c). Where a double-double disc is not finite (values
// beyond about 2^511), f(c) comes from Arb at 128 bits. The proof is the
// same theorem with other enclosures. Its K is accepted when it is at most
// 2^-40 of its distance from the written point wide, after at most one
// narrowing step (below); otherwise the test is made again in Arb alone, as
// it always was.
//
// Where it stops working: a point far from its root (f' changes across the
// square), next to a double root, or a word so long that 128 bits are lost
// in the evaluation. Then the proof falls back on encloseRoot
// (root_proof.hpp): Newton's method at 128 + 3n bits, a tiny square, retried
// with every step taken and at twice the precision. Both give the same
// verdict wherever both hold; the fallback only adds points.
//
// The distance. The written decimal text is enclosed exactly (a ball that
// holds the decimal, made from its digits), so the bound is one of
// |written text - root|, not of |nearest double - root|. Without a text (a
// caller with doubles only) the double itself is the written point.

#include <string>

#include "certify/arb_ball.hpp"
#include "certify/root_proof.hpp"
#include "slice/fraction.hpp"

namespace corvane::certify {

// A number pair as written in the data file: the doubles read, and the texts
// they were read from (empty: the doubles are what is written).
struct WrittenPoint {
    double re = 0.0;
    double im = 0.0;
    std::string reText;
    std::string imText;
};

// q >= 1 and 0 <= p <= q: the fractions whose words the slice has. Checked
// before anything else, so that 0/0 or 0/-5 never reach the shortcuts for
// the base words.
bool isSliceFraction(const Fraction& fraction);

// The root of tr W_{p/q} = target next to the written point: on success
// enclosure holds a ball containing the one root of a square about the
// point, and distance an upper bound of |written text - root| as a double
// rounded up.
// lone, when not null, receives a ball in which that root is the only root
// (the Krawczyk square, or the enclosure itself).
ProofOutcome proveRootNear(const Fraction& fraction, arf_srcptr target, const WrittenPoint& written,
                           acb_ptr enclosure, double& distance, acb_ptr lone = nullptr);

// The real part of tr W_{p/q} at the written double, as an exact real (the
// midpoint of a 128-bit ball); false if it is not finite.
bool traceAt(const Fraction& fraction, const WrittenPoint& written, arf_ptr trace);

}  // namespace corvane::certify
