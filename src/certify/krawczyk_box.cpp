#include "certify/krawczyk_box.hpp"

#include "certify/ball_trace.hpp"

namespace corvane::certify {

bool prepareKrawczyk(const SternBrocotPath& path, acb_srcptr centre, mag_srcptr halfWidth,
                     slong prec, KrawczykBox& box) {
    acb_set(box.centre, centre);
    acb_get_mid(box.centre, box.centre);
    acb_set(box.square, box.centre);
    mag_set(arb_radref(acb_realref(box.square)), halfWidth);
    mag_set(arb_radref(acb_imagref(box.square)), halfWidth);
    acb_sub(box.offset, box.square, box.centre, prec);

    traceBall(path, box.centre, prec, box.valueAtCentre, box.derivativeAtCentre);
    if (!acb_is_finite(box.valueAtCentre) || !acb_is_finite(box.derivativeAtCentre)) return false;
    acb_get_mid(box.y, box.derivativeAtCentre);
    if (acb_is_zero(box.y)) return false;
    acb_inv(box.y, box.y, prec);
    acb_get_mid(box.y, box.y);
    if (!acb_is_finite(box.y)) return false;

    Acb value, derivative;
    traceBall(path, box.square, prec, value, derivative);
    if (!acb_is_finite(derivative)) return false;
    // C = 1 - Y f'(X)
    acb_mul(box.contraction, box.y, derivative, prec);
    acb_sub_ui(box.contraction, box.contraction, 1, prec);
    acb_neg(box.contraction, box.contraction);
    Mag bound;
    acb_get_mag(bound, box.contraction);
    return mag_cmp_2exp_si(bound, 0) < 0;
}

void krawczykSet(const KrawczykBox& box, arb_srcptr targets, slong prec, acb_ptr result) {
    Acb term;
    // K = c - Y (tr W(c) - T) + C (X - c)
    acb_set(term, box.valueAtCentre);
    arb_sub(acb_realref(term), acb_realref(term), targets, prec);
    acb_mul(term, term, box.y, prec);
    acb_sub(result, box.centre, term, prec);
    acb_mul(term, box.contraction, box.offset, prec);
    acb_add(result, result, term, prec);
}

bool krawczykHolds(const KrawczykBox& box, arb_srcptr targets, slong prec, acb_ptr result) {
    krawczykSet(box, targets, prec, result);
    return acb_is_finite(result) && acb_contains_interior(box.square, result) != 0;
}

}  // namespace corvane::certify
