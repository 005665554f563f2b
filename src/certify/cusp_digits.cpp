// A cusp to N proven significant digits (cusp_digits.hpp states what the
// written digits and radius guarantee).
//
// The enclosure of the root comes from the Krawczyk proof at a precision
// raised by about N log2(10) bits; its midpoint is rounded at the place of
// the N-th digit of the larger part, and the digits count as proven only
// when the radius, rounded up, is below half a unit in that place. Failure
// modes: near a rounding tie the radius may not be small enough; the
// precision is then raised a few times, and a cusp still undecided is
// reported as not proved, never written with a digit that might be wrong.

#include "certify/cusp_digits.hpp"

#include <algorithm>
#include <cmath>

#include "certify/arb_ball.hpp"
#include "certify/decimal_text.hpp"
#include "certify/point_proof.hpp"

namespace corvane::certify {

namespace {

constexpr int precisionRaises = 3;
constexpr int maxRadiusDigits = 20;

// x * 10^j in place: a multiplication by 10^j, or a division by 10^-j.
void scaleByPowerOfTen(arb_ptr x, long j, slong prec) {
    Fmpz power;
    fmpz_ui_pow_ui(power, 10, static_cast<ulong>(j < 0 ? -j : j));
    if (j >= 0) {
        arb_mul_fmpz(x, x, power, prec);
    } else {
        arb_div_fmpz(x, x, power, prec);
    }
}

// round(x / 10^k) to nearest; the result is checked afterwards, so only the
// size of the error matters here.
void roundScaled(fmpz_t m, arf_srcptr x, long k, slong prec) {
    Arb value;
    arb_set_arf(value, x);
    scaleByPowerOfTen(value, -k, prec);
    arf_get_fmpz(m, arb_midref(value), ARF_RND_NEAR);
}

// m * 10^k as a ball.
void scaledBall(arb_ptr result, const fmpz_t m, long k, slong prec) {
    arb_set_fmpz(result, m);
    scaleByPowerOfTen(result, k, prec);
}

double largerPart(acb_srcptr z) {
    const double re = std::fabs(arf_get_d(arb_midref(acb_realref(z)), ARF_RND_NEAR));
    const double im = std::fabs(arf_get_d(arb_midref(acb_imagref(z)), ARF_RND_NEAR));
    return std::max(re, im);
}

// Writes the enclosure's midpoint at N digits; false if its radius does not
// prove every digit.
bool writeDigits(acb_srcptr enclosure, int digits, slong prec, CuspDigits& result) {
    Acb mid;
    acb_get_mid(mid, enclosure);
    const double larger = largerPart(mid);
    long e = larger > 0.0 && std::isfinite(larger) ? static_cast<long>(std::floor(std::log10(larger)))
                                                   : 0;
    Fmpz mRe, mIm, low, high, biggest;
    fmpz_ui_pow_ui(low, 10, static_cast<ulong>(digits - 1));
    fmpz_ui_pow_ui(high, 10, static_cast<ulong>(digits));
    long k = 0;
    for (int guard = 0; guard < 4; ++guard) {
        k = e - digits + 1;
        roundScaled(mRe, arb_midref(acb_realref(mid)), k, prec);
        roundScaled(mIm, arb_midref(acb_imagref(mid)), k, prec);
        fmpz_abs(biggest, mRe);
        Fmpz absIm;
        fmpz_abs(absIm, mIm);
        if (fmpz_cmp(absIm, biggest) > 0) fmpz_set(biggest, absIm);
        if (fmpz_cmp(biggest, high) >= 0) {
            ++e;
        } else if (fmpz_cmp(biggest, low) < 0 && !fmpz_is_zero(biggest)) {
            --e;
        } else {
            break;
        }
    }

    // radius = the larger of |M_re 10^k - Re K| and |M_im 10^k - Im K|.
    Arb written, gap;
    Mag gapRe, gapIm, radius;
    scaledBall(written, mRe, k, prec);
    arb_sub(gap, written, acb_realref(enclosure), prec);
    arb_get_mag(gapRe, gap);
    scaledBall(written, mIm, k, prec);
    arb_sub(gap, written, acb_imagref(enclosure), prec);
    arb_get_mag(gapIm, gap);
    mag_max(radius, gapRe, gapIm);

    // Every digit is proven when radius < 10^k / 2.
    Arb half;
    Fmpz one;
    fmpz_one(one);
    scaledBall(half, one, k, prec);
    arb_mul_2exp_si(half, half, -1);
    Arf halfLow, radiusUp;
    arb_get_lbound_arf(halfLow, half, prec);
    arf_set_mag(radiusUp, radius);
    if (arf_cmp(radiusUp, halfLow) >= 0) return false;

    // The radius is written rounded up, and the written radius must still be
    // below half a unit: two digits mostly do, more when the root lies near
    // a rounding tie.
    int radiusDigits = 0;
    if (!arf_is_zero(radiusUp)) {
        for (int candidate = 2; candidate <= maxRadiusDigits && radiusDigits == 0; ++candidate) {
            Fmpz m, limit;
            long e = 0;
            roundUpDecimal(radiusUp, candidate, m, e);
            // written radius = m 10^(e - candidate + 1) < 5 10^(k - 1)
            // exactly when m < 5 10^(k - e + candidate - 2)
            const long shift = k - e + candidate - 2;
            if (shift < 0) continue;
            fmpz_ui_pow_ui(limit, 10, static_cast<ulong>(shift));
            fmpz_mul_ui(limit, limit, 5);
            if (fmpz_cmp(m, limit) < 0) radiusDigits = candidate;
        }
        if (radiusDigits == 0) return false;
    }

    result.re = scaledDecimalText(mRe, k, false);
    result.im = scaledDecimalText(mIm, k, false);
    result.reMath = scaledDecimalText(mRe, k, true);
    result.imMath = scaledDecimalText(mIm, k, true);
    result.radius = upperBoundText(radiusUp, radiusDigits, false);
    result.radiusMath = upperBoundText(radiusUp, radiusDigits, true);
    return true;
}

}  // namespace

namespace {

CuspDigits digitsOf(const Fraction& fraction, double re, double im, int digits, acb_srcptr lone) {
    CuspDigits result;
    if (!isSliceFraction(fraction)) {
        result.outcome = ProofOutcome::notSliceFraction;
        return result;
    }
    if (!std::isfinite(re) || !std::isfinite(im)) {
        result.outcome = ProofOutcome::notFinite;
        return result;
    }
    const SternBrocotPath path(fraction);
    const slong decimalBits = static_cast<slong>(std::ceil(digits * 3.3219280948873623)) + 32;
    Arf two;
    arf_set_si(two, 2);
    Acb start, enclosure;
    acb_set_d_d(start, re, im);
    slong prec = workingPrecision(path, decimalBits);
    for (int attempt = 0; attempt <= precisionRaises; ++attempt, prec *= 2) {
        result.outcome = encloseRoot(path, two, start, prec, enclosure, false);
        if (result.outcome != ProofOutcome::proved) return result;
        if (lone != nullptr && !acb_contains(lone, enclosure)) {
            result.outcome = ProofOutcome::testFailed;
            result.reason = "the digits' root is not shown to be the identified cusp";
            return result;
        }
        if (writeDigits(enclosure, digits, prec, result)) return result;
    }
    result.outcome = ProofOutcome::testFailed;
    return result;
}

}  // namespace

CuspDigits cuspDigits(const Fraction& fraction, double re, double im, int digits) {
    return digitsOf(fraction, re, im, digits, nullptr);
}

CuspDigits cuspDigitsWithin(const Fraction& fraction, double re, double im, int digits,
                            acb_srcptr lone) {
    return digitsOf(fraction, re, im, digits, lone);
}

}  // namespace corvane::certify
