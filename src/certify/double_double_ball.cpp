// Conversions between Arb's balls and the double-double discs of
// double_double_ball.hpp, which states why each encloses. Every rounding is
// bounded exactly with Arb: the midpoint's remainder after its two doubles
// is computed exactly and bounded above as a magnitude.

#include "certify/double_double_ball.hpp"

#include <limits>

#include "certify/arb_ball.hpp"

namespace corvane::certify {

namespace {

// hi + lo near the exact m, and an upper bound of |m - hi - lo| added to
// error; false when m or a part is not finite.
bool nearestDoubleDouble(arf_srcptr m, double& hi, double& lo, double& error) {
    if (!arf_is_finite(m)) return false;
    hi = arf_get_d(m, ARF_RND_NEAR);
    if (!std::isfinite(hi)) return false;
    Arf rest, part;
    arf_set_d(part, hi);
    arf_sub(rest, m, part, ARF_PREC_EXACT, ARF_RND_DOWN);
    lo = arf_get_d(rest, ARF_RND_NEAR);
    if (!std::isfinite(lo)) return false;
    arf_set_d(part, lo);
    arf_sub(rest, rest, part, ARF_PREC_EXACT, ARF_RND_DOWN);
    if (!arf_is_zero(rest)) {
        Mag bound;
        arf_get_mag(bound, rest);
        error = doubleball::addUp(error, upperBound(bound));
    }
    return true;
}

}  // namespace

DoubleDoubleBall doubleDoubleFromAcb(acb_srcptr x) {
    double errorRe = upperBound(arb_radref(acb_realref(x)));
    double errorIm = upperBound(arb_radref(acb_imagref(x)));
    DoubleDoubleBall r;
    if (!nearestDoubleDouble(arb_midref(acb_realref(x)), r.reHi, r.reLo, errorRe) ||
        !nearestDoubleDouble(arb_midref(acb_imagref(x)), r.imHi, r.imLo, errorIm)) {
        r.rad = std::numeric_limits<double>::infinity();
        return r;
    }
    // The box of half-widths errorRe, errorIm lies in the disc of its
    // corner's distance.
    r.rad = doubleball::modulusUp(errorRe, errorIm);
    return r;
}

void toAcb(const DoubleDoubleBall& x, acb_ptr result) {
    if (!finite(x)) {
        acb_indeterminate(result);
        return;
    }
    // hi + lo exactly (two doubles fit in an exact sum)
    Arf part;
    arf_set_d(arb_midref(acb_realref(result)), x.reHi);
    arf_set_d(part, x.reLo);
    arf_add(arb_midref(acb_realref(result)), arb_midref(acb_realref(result)), part, ARF_PREC_EXACT,
            ARF_RND_DOWN);
    arf_set_d(arb_midref(acb_imagref(result)), x.imHi);
    arf_set_d(part, x.imLo);
    arf_add(arb_midref(acb_imagref(result)), arb_midref(acb_imagref(result)), part, ARF_PREC_EXACT,
            ARF_RND_DOWN);
    mag_set_d(arb_radref(acb_realref(result)), x.rad);
    mag_set_d(arb_radref(acb_imagref(result)), x.rad);
}

}  // namespace corvane::certify
