// Conversions between Arb's balls and the discs of double_ball.hpp, which
// states why each encloses. Every rounding is bounded exactly with Arb: the
// difference of a midpoint and its double is computed exactly and bounded
// above as a magnitude.

#include "certify/double_ball.hpp"

#include "certify/arb_ball.hpp"

namespace corvane::certify {

namespace {

// A double near the exact m, and an upper bound of |m - double| added to
// error; NaN when m is not finite or its double is not.
double nearestDouble(arf_srcptr m, double& error) {
    const double d = arf_get_d(m, ARF_RND_NEAR);
    if (!std::isfinite(d) || !arf_is_finite(m)) return std::numeric_limits<double>::quiet_NaN();
    // Most midpoints are doubles already (53 bits or fewer, in the normal
    // range): then nothing is lost.
    if (arf_bits(m) <= 53 && std::fabs(d) >= std::numeric_limits<double>::min()) return d;
    if (arf_is_zero(m)) return d;
    Arf exact, gap;
    arf_set_d(exact, d);
    arf_sub(gap, m, exact, ARF_PREC_EXACT, ARF_RND_DOWN);
    Mag bound;
    arf_get_mag(bound, gap);
    error = doubleball::addUp(error, upperBound(bound));
    return d;
}

}  // namespace

DoubleBall fromAcb(acb_srcptr x) {
    using namespace doubleball;
    double errorRe = upperBound(arb_radref(acb_realref(x)));
    double errorIm = upperBound(arb_radref(acb_imagref(x)));
    DoubleBall r;
    r.re = nearestDouble(arb_midref(acb_realref(x)), errorRe);
    r.im = nearestDouble(arb_midref(acb_imagref(x)), errorIm);
    // The box of half-widths errorRe, errorIm lies in the disc of its
    // corner's distance.
    r.rad = modulusUp(errorRe, errorIm);
    if (!std::isfinite(r.re) || !std::isfinite(r.im)) r.rad = std::numeric_limits<double>::infinity();
    return r;
}

void toAcb(const DoubleBall& x, acb_ptr result) {
    if (!finite(x)) {
        acb_indeterminate(result);
        return;
    }
    acb_set_d_d(result, x.re, x.im);
    mag_set_d(arb_radref(acb_realref(result)), x.rad);
    mag_set_d(arb_radref(acb_imagref(result)), x.rad);
}

DoubleBall fromArf(arf_srcptr k) {
    DoubleBall r;
    r.re = nearestDouble(k, r.rad);
    return r;
}

}  // namespace corvane::certify
