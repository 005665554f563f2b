/*
 * Tests whether a Krawczyk operator contracts on a square, from ball evaluations of a trace at the
 * centre and over the square. The three prepare functions differ in where the centre's value and
 * derivative come from, and all end in finishKrawczyk, which fills the box in a fixed order:
 * square and offset, centre values, Y, then C. krawczykSet and krawczykHolds only read that box,
 * so one successful preparation serves many targets.
 */
#include "certify/krawczyk_box.hpp"

#include "certify/ball_trace.hpp"

namespace corvane::certify {

namespace {

constexpr int taylorOrder = 3;

bool finishKrawczyk(const SternBrocotPath& path, mag_srcptr halfWidth, slong prec,
                    KrawczykBox& box, bool taylor, Evaluation evaluation);

}  // namespace

bool prepareKrawczyk(const SternBrocotPath& path, acb_srcptr centre, mag_srcptr halfWidth,
                     slong prec, KrawczykBox& box) {
    acb_set(box.centre, centre);
    // A radius left on the centre would widen the offset X - c beyond the half-width, so only the
    // midpoint is kept.
    acb_get_mid(box.centre, box.centre);
    traceBall(path, box.centre, prec, box.valueAtCentre, box.derivativeAtCentre);
    return finishKrawczyk(path, halfWidth, prec, box, false, Evaluation::arb);
}

bool prepareKrawczykTaylor(const SternBrocotPath& path, acb_srcptr centre, mag_srcptr halfWidth,
                           slong prec, KrawczykBox& box, Evaluation evaluation) {
    acb_set(box.centre, centre);
    acb_get_mid(box.centre, box.centre);
    return finishKrawczyk(path, halfWidth, prec, box, true, evaluation);
}

bool prepareKrawczykAt(const SternBrocotPath& path, acb_srcptr centre, acb_srcptr value,
                       acb_srcptr derivative, mag_srcptr halfWidth, slong prec, KrawczykBox& box,
                       Evaluation evaluation) {
    // The centre is not reduced to its midpoint here: the caller must pass the exact point at
    // which value and derivative were evaluated.
    acb_set(box.centre, centre);
    acb_set(box.valueAtCentre, value);
    acb_set(box.derivativeAtCentre, derivative);
    return finishKrawczyk(path, halfWidth, prec, box, false, evaluation);
}

namespace {

bool finishKrawczyk(const SternBrocotPath& path, mag_srcptr halfWidth, slong prec,
                    KrawczykBox& box, bool taylor, Evaluation evaluation) {
    // centreInDoubles matters only to the Taylor form; without it, doubles and doublesOverSquare
    // act alike.
    const bool squareInDoubles = evaluation != Evaluation::arb;
    const bool centreInDoubles = evaluation == Evaluation::doubles;
    setKrawczykSquare(box, halfWidth, prec);
    // The Taylor form of order taylorOrder: c_1 .. c_(N-1) at the centre,
    // c_N over the square.
    constexpr int n = taylorOrder;
    Acb atCentre[n];
    if (taylor) {
        traceTaylor(path, box.centre, prec, n - 1, atCentre, squareInDoubles);
        if (squareInDoubles && !centreInDoubles) {
            // The value and the derivative at the centre, whose rounding sets
            // K's width and |C|, in Arb's balls; the higher coefficients,
            // multiplied by powers of the small X - c, stay in doubles.
            Acb low[2];
            traceTaylorBall(path, box.centre, prec, 1, low);
            acb_swap(atCentre[0], low[0]);
            acb_swap(atCentre[1], low[1]);
        }
        acb_set(box.valueAtCentre, atCentre[0]);
        acb_set(box.derivativeAtCentre, atCentre[1]);
    }
    if (!acb_is_finite(box.valueAtCentre) || !acb_is_finite(box.derivativeAtCentre)) return false;
    if (!setKrawczykPreconditioner(box, prec)) return false;

    Acb value, derivative;
    if (taylor) {
        Acb overSquare[n + 1];
        traceTaylor(path, box.square, prec, n, overSquare, squareInDoubles);
        acb_set(derivative, overSquare[1]);
        // Horner: c1 + d (2 c2 + d (3 c3 + ... + d (N c_N(X))))
        Acb form, term;
        acb_mul_ui(form, overSquare[n], n, prec);
        // With n = 3, form starts as 3 c3(X), becomes 3 c3(X) d + 2 c2 at k = 2, and that times d
        // plus c1 at k = 1.
        for (int k = n - 1; k >= 1; --k) {
            acb_mul(form, form, box.offset, prec);
            acb_mul_ui(term, atCentre[k], static_cast<ulong>(k), prec);
            acb_add(form, form, term, prec);
        }
        Mag plainWidth, formWidth;
        mag_max(plainWidth, arb_radref(acb_realref(derivative)), arb_radref(acb_imagref(derivative)));
        mag_max(formWidth, arb_radref(acb_realref(form)), arb_radref(acb_imagref(form)));
        // Both balls enclose f' over X, so either may be kept. The larger radius of the two parts
        // is the width compared; a tie keeps the plain ball, and a plain ball that is not finite
        // gives way to a finite form.
        if (acb_is_finite(form) && (!acb_is_finite(derivative) || mag_cmp(formWidth, plainWidth) < 0)) {
            acb_swap(derivative, form);
        }
    } else {
        Acb overSquare[2];
        traceTaylor(path, box.square, prec, 1, overSquare, squareInDoubles);
        acb_swap(derivative, overSquare[1]);
    }
    if (!acb_is_finite(derivative)) return false;
    return krawczykContracts(box, derivative, prec);
}

}  // namespace

void setKrawczykSquare(KrawczykBox& box, mag_srcptr halfWidth, slong prec) {
    acb_set(box.square, box.centre);
    mag_set(arb_radref(acb_realref(box.square)), halfWidth);
    mag_set(arb_radref(acb_imagref(box.square)), halfWidth);
    acb_sub(box.offset, box.square, box.centre, prec);
}

// Y need not be a rigorous inverse, since C measures whatever error it has; dropping its radius
// keeps C and K narrow. For a derivative of 2 +/- 0.1, Y is 0.5.
bool setKrawczykPreconditioner(KrawczykBox& box, slong prec) {
    acb_get_mid(box.y, box.derivativeAtCentre);
    if (acb_is_zero(box.y)) return false;
    acb_inv(box.y, box.y, prec);
    acb_get_mid(box.y, box.y);
    return acb_is_finite(box.y);
}

bool krawczykContracts(KrawczykBox& box, acb_srcptr derivativeOverSquare, slong prec) {
    // C = 1 - Y g'(X)
    acb_mul(box.contraction, box.y, derivativeOverSquare, prec);
    acb_sub_ui(box.contraction, box.contraction, 1, prec);
    acb_neg(box.contraction, box.contraction);
    Mag bound;
    acb_get_mag(bound, box.contraction);
    // The magnitude is an upper bound of |C|, so a strict comparison with 2^0 = 1 proves
    // contraction. With Y = 0.5 and g'(X) = 2 +/- 0.1, C is about 0 +/- 0.05 and passes.
    return mag_cmp_2exp_si(bound, 0) < 0;
}

void krawczykSet(const KrawczykBox& box, arb_srcptr targets, slong prec, acb_ptr result) {
    Acb term;
    // K = c - Y (tr W(c) - T) + C (X - c)
    acb_set(term, box.valueAtCentre);
    // Targets are real, so only the real part changes; their radius passes into K, which thereby
    // covers the whole interval.
    arb_sub(acb_realref(term), acb_realref(term), targets, prec);
    acb_mul(term, term, box.y, prec);
    acb_sub(result, box.centre, term, prec);
    acb_mul(term, box.contraction, box.offset, prec);
    acb_add(result, result, term, prec);
}

bool krawczykHolds(const KrawczykBox& box, arb_srcptr targets, slong prec, acb_ptr result) {
    krawczykSet(box, targets, prec, result);
    // Contraction is not checked again, so the answer is a proof only for a box whose preparation
    // returned true. The result is written even when this is false.
    return acb_is_finite(result) && acb_contains_interior(box.square, result) != 0;
}

}  // namespace corvane::certify
