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

// The direct test with f(c) in double-double discs and f' in discs of
// doubles. K and the square's size are as wide as the rounding of f(c),
// which the double-double discs make some 2^-100 of the values in the walk,
// against 2^-45 in doubles; |C| is at least the relative rounding of f'(c),
// and K about |C| r wide, so f'(c) comes from the doubles where their
// rounding of it is below 2^-22 of it, and from the double-double discs with
// f(c) elsewhere. Where the double-double discs are not finite, Arb at 128
// bits takes their place. f' over X is the narrower of the doubles' plain disc and
// the form f'(c) + f''(X) (X - c) (the mean value of f'' on the segment
// lies in the convex ball f''(X)), whose rounding is multiplied by the tiny
// X - c. True with box and enclosure set when K lies in X.
bool directProofInDoubles(const SternBrocotPath& path, arf_srcptr target, acb_srcptr written,
                          KrawczykBox& box, acb_ptr enclosure) {
    Acb atPoint[2], value;
    acb_set(box.centre, written);
    // f'(c) from the doubles where their rounding of it is below 2^-22 of it
    bool derivativeDone = false;
    if (traceTaylorDouble(path, written, 1, atPoint)) {
        Mag rounding, size;
        mag_max(rounding, arb_radref(acb_realref(atPoint[1])), arb_radref(acb_imagref(atPoint[1])));
        acb_get_mag_lower(size, atPoint[1]);
        mag_mul_2exp_si(size, size, -22);
        if (mag_cmp(rounding, size) <= 0) {
            acb_swap(box.derivativeAtCentre, atPoint[1]);
            derivativeDone = true;
        }
    }
    if (traceTaylorDoubleDouble(path, written, derivativeDone ? 0 : 1, atPoint)) {
        acb_swap(box.valueAtCentre, atPoint[0]);
        if (!derivativeDone) acb_swap(box.derivativeAtCentre, atPoint[1]);
    } else if (derivativeDone) {
        traceBall(path, written, directPrecision, box.valueAtCentre, nullptr);
    } else {
        traceBall(path, written, directPrecision, box.valueAtCentre, box.derivativeAtCentre);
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

// The direct test after one Newton step, in discs alone (see
// point_proof.hpp). With an exact Y near 1 / f'(c) and C a disc holding
// 1 - Y f' over X = c + [-r, r]^2 (r as above, f' over X the plain disc of
// doubles, |C| < 1): f has at most one root in X (|1 - Y f'| < 1 on X, so
// g(x) = x - Y (f(x) - t) contracts on the convex X). The Newton point
// c' = c - Y (f(c) - t), formed in doubles and made an exact double-double
// point by TwoSum, is about |f''| d^2 / |f'| + 2^-45 d from the root,
// d = |c - root|; on the square X' = c' + [-r', r']^2,
// r' = 2 |Y (f(c') - t)| + 2^-(prec - 32) (1 + |c'|), checked to lie in X, C
// holds 1 - Y f' as well, so the Krawczyk test of X' with
// K' = c' - Y (f(c') - t) + C (X' - c') in the interior of X' proves one root
// in X', in K'; it is X's one root. r and r' need no rounding control (any
// square will do; only the checks must hold, and they are made on upper
// bounds: a disc lies in the interior of a square about c' when
// |Re(m - c')| + rad < r' and the same for Im). K' is about |Y| times the
// rounding of f(c') wide (some 2^-100 of the values): no narrowing is
// needed, and lone gets X. f(c) and f(c') come from the double-double discs,
// f'(c) and f'(X) from the doubles, and every step of K' is a disc
// operation of double_ball.hpp or double_double_ball.hpp: three walks at
// points and one over X, none above order 1, and no Arb but the exact
// conversion of K' at the end. False (and the test of directProofInDoubles
// follows) where a disc is not finite or a check fails.
namespace discs {

// Upper bounds of |Re x| + rad and |Im x| + rad, and of |x| + rad.
double reachRe(const DoubleDoubleBall& x) {
    return doubleball::addUp(doubleball::addUp(std::fabs(x.reHi), std::fabs(x.reLo)), x.rad);
}
double reachIm(const DoubleDoubleBall& x) {
    return doubleball::addUp(doubleball::addUp(std::fabs(x.imHi), std::fabs(x.imLo)), x.rad);
}
double reach(const DoubleDoubleBall& x) {
    return doubleball::addUp(doubleball::addUp(doubleball::modulusUp(x.reHi, x.imHi),
                                               doubleball::addUp(std::fabs(x.reLo), std::fabs(x.imLo))),
                             x.rad);
}

DoubleDoubleBall widened(const DoubleBall& x) { return DoubleDoubleBall{x.re, 0.0, x.im, 0.0, x.rad}; }

}  // namespace discs

bool directProofAfterNewton(const SternBrocotPath& path, const DoubleDoubleBall& target, double re,
                            double im, acb_ptr square, acb_ptr enclosure) {
    using namespace doubleball;
    DoubleBall slope[2];
    if (!traceJetDouble(path, DoubleBall{re, im, 0.0}, 1, slope)) return false;
    DoubleDoubleBall value;
    if (!traceJetDoubleDouble(path, fromDoubles(re, im), 0, &value)) return false;
    value = sub(value, target);
    // Y = 1 / mid f'(c), any exact point
    const double dr = slope[1].re, di = slope[1].im, norm = dr * dr + di * di;
    const double yr = dr / norm, yi = -di / norm;
    if (!std::isfinite(yr) || !std::isfinite(yi) || !finite(value)) return false;
    // r = 2 |f(c) - t| / |f'(c)| + the floor, as in directHalfWidth
    const double floor = 0x1p-96 * (1.0 + std::fabs(re) + std::fabs(im));
    const double estimate = 2.0 * discs::reach(value) * std::sqrt(yr * yr + yi * yi) + floor;
    if (!std::isfinite(estimate)) return false;
    // r a magnitude of Arb's exactly, so that the square handed on as lone
    // is X itself, not a larger one
    Mag half;
    mag_set_d(half, estimate);
    const double r = upperBound(half);
    if (!std::isfinite(r)) return false;
    DoubleBall overSquare[2];
    if (!traceJetDouble(path, DoubleBall{re, im, modulusUp(r, r)}, 1, overSquare)) return false;
    const DoubleBall y{yr, yi, 0.0};
    const DoubleBall contraction = sub(DoubleBall{1.0, 0.0, 0.0}, mul(y, overSquare[1]));
    if (!finite(contraction) || !(addUp(modulusUp(contraction.re, contraction.im), contraction.rad) < 1.0)) {
        return false;
    }
    // c' = c - Y (f(c) - t), exact as two double-doubles
    const double sr = yr * value.reHi - yi * value.imHi, si = yr * value.imHi + yi * value.reHi;
    DoubleDoubleBall newton;
    doubledouble::twoSum(re, -sr, newton.reHi, newton.reLo);
    doubledouble::twoSum(im, -si, newton.imHi, newton.imLo);
    DoubleDoubleBall atNewton;
    if (!traceJetDoubleDouble(path, newton, 0, &atNewton)) return false;
    const DoubleDoubleBall step = mul(discs::widened(y), sub(atNewton, target));
    if (!finite(step)) return false;
    const double inner = addUp(2.0 * discs::reach(step),
                               0x1p-96 * (1.0 + std::fabs(newton.reHi) + std::fabs(newton.imHi)));
    // X' in X: |Re c' - re| + r' <= r, and the same for Im
    const DoubleDoubleBall shift = sub(newton, fromDoubles(re, im));
    if (!(addUp(discs::reachRe(shift), inner) <= r) || !(addUp(discs::reachIm(shift), inner) <= r)) {
        return false;
    }
    // K' = c' - Y (f(c') - t) + C (X' - c')
    const DoubleBall spread = mul(contraction, DoubleBall{0.0, 0.0, modulusUp(inner, inner)});
    const DoubleDoubleBall k = add(sub(newton, step), discs::widened(spread));
    if (!finite(k)) return false;
    const DoubleDoubleBall offset = sub(k, newton);
    if (!(discs::reachRe(offset) < inner) || !(discs::reachIm(offset) < inner)) return false;
    toAcb(k, enclosure);
    acb_set_d_d(square, re, im);
    mag_set(arb_radref(acb_realref(square)), half);
    mag_set(arb_radref(acb_imagref(square)), half);
    return true;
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
// where they are not finite or doubleDouble is false (after the test in Arb
// alone, whose balls are exact where the word's arithmetic is, as at 1/2). One value, no derivative. Each step narrows by
// |C|. True when K' was formed and is finite.
bool narrowStep(const SternBrocotPath& path, arf_srcptr target, const KrawczykBox& box,
                acb_ptr enclosure, bool doubleDouble) {
    Acb centre, fc, term;
    acb_get_mid(centre, enclosure);
    Acb rounded;
    acb_set(rounded, centre);
    const DoubleDoubleBall point = doubleDoubleFromAcb(centre);
    bool inDoubles = false;
    if (doubleDouble && finite(point)) {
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

bool directProof(const SternBrocotPath& path, arf_srcptr target, double re, double im,
                 acb_srcptr written, acb_ptr enclosure, acb_ptr lone) {
    KrawczykBox box;
    // (The linear words of 0/1 and 1/1 keep the tests below, which prove
    // their roots exactly.)
    if (path.kind() == SternBrocotPath::Kind::walk) {
        Acb t, square;
        arb_set_arf(acb_realref(t), target);
        const DoubleDoubleBall targetDisc = doubleDoubleFromAcb(t);
        if (directProofAfterNewton(path, targetDisc, re, im, square, enclosure) &&
            narrowAgainstGap(enclosure, written, tightBits)) {
            if (lone != nullptr) acb_swap(lone, square);
            return true;
        }
    }
    // In doubles first (directProofInDoubles), with one more step in Arb
    // where K is wider than 2^-40 of its distance; where that leaves it
    // wider still (rounding of f' that a word's long runs blow up), the
    // test is made again in Arb alone.
    if (directProofInDoubles(path, target, written, box, enclosure) &&
        (narrowAgainstGap(enclosure, written, tightBits) ||
         (narrowStep(path, target, box, enclosure, true) &&
          narrowAgainstGap(enclosure, written, tightBits)))) {
        if (lone != nullptr) acb_set(lone, box.square);
        return true;
    }
    if (!directProofInArb(path, target, written, box, enclosure)) return false;
    if (lone != nullptr) acb_set(lone, box.square);
    // A few steps at most, and only for points far from their roots.
    for (int step = 0; step < 8; ++step) {
        if (narrowAgainstGap(enclosure, written, 20)) break;
        if (!narrowStep(path, target, box, enclosure, false)) break;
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
    if (!directProof(path, target, written.re, written.im, start, enclosure, lone)) {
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
