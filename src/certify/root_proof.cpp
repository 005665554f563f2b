// The Newton refinement and the Krawczyk test of root_proof.hpp, which
// states the theorem, why each step is sound and where it stops working.
//
// Only the test proves: the refinement works on midpoints and may stop
// early when quadratic convergence makes the last step a reliable guess;
// whatever it returns is checked in ball arithmetic. Failure modes: a step
// that is not finite, steps that never get small enough, or a Krawczyk set
// that does not fall inside its box give "not proved" with the reason,
// never a claim; a failed test is retried at twice the precision a fixed
// number of times.

#include "certify/root_proof.hpp"

#include <cmath>

#include "certify/arb_ball.hpp"
#include "certify/ball_trace.hpp"

namespace corvane::certify {

namespace {

// Newton steps allowed before giving up: quadratic convergence from a double
// reaches thousands of bits in a dozen steps.
constexpr int maxNewtonSteps = 40;
// A failed Krawczyk test is tried again at twice the precision, this often.
constexpr int precisionDoublings = 3;

// f = tr W - target and f' at the point or ball mu.
void traceMinusTarget(const SternBrocotPath& path, arf_srcptr target, acb_srcptr mu, slong prec,
                      acb_ptr f, acb_ptr derivative) {
    traceBall(path, mu, prec, f, derivative);
    arb_sub_arf(acb_realref(f), acb_realref(f), target, prec);
}

bool finitePoint(acb_srcptr z) { return acb_is_finite(z) != 0; }

// Newton's method on midpoints: c <- mid(c - f(c)/f'(c)), until the step is
// below 2^-stopBits, or below 2^-(stopBits/2 + 16) when quadratic convergence
// (trusted) lets the last step stand for the next one: the Krawczyk test
// checks the result, and a failed test comes back with trusted false. On
// return derivative holds f' at the last point evaluated, near c. False if a
// step is not finite or the steps never get that small.
bool refine(const SternBrocotPath& path, arf_srcptr target, acb_ptr c, slong prec, slong stopBits,
            bool trusted, acb_ptr derivative) {
    Acb f, step;
    for (int i = 0; i < maxNewtonSteps; ++i) {
        traceMinusTarget(path, target, c, prec, f, derivative);
        acb_div(step, f, derivative, prec);
        if (!finitePoint(step)) return false;
        acb_sub(c, c, step, prec);
        acb_get_mid(c, c);
        Mag size;
        acb_get_mag(size, step);
        if (mag_cmp_2exp_si(size, -stopBits) < 0) return true;
        if (trusted && i > 0 && mag_cmp_2exp_si(size, -(stopBits / 2 + 16)) < 0) return true;
    }
    return false;
}

// The Krawczyk test on the square of half-width 2^-halfWidthBits about c,
// with Y the inverse of the midpoint of nearDerivative (f' at or near c).
bool krawczyk(const SternBrocotPath& path, arf_srcptr target, acb_srcptr c, acb_srcptr nearDerivative,
              slong prec, slong halfWidthBits, acb_ptr enclosure) {
    Acb square, offset, fc, fx, dx, y, contraction, term;
    acb_set(square, c);
    arb_add_error_2exp_si(acb_realref(square), -halfWidthBits);
    arb_add_error_2exp_si(acb_imagref(square), -halfWidthBits);
    acb_sub(offset, square, c, prec);

    acb_get_mid(y, nearDerivative);
    acb_inv(y, y, prec);
    acb_get_mid(y, y);
    if (!finitePoint(y) || acb_is_zero(y)) return false;
    traceMinusTarget(path, target, c, prec, fc, nullptr);
    traceMinusTarget(path, target, square, prec, fx, dx);

    // contraction = 1 - Y f'(X); K = c - Y f(c) + contraction (X - c)
    acb_mul(contraction, y, dx, prec);
    acb_sub_ui(contraction, contraction, 1, prec);
    acb_neg(contraction, contraction);
    Mag bound;
    acb_get_mag(bound, contraction);
    if (mag_cmp_2exp_si(bound, 0) >= 0) return false;

    acb_mul(term, y, fc, prec);
    acb_sub(enclosure, c, term, prec);
    acb_mul(term, contraction, offset, prec);
    acb_add(enclosure, enclosure, term, prec);
    return acb_contains(square, enclosure) != 0;
}

}  // namespace

const char* outcomeReason(ProofOutcome outcome) {
    switch (outcome) {
        case ProofOutcome::proved:
            return "proved";
        case ProofOutcome::notFinite:
            return "the point is not a finite number";
        case ProofOutcome::unusableWord:
            return "the fraction has no Farey word";
        case ProofOutcome::wordTooLong:
            return "the word's Stern-Brocot path is longer than 100000 steps";
        case ProofOutcome::noRootNearby:
            return "Newton's method does not settle near the point";
        case ProofOutcome::testFailed:
            return "the Krawczyk test fails";
        case ProofOutcome::notSliceFraction:
            return "not a fraction p/q with q >= 1 and 0 <= p <= q";
        case ProofOutcome::unreadableText:
            return "the written number cannot be read as an exact decimal";
        case ProofOutcome::traceOutOfRange:
            return "the trace there is outside the ray's range";
        case ProofOutcome::outOfProportion:
            return "given up before any arithmetic: the word's Stern-Brocot path is over 256 "
                   "steps and over 16 times as long as any other record's, so its proof would "
                   "need that much more precision";
    }
    return "";
}

slong workingPrecision(const SternBrocotPath& path, slong extraBits) {
    return 128 + 3 * static_cast<slong>(path.depth() + 1) + extraBits;
}

ProofOutcome encloseRoot(const SternBrocotPath& path, arf_srcptr target, acb_ptr start, slong prec,
                         acb_ptr enclosure, bool shortNewton) {
    if (path.kind() == SternBrocotPath::Kind::unusable) return ProofOutcome::unusableWord;
    if (path.depth() > maxPathSteps) return ProofOutcome::wordTooLong;
    if (!finitePoint(start)) return ProofOutcome::notFinite;
    Acb derivative;
    for (int attempt = 0; attempt <= precisionDoublings; ++attempt, prec *= 2) {
        const slong halfWidthBits = prec / 2;
        const slong stopBits = halfWidthBits + 16;
        // First with the shortened Newton stop, then, if the test fails,
        // with every step taken, before the precision is doubled.
        if (shortNewton && refine(path, target, start, prec, stopBits, true, derivative) &&
            krawczyk(path, target, start, derivative, prec, halfWidthBits, enclosure)) {
            return ProofOutcome::proved;
        }
        if (!refine(path, target, start, prec, stopBits, false, derivative)) {
            if (attempt == precisionDoublings) return ProofOutcome::noRootNearby;
            continue;
        }
        if (krawczyk(path, target, start, derivative, prec, halfWidthBits, enclosure)) {
            return ProofOutcome::proved;
        }
    }
    return ProofOutcome::testFailed;
}

}  // namespace corvane::certify
