#include "certify/point_proof.hpp"

#include <cmath>

#include "certify/ball_trace.hpp"
#include "certify/double_double_ball.hpp"
#include "certify/krawczyk_box.hpp"

namespace corvane::certify {

namespace {

constexpr slong directPrecision = 128;

// The square of half-width r = 2 |f(c)| / |f'(c)| + 2^-(prec - 32) (1 + |c|)
// about the written point, from f(c) and f'(c).
void directHalfWidth(acb_srcptr value, acb_srcptr derivative, acb_srcptr written, mag_ptr r) {
    Mag f, lower, floor;
    acb_get_mag(f, value);
    acb_get_mag_lower(lower, derivative);
    mag_div(r, f, lower);
    mag_mul_2exp_si(r, r, 1);
    acb_get_mag(floor, written);
    mag_add_ui(floor, floor, 1);
    mag_mul_2exp_si(floor, floor, -(directPrecision - 32));
    mag_add(r, r, floor);
}

// The direct test with the values at the point in double-double discs and
// f' over X in discs of doubles. K and the square's size are as wide as the
// rounding of f(c) (and |C| at least as wide as that of f'(c)), which the
// double-double discs make some 2^-100 of the values in the walk, against
// 2^-45 in doubles: f(c) and f'(c) come from them (one walk, no Arb), and
// where they are not finite f(c) comes from Arb at 128 bits and f'(c) from
// the doubles (or Arb with f(c) where the doubles' rounding of it is above
// 2^-22 of it). f' over X is the narrower of the doubles' plain disc and
// the form f'(c) + f''(X) (X - c) (the mean value of f'' on the segment
// lies in the convex ball f''(X)), whose rounding is multiplied by the tiny
// X - c. True with box and enclosure set when K lies in X.
bool directProofInDoubles(const SternBrocotPath& path, arf_srcptr target, acb_srcptr written,
                          KrawczykBox& box, acb_ptr enclosure) {
    Acb atPoint[2], value;
    acb_set(box.centre, written);
    if (traceTaylorDoubleDouble(path, written, 1, atPoint)) {
        acb_swap(box.valueAtCentre, atPoint[0]);
        acb_swap(box.derivativeAtCentre, atPoint[1]);
    } else {
        if (!traceTaylorDouble(path, written, 1, atPoint)) return false;
        Mag rounding, size;
        mag_max(rounding, arb_radref(acb_realref(atPoint[1])), arb_radref(acb_imagref(atPoint[1])));
        acb_get_mag_lower(size, atPoint[1]);
        mag_mul_2exp_si(size, size, -22);
        if (mag_cmp(rounding, size) <= 0) {
            traceBall(path, written, directPrecision, box.valueAtCentre, nullptr);
            acb_set(box.derivativeAtCentre, atPoint[1]);
        } else {
            traceBall(path, written, directPrecision, box.valueAtCentre, box.derivativeAtCentre);
        }
    }
    acb_set(value, box.valueAtCentre);
    arb_sub_arf(acb_realref(value), acb_realref(value), target, directPrecision);
    if (!acb_is_finite(value) || !acb_is_finite(box.derivativeAtCentre)) return false;
    Mag lower, r;
    acb_get_mag_lower(lower, box.derivativeAtCentre);
    if (mag_is_zero(lower)) return false;
    directHalfWidth(value, box.derivativeAtCentre, written, r);
    setKrawczykSquare(box, r, directPrecision);
    if (!setKrawczykPreconditioner(box, directPrecision)) return false;
    Acb overSquare[3], form;
    if (!traceTaylorDouble(path, box.square, 2, overSquare)) return false;
    acb_mul_2exp_si(form, overSquare[2], 1);
    acb_mul(form, form, box.offset, directPrecision);
    acb_add(form, form, box.derivativeAtCentre, directPrecision);
    Mag plainWidth, formWidth;
    mag_max(plainWidth, arb_radref(acb_realref(overSquare[1])), arb_radref(acb_imagref(overSquare[1])));
    mag_max(formWidth, arb_radref(acb_realref(form)), arb_radref(acb_imagref(form)));
    acb_srcptr derivative = mag_cmp(formWidth, plainWidth) < 0 ? form.get() : overSquare[1].get();
    Arb t;
    arb_set_arf(t, target);
    return krawczykContracts(box, derivative, directPrecision) &&
           krawczykHolds(box, t, directPrecision, enclosure);
}

bool directProofInArb(const SternBrocotPath& path, arf_srcptr target, acb_srcptr written,
                      KrawczykBox& box, acb_ptr enclosure) {
    Acb trace, value, derivative;
    traceBall(path, written, directPrecision, trace, derivative);
    acb_set(value, trace);
    arb_sub_arf(acb_realref(value), acb_realref(value), target, directPrecision);
    if (!acb_is_finite(value) || !acb_is_finite(derivative)) return false;
    Mag lower, r;
    acb_get_mag_lower(lower, derivative);
    if (mag_is_zero(lower)) return false;
    directHalfWidth(value, derivative, written, r);
    // The plain ball of f' over the square first; where the long runs of a
    // word widen it too much (1/q for large q), the Taylor form.
    Arb t;
    arb_set_arf(t, target);
    return (prepareKrawczykAt(path, written, trace, derivative, r, directPrecision, box) &&
            krawczykHolds(box, t, directPrecision, enclosure)) ||
           (prepareKrawczykTaylor(path, written, r, directPrecision, box) &&
            krawczykHolds(box, t, directPrecision, enclosure));
}

// K is about |C| r wide; for a point far from its root (r large) that can
// show in the distance's digits. A Krawczyk step on K itself tightens it:
// the root lies in K, inside X, so with the same Y and C (C holds
// 1 - Y f' over X, hence on the segment from any point c' of X to the
// root, X being convex) it lies in
//     K' = c' - Y (f(c') - t) + C (K - c'),
// since the root is a fixed point of g(x) = x - Y (f(x) - t) and
// g(root) - g(c') lies in C (root - c'). c' is the midpoint of K rounded to
// a double-double (an exact point, checked to lie in X), f(c') taken from
// the double-double discs, or from Arb at 128 bits at the midpoint itself
// where they are not finite. One value, no derivative. Each step narrows by
// |C|. True when K' was formed and is finite.
bool narrowStep(const SternBrocotPath& path, arf_srcptr target, const KrawczykBox& box,
                acb_ptr enclosure) {
    Acb centre, fc, term;
    acb_get_mid(centre, enclosure);
    Acb rounded;
    acb_set(rounded, centre);
    const DoubleDoubleBall point = doubleDoubleFromAcb(centre);
    bool inDoubles = false;
    if (finite(point)) {
        toAcb(DoubleDoubleBall{point.reHi, point.reLo, point.imHi, point.imLo, 0.0}, rounded);
        inDoubles = acb_contains(box.square, rounded) &&
                    traceTaylorDoubleDouble(path, rounded, 0, &fc);
    }
    if (inDoubles) {
        acb_swap(centre, rounded);
    } else {
        traceBall(path, centre, directPrecision, fc, nullptr);
    }
    if (!acb_is_finite(fc)) return false;
    arb_sub_arf(acb_realref(fc), acb_realref(fc), target, directPrecision);
    acb_mul(fc, fc, box.y, directPrecision);
    acb_sub(term, enclosure, centre, directPrecision);
    acb_mul(term, term, box.contraction, directPrecision);
    acb_sub(centre, centre, fc, directPrecision);
    acb_add(centre, centre, term, directPrecision);
    if (!acb_is_finite(centre)) return false;
    acb_set(enclosure, centre);
    return true;
}

// Whether K is at most 2^-bits of its distance from the written point wide.
bool narrowAgainstGap(acb_srcptr enclosure, acb_srcptr written, slong bits) {
    Mag width, gap;
    Acb shift;
    mag_max(width, arb_radref(acb_realref(enclosure)), arb_radref(acb_imagref(enclosure)));
    acb_sub(shift, enclosure, written, directPrecision);
    acb_get_mag_lower(gap, shift);
    mag_mul_2exp_si(gap, gap, -bits);
    return mag_cmp(width, gap) <= 0;
}

// The distance's figure: rounded up to 30 bits (a magnitude) and then to 3
// digits, it is the same for every K whose width is below 2^-40 of its gap
// but where a rounding boundary falls in between, about once in 10^9.
constexpr slong tightBits = 40;

bool directProof(const SternBrocotPath& path, arf_srcptr target, acb_srcptr written,
                 acb_ptr enclosure, acb_ptr lone) {
    KrawczykBox box;
    // In doubles first (directProofInDoubles), with one more step in Arb
    // where K is wider than 2^-40 of its distance; where that leaves it
    // wider still (rounding of f' that a word's long runs blow up), the
    // test is made again in Arb alone.
    if (directProofInDoubles(path, target, written, box, enclosure) &&
        (narrowAgainstGap(enclosure, written, tightBits) ||
         (narrowStep(path, target, box, enclosure) &&
          narrowAgainstGap(enclosure, written, tightBits)))) {
        if (lone != nullptr) acb_set(lone, box.square);
        return true;
    }
    if (!directProofInArb(path, target, written, box, enclosure)) return false;
    if (lone != nullptr) acb_set(lone, box.square);
    // A few steps at most, and only for points far from their roots.
    for (int step = 0; step < 8; ++step) {
        if (narrowAgainstGap(enclosure, written, 20)) break;
        if (!narrowStep(path, target, box, enclosure)) break;
    }
    return true;
}

// The written point as an exact ball: the decimal texts, or the doubles.
bool writtenBall(const WrittenPoint& written, acb_ptr ball) {
    acb_set_d_d(ball, written.re, written.im);
    if (written.reText.empty() || written.imText.empty()) return true;
    // 4 digits a bit and then some: a decimal of 20 digits is exact at this
    // precision or enclosed in a ball of its rounding.
    constexpr slong textPrecision = 256;
    return arb_set_str(acb_realref(ball), written.reText.c_str(), textPrecision) == 0 &&
           arb_set_str(acb_imagref(ball), written.imText.c_str(), textPrecision) == 0;
}

}  // namespace

bool isSliceFraction(const Fraction& fraction) {
    return fraction.q >= 1 && fraction.p >= 0 && fraction.p <= fraction.q;
}

ProofOutcome proveRootNear(const Fraction& fraction, arf_srcptr target, const WrittenPoint& written,
                           acb_ptr enclosure, double& distance, acb_ptr lone) {
    if (!isSliceFraction(fraction)) return ProofOutcome::notSliceFraction;
    if (!std::isfinite(written.re) || !std::isfinite(written.im)) return ProofOutcome::notFinite;
    const SternBrocotPath path(fraction);
    if (path.depth() > maxPathSteps) return ProofOutcome::wordTooLong;
    Acb text;
    if (!writtenBall(written, text)) return ProofOutcome::unreadableText;
    Acb start;
    acb_set_d_d(start, written.re, written.im);
    if (!directProof(path, target, start, enclosure, lone)) {
        const ProofOutcome outcome =
            encloseRoot(path, target, start, workingPrecision(path, 0), enclosure, true);
        if (outcome != ProofOutcome::proved) return outcome;
        // Every root in K is the square's one root.
        if (lone != nullptr) acb_set(lone, enclosure);
    }
    Acb gap;
    acb_sub(gap, enclosure, text, MAG_BITS * 2);
    Mag bound;
    acb_get_mag(bound, gap);
    distance = upperBound(bound);
    return ProofOutcome::proved;
}

bool traceAt(const Fraction& fraction, const WrittenPoint& written, arf_ptr trace) {
    if (!isSliceFraction(fraction) || !std::isfinite(written.re) || !std::isfinite(written.im)) {
        return false;
    }
    const SternBrocotPath path(fraction);
    if (path.depth() > maxPathSteps) return false;
    Acb point, value;
    acb_set_d_d(point, written.re, written.im);
    traceBall(path, point, directPrecision, value, nullptr);
    if (!acb_is_finite(value)) return false;
    arf_set(trace, arb_midref(acb_realref(value)));
    return true;
}

}  // namespace corvane::certify
