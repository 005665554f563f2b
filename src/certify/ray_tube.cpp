#include "certify/ray_tube.hpp"

#include <algorithm>
#include <cmath>

#include "certify/ball_trace.hpp"
#include "certify/decimal_text.hpp"
#include "certify/double_ball.hpp"
#include "certify/krawczyk_box.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

namespace {

constexpr slong tubePrecision = 64;
// The tube's evaluations are made in discs of doubles (ball_trace.hpp), with
// Arb's balls where a disc is not finite, and a square that fails in doubles
// where the rounding of its centre's values may be what failed it is tried
// again in Arb's (followDown).
constexpr bool tubeDoubles = true;
constexpr int largestRadiusExponent = 20;  // R up to 2^20
constexpr std::size_t maxBoxes = 400000;
// A square that fails shrinks by shrinkFactor; after maxHalvings failures in
// a row (a factor of about 4e-13) the tube gives up.
constexpr int maxHalvings = 80;
// The root moves about stepFactor squares' half-widths over an interval;
// a square that passes lets the next grow, one that fails shrinks. A slow
// growth keeps the squares near the largest that pass; a failure is
// cheaper to leave behind by a large shrink (0.7 takes 16% less time than
// 0.85 on the default run and 499/1000, with the tests in doubles). The
// chart's intervals let the root move 1.5 half-widths (10% less time than
// 1).
constexpr double stepFactor = 1.0;
constexpr double growthFactor = 1.05;
constexpr double shrinkFactor = 0.7;
// The Taylor order of tau over a chart square.
constexpr int chartTaylorOrder = 3;
// The chart part: squares in zeta start at chartStartWidth, never grow
// beyond chartLargestWidth, and give way to squares in w once they are below
// chartSmallestWidth / q (where squares in w do about as well) or at the
// trace chartFloorTrace (the cusp's square must be one in w).
constexpr double chartStartWidth = 0.05;
constexpr double chartLargestWidth = 0.4;
constexpr double chartSmallestWidth = 0.1;
constexpr double chartStepFactor = 1.5;
// Far up, where the traces in w are beyond the discs' range (t above
// 2^chartDoublesExponent, with room for the derivatives' growth), the
// chart's squares may shrink to chartSmallestFarUp of chartSmallestWidth / q.
constexpr slong chartDoublesExponent = 400;
constexpr double chartSmallestFarUp = 1e-3;
constexpr long chartFloorTrace = 4;

// mu - 2p/q
void offsetFromMean(const Fraction& f, acb_srcptr mu, slong prec, acb_ptr w) {
    Arb mean;
    arb_set_si(mean, 2 * static_cast<slong>(f.p));
    arb_div_si(mean, mean, f.q, prec);
    acb_set(w, mu);
    arb_sub(acb_realref(w), acb_realref(w), mean, prec);
}

double magnitude(acb_srcptr z) {
    Mag m;
    acb_get_mag(m, z);
    return upperBound(m);
}

}  // namespace

bool inRaySector(const Fraction& reduced, arf_srcptr radius, acb_srcptr mu, slong prec) {
    Acb w;
    offsetFromMean(reduced, mu, prec, w);
    Arb sq, r2, x, y;
    // |w|^2 > R^2
    arb_sqr(x, acb_realref(w), prec);
    arb_sqr(y, acb_imagref(w), prec);
    arb_add(sq, x, y, prec);
    arb_set_arf(r2, radius);
    arb_sqr(r2, r2, prec);
    arb_sub(sq, sq, r2, prec);
    if (!arb_is_positive(sq)) return false;
    if (!arb_is_positive(acb_imagref(w))) return false;
    if (reduced.q <= 2) return true;
    // Im w sin(pi/q) - |Re w| cos(pi/q) > 0
    Arb angle, s, c, lhs, rhs;
    arb_set_si(angle, 1);
    arb_div_si(angle, angle, reduced.q, prec);
    arb_sin_cos_pi(s, c, angle, prec);
    arb_mul(lhs, acb_imagref(w), s, prec);
    arb_abs(rhs, acb_realref(w));
    arb_mul(rhs, rhs, c, prec);
    arb_sub(lhs, lhs, rhs, prec);
    return arb_is_positive(lhs) != 0;
}

namespace {

// The log chart of a box (see ray_tube.hpp): zeta = Log(-i w), u = 1/w =
// -i e^(-zeta), and
//     G(zeta) = zeta + (Log(tau(u) e^(-i theta)) + i theta - 2 pi i m) / q,
// analytic wherever Re(tau(u) e^(-i theta)) > 0, with e^(q G) = P.
// value and derivative (dG/dzeta = 1 - u tau'(u) / (q tau(u))) over the
// ball zeta; false where the half-plane of tau e^(-i theta) is not shown or
// a ball is not finite. derivative may be null.
bool chartValue(const Fraction& f, acb_srcptr zeta, arf_srcptr theta, slong turn, slong prec,
                acb_ptr value, acb_ptr derivative) {
    Acb u, rotation, rotated;
    acb_neg(u, zeta);
    acb_exp(u, u, prec);
    acb_mul_onei(u, u);
    acb_neg(u, u);
    Acb coefficients[2];
    rescaledTaylor(f, u, prec, derivative != nullptr ? 1 : 0, coefficients, tubeDoubles);
    const Acb& tau = coefficients[0];
    const Acb& dtau = coefficients[1];
    if (!acb_is_finite(tau)) return false;
    // e^(-i theta)
    Arb angle;
    arb_set_arf(angle, theta);
    arb_neg(angle, angle);
    arb_sin_cos(acb_imagref(rotation), acb_realref(rotation), angle, prec);
    acb_mul(rotated, tau, rotation, prec);
    if (!arb_is_positive(acb_realref(rotated))) return false;
    acb_log(value, rotated, prec);
    // + i (theta - 2 pi m)
    Arb shift;
    arb_const_pi(shift, prec);
    arb_mul_si(shift, shift, -2 * turn, prec);
    arb_add_arf(shift, shift, theta, prec);
    arb_add(acb_imagref(value), acb_imagref(value), shift, prec);
    acb_div_si(value, value, f.q, prec);
    acb_add(value, value, zeta, prec);
    if (!acb_is_finite(value)) return false;
    if (derivative != nullptr) {
        // 1 - u tau' / (q tau)
        acb_mul(derivative, u, dtau, prec);
        acb_div(derivative, derivative, tau, prec);
        acb_div_si(derivative, derivative, f.q, prec);
        acb_neg(derivative, derivative);
        acb_add_ui(derivative, derivative, 1, prec);
        if (!acb_is_finite(derivative)) return false;
    }
    return true;
}

// G' over a square of zeta, where the plain ball of tau over U = -i e^(-X)
// would be many times too wide: Taylor forms about the centre u_m of U,
//     tau(u_m + d)  in sum_{k<N} c_k d^k + c_N(U) d^N,
//     tau'(u_m + d) in sum_{k<N} k c_k d^(k-1) + N c_N(U) d^(N-1),
// c_k = tau^(k)(u_m)/k! at the point and c_N over U (the integral form of
// the remainder, whose weights integrate to 1, 1/N of N respectively, so
// the remainder lies in the convex ball c_N(U) times d^N or N d^(N-1)).
// The half-plane Re(tau(U) e^(-i theta)) > 0 is checked on the enclosure of
// tau(U), so G is analytic on the square. False where a check fails.
bool chartDerivativeOver(const Fraction& f, acb_srcptr square, arf_srcptr theta, slong prec,
                         acb_ptr derivative) {
    constexpr int n = chartTaylorOrder;
    Acb u, um, d;
    acb_neg(u, square);
    acb_exp(u, u, prec);
    acb_mul_onei(u, u);
    acb_neg(u, u);
    acb_set(um, u);
    acb_get_mid(um, um);
    acb_sub(d, u, um, prec);
    Acb atCentre[n], over[n + 1];
    rescaledTaylor(f, um, prec, n - 1, atCentre, tubeDoubles);
    rescaledTaylor(f, u, prec, n, over, tubeDoubles);
    Acb tau, dtau, term;
    acb_set(tau, over[n]);
    acb_mul_ui(dtau, over[n], n, prec);
    for (int k = n - 1; k >= 0; --k) {
        acb_mul(tau, tau, d, prec);
        acb_add(tau, tau, atCentre[k], prec);
        if (k >= 1) {
            acb_mul(dtau, dtau, d, prec);
            acb_mul_ui(term, atCentre[k], static_cast<ulong>(k), prec);
            acb_add(dtau, dtau, term, prec);
        }
    }
    auto narrower = [](acb_ptr form, acb_srcptr plain) {
        Mag a, b;
        mag_max(a, arb_radref(acb_realref(form)), arb_radref(acb_imagref(form)));
        mag_max(b, arb_radref(acb_realref(plain)), arb_radref(acb_imagref(plain)));
        if (!acb_is_finite(form) || (acb_is_finite(plain) && mag_cmp(b, a) < 0)) acb_set(form, plain);
    };
    narrower(tau, over[0]);
    narrower(dtau, over[1]);
    if (!acb_is_finite(tau) || !acb_is_finite(dtau)) return false;
    Acb rotation, rotated;
    Arb angle;
    arb_set_arf(angle, theta);
    arb_neg(angle, angle);
    arb_sin_cos(acb_imagref(rotation), acb_realref(rotation), angle, prec);
    acb_mul(rotated, tau, rotation, prec);
    if (!arb_is_positive(acb_realref(rotated))) return false;
    // 1 - u tau' / (q tau)
    acb_mul(derivative, u, dtau, prec);
    acb_div(derivative, derivative, tau, prec);
    acb_div_si(derivative, derivative, f.q, prec);
    acb_neg(derivative, derivative);
    acb_add_ui(derivative, derivative, 1, prec);
    return acb_is_finite(derivative) != 0;
}

// zeta = Log(-i w), w = mu - 2p/q, for a ball mu with w in the upper half
// plane (away from the cut); false elsewhere.
bool chartOf(const Fraction& f, acb_srcptr mu, slong prec, acb_ptr zeta) {
    Acb w;
    offsetFromMean(f, mu, prec, w);
    if (!arb_is_positive(acb_imagref(w))) return false;
    acb_mul_onei(zeta, w);
    acb_neg(zeta, zeta);
    acb_log(zeta, zeta, prec);
    return acb_is_finite(zeta) != 0;
}

// mu = 2p/q + i e^zeta
void pointOf(const Fraction& f, acb_srcptr zeta, slong prec, acb_ptr mu) {
    acb_exp(mu, zeta, prec);
    acb_mul_onei(mu, mu);
    Arb mean;
    arb_set_si(mean, 2 * static_cast<slong>(f.p));
    arb_div_si(mean, mean, f.q, prec);
    arb_add(acb_realref(mu), acb_realref(mu), mean, prec);
}

// The targets of the chart: ln(t) / q over [low, high].
void chartTargets(arf_srcptr low, arf_srcptr high, slong q, slong prec, arb_ptr targets) {
    arb_set_interval_arf(targets, low, high, prec);
    arb_log(targets, targets, prec);
    arb_div_si(targets, targets, q, prec);
}

}  // namespace

namespace {

// sup |tau(u) - 1| over |u| <= 1/R is at most 1/2: by the maximum principle
// it is the sup over the circle |u| = 1/R, which is covered by n squares
// about the points e^(2 pi i j / n) / R of half-width pi / (n R) (every
// point of an arc between two centres lies within half the arc, pi / (n R),
// of one of them). Small squares keep the ball evaluation tight. Stops at
// the first square over the bound.
bool rescaledBoundHolds(const Fraction& reduced, arf_srcptr radius, slong prec) {
    const slong n = 4 * static_cast<slong>(reduced.q) + 8;
    Arb angle, s, c, inverse;
    Mag half;
    arb_set_arf(inverse, radius);
    arb_inv(inverse, inverse, prec);
    // half-width pi / (n R) < 3.2 / (n R)
    Arb h;
    arb_set_ui(h, 16);
    arb_div_ui(h, h, 5, prec);
    arb_div_si(h, h, n, prec);
    arb_mul(h, h, inverse, prec);
    arb_get_mag(half, h);
    // In discs of doubles first: the centres e^(2 pi i j / n) / R by
    // rotation, z_(j+1) = z_j w with w = e^(2 pi i / n) (discs hold the true
    // centres at every step), each disc widened by h sqrt 2 (with the
    // rounding up of modulusUp), so that it holds the square about its
    // centre. A square whose disc does not show the bound is looked at in
    // Arb's balls, whose rounding is finer.
    Acb start, turn;
    acb_set_arb(start, inverse);
    arb_set_si(angle, 2);
    arb_div_si(angle, angle, n, prec);
    arb_sin_cos_pi(acb_imagref(turn), acb_realref(turn), angle, prec);
    const DoubleBall rotation = fromAcb(turn);
    DoubleBall centre = fromAcb(start);
    const double halfWidth = upperBound(half);
    const double widening = doubleball::modulusUp(halfWidth, halfWidth);
    Acb u, tau;
    Mag eps;
    for (slong j = 0; j < n; ++j) {
        bool shown = false;
        if (tubeDoubles && finite(centre) && finite(rotation)) {
            DoubleBall disc = centre;
            disc.rad = doubleball::addUp(centre.rad, widening);
            DoubleBall value;
            if (rescaledValueDouble(reduced, disc, value)) {
                const DoubleBall e = sub(value, DoubleBall{1.0, 0.0, 0.0});
                shown = doubleball::addUp(doubleball::modulusUp(e.re, e.im), e.rad) <= 0.5;
            }
            centre = mul(centre, rotation);
        }
        if (shown) continue;
        arb_set_si(angle, 2 * j);
        arb_div_si(angle, angle, n, prec);
        arb_sin_cos_pi(s, c, angle, prec);
        arb_mul(acb_realref(u), c, inverse, prec);
        arb_mul(acb_imagref(u), s, inverse, prec);
        arb_add_error_mag(acb_realref(u), half);
        arb_add_error_mag(acb_imagref(u), half);
        rescaledTraceBall(reduced, u, prec, tau, nullptr);
        acb_sub_ui(tau, tau, 1, prec);
        acb_get_mag(eps, tau);
        if (!(mag_cmp_2exp_si(eps, -1) <= 0)) return false;
    }
    return true;
}

}  // namespace

bool endGameRadius(const Fraction& reduced, arf_ptr radius, arf_ptr tStart) {
    const slong prec = tubePrecision;
    // R grows by 5/4 until the cover's bound holds; a failing R stops at
    // its first square over the bound, so the search costs little.
    Arf r, candidate, factor;
    arf_set_ui(factor, 5);
    arf_mul_2exp_si(factor, factor, -2);
    arf_set_ui(r, 2);
    bool found = false;
    for (int j = 0; j < 48; ++j) {
        if (rescaledBoundHolds(reduced, r, prec)) {
            found = true;
            break;
        }
        arf_mul(r, r, factor, ARF_PREC_EXACT, ARF_RND_DOWN);
        if (arf_cmpabs_2exp_si(r, largestRadiusExponent) > 0) break;
    }
    if (!found) return false;
    arf_set(radius, r);
    // t_0 = 2^e with e >= q log2 R + 1, checked exactly: 2^e > 2 R^q.
    const double e = std::ceil(static_cast<double>(reduced.q) * std::log2(arf_get_d(r, ARF_RND_UP))) + 2;
    arf_set_ui_2exp_si(tStart, 1, static_cast<slong>(e));
    Arb power, bound;
    arb_set_arf(power, r);
    arb_pow_ui(power, power, static_cast<ulong>(reduced.q), prec);
    arb_mul_2exp_si(power, power, 1);
    arb_set_arf(bound, tStart);
    return arb_lt(power, bound) != 0;
}

namespace {

// The chart of a box about zeta: theta = arg tau there, and the turn m that
// brings Im G near 0 (the ray's value, G = ln(t) / q real).
void chooseChart(const Fraction& f, acb_srcptr zeta, slong prec, arf_ptr theta, slong& turn) {
    Acb u, tau;
    acb_neg(u, zeta);
    acb_exp(u, u, prec);
    acb_mul_onei(u, u);
    acb_neg(u, u);
    rescaledTaylor(f, u, prec, 0, &tau, tubeDoubles);
    Arb angle;
    acb_arg(angle, tau, prec);
    const double a = arf_get_d(arb_midref(angle), ARF_RND_NEAR);
    arf_set_d(theta, std::isfinite(a) ? a : 0.0);
    const double im = arf_get_d(arb_midref(acb_imagref(zeta)), ARF_RND_NEAR);
    const double m = std::round((static_cast<double>(f.q) * im + arf_get_d(theta, ARF_RND_NEAR)) /
                                (2.0 * 3.14159265358979323846));
    turn = std::isfinite(m) ? static_cast<slong>(m) : 0;
}

// Whether the ball w, holding a root r of P = t, holds the root of G = ln(t)/q
// of a chart box: zeta(w) in the box and |Im q G| < pi there. Since e^(q G(r))
// = P(r) = t, q G(r) = ln t + 2 pi i j for an integer j, and |Im q G| < pi
// leaves j = 0.
bool chartHoldsRoot(const Fraction& f, acb_srcptr square, arf_srcptr theta, slong turn,
                    acb_srcptr w, slong prec) {
    Acb zeta, value;
    if (!chartOf(f, w, prec, zeta) || !acb_contains(square, zeta)) return false;
    if (!chartValue(f, zeta, theta, turn, prec, value, nullptr)) return false;
    Arb im, pi;
    arb_mul_si(im, acb_imagref(value), f.q, prec);
    arb_abs(im, im);
    arb_const_pi(pi, prec);
    return arb_lt(im, pi) != 0;
}

// Whether the charts (theta0, m0) and (theta1, m1) give the same G at the
// centre z of the ball, a point of both squares (the caller checks it), where
// both are analytic: q (G1 - G0) lies in 2 pi i Z, so |Im q (G1 - G0)| < pi
// shows it is 0.
bool chartsAgree(const Fraction& f, acb_srcptr z, arf_srcptr theta0, slong turn0,
                 arf_srcptr theta1, slong turn1, slong prec) {
    Acb point, g0, g1;
    acb_set(point, z);
    acb_get_mid(point, point);
    if (!chartValue(f, point, theta0, turn0, prec, g0, nullptr) ||
        !chartValue(f, point, theta1, turn1, prec, g1, nullptr)) {
        return false;
    }
    acb_sub(g1, g1, g0, prec);
    Arb im, pi;
    arb_mul_si(im, acb_imagref(g1), f.q, prec);
    arb_abs(im, im);
    arb_const_pi(pi, prec);
    return arb_lt(im, pi) != 0;
}

}  // namespace

// Whether a square that failed in discs of doubles may have failed for
// their rounding alone, so that Arb's balls may pass it: the values at the
// centre, an exact point, carry rounding only, and K is at least
// |Y| rad f(c) wide and |C| at least |Y| rad f'(c). If either takes more
// than 1/32 of what the test allows (the half-width, and 1), or the
// preconditioner was never formed, the square is tried again in Arb.
bool roundingMayMatter(const KrawczykBox& box, double halfWidth) {
    if (!acb_is_finite(box.y) || acb_is_zero(box.y) || !acb_is_finite(box.valueAtCentre) ||
        !acb_is_finite(box.derivativeAtCentre)) {
        return true;
    }
    Mag y, value, slope, limit;
    acb_get_mag(y, box.y);
    mag_max(value, arb_radref(acb_realref(box.valueAtCentre)), arb_radref(acb_imagref(box.valueAtCentre)));
    mag_max(slope, arb_radref(acb_realref(box.derivativeAtCentre)),
            arb_radref(acb_imagref(box.derivativeAtCentre)));
    mag_mul(value, value, y);
    mag_mul(slope, slope, y);
    mag_set_d(limit, halfWidth / 32.0);
    return mag_cmp(value, limit) > 0 || mag_cmp_2exp_si(slope, -5) > 0;
}

struct RayTube::Walk {
    SternBrocotPath path;
    Acb point;    // near r(t)
    Acb slope;    // near P'(r(t))
    Acb zeta;     // in the chart part: near zeta(r(t))
    Acb chartSlope;  // near G'(zeta(r(t)))
    Arf t;        // the proven part reaches down to t
    double halfWidth = 0.0;  // of a square in w, or in zeta in the chart part
    std::unique_ptr<KrawczykBox> previous;  // null before the first box
    bool previousChart = false;
    Arf previousTheta;
    slong previousTurn = 0;
};

bool RayTube::build(const Fraction& reduced, bool withNegative) {
    fraction_ = reduced;
    boxes_.clear();
    failure_.clear();
    if (reduced.q == 1) {
        linear_ = true;
        return true;
    }
    const slong prec = tubePrecision;
    const slong q = reduced.q;

    // The end-game: the first R of 2 (5/4)^j with |tau - 1| <= 1/2 over
    // |u| <= 1/R, and t_0 = 2^e >= 2 R^q > R^q (1 + eps).
    if (!endGameRadius(reduced, radius_, tStart_)) {
        failure_ = "the far end of the ray is not bounded for any R up to 2^20";
        return false;
    }

    // The ray's point at t_0: w about i R 2^(1/q), polished by Newton's method.
    Walk walk{SternBrocotPath(reduced), {}, {}, {}, {}, {}, 0.0, nullptr, false, {}, 0};
    {
        // y = t_0^(1/q)
        Arb y;
        arb_set_arf(y, tStart_);
        arb_root_ui(y, y, static_cast<ulong>(q), prec);
        acb_zero(walk.point);
        arb_set(acb_imagref(walk.point), y);
        arb_set_si(acb_realref(walk.point), 2 * static_cast<slong>(reduced.p));
        arb_div_si(acb_realref(walk.point), acb_realref(walk.point), reduced.q, prec);
        acb_get_mid(walk.point, walk.point);
        Acb step, jet[2];
        Acb& value = jet[0];
        for (int i = 0; i < 60; ++i) {
            // Newton's method on midpoints: any ball will do for a guess.
            traceTaylor(walk.path, walk.point, prec, 1, jet, tubeDoubles);
            acb_set(walk.slope, jet[1]);
            arb_sub_arf(acb_realref(value), acb_realref(value), tStart_, prec);
            acb_div(step, value, walk.slope, prec);
            acb_sub(walk.point, walk.point, step, prec);
            acb_get_mid(walk.point, walk.point);
            if (!acb_is_finite(walk.point)) break;
        }
        if (!acb_is_finite(walk.point)) {
            failure_ = "Newton's method does not find the ray far up";
            return false;
        }
    }
    arf_set(walk.t, tStart_);

    // The chart part, from t_0 down to chartFloor (or until its squares get
    // as small as those in w), then squares in w down to t = 2.
    Arf chartFloor;
    arf_set_si(chartFloor, chartFloorTrace);
    if (!followDownChart(walk, chartFloor)) return false;

    Arf two;
    arf_set_si(two, 2);
    if (!followDown(walk, two)) return false;
    cuspBox_ = boxes_.size() - 1;
    Arb atTwo;
    arb_set_si(atTwo, 2);
    krawczykSet(*walk.previous, atTwo, prec, cuspK_);
    if (!withNegative) return true;
    Arf zero;
    return followDown(walk, zero);
}

bool RayTube::followDownChart(Walk& walk, arf_srcptr floor) {
    const slong prec = tubePrecision;
    const slong q = fraction_.q;
    const double smallest = chartSmallestWidth / static_cast<double>(q);
    Acb w;
    if (!chartOf(fraction_, walk.point, prec, walk.zeta)) return true;
    acb_get_mid(walk.zeta, walk.zeta);
    {
        Arf theta;
        slong turn = 0;
        chooseChart(fraction_, walk.zeta, prec, theta, turn);
        Acb value;
        if (!chartValue(fraction_, walk.zeta, theta, turn, prec, value, walk.chartSlope)) return true;
        acb_get_mid(walk.chartSlope, walk.chartSlope);
    }
    walk.halfWidth = chartStartWidth;
    Acb centre, k, kLink;
    Arb targets, tHigh, logHigh, logLow;
    Arf low, theta;
    // Above t = 2^chartDoublesExponent the chart goes on with smaller
    // squares: the traces in w are beyond the range of the discs of doubles
    // there and would be evaluated in Arb's balls, some fifteen times
    // dearer, where the chart's rescaled trace stays in doubles.
    while (arf_cmp(walk.t, floor) > 0 &&
           (walk.halfWidth >= smallest ||
            (walk.halfWidth >= smallest * chartSmallestFarUp &&
             arf_cmpabs_2exp_si(walk.t, chartDoublesExponent) > 0))) {
        if (boxes_.size() >= maxBoxes) {
            failure_ = "the ray needs more than 400000 boxes";
            return false;
        }
        // The interval [low, t] with ln(t/low)/q = Delta s, Delta s = the
        // half-width times |G'|: the root moves about one half-width.
        Mag slopeSize;
        acb_get_mag(slopeSize, walk.chartSlope);
        const double ds = chartStepFactor * walk.halfWidth * upperBound(slopeSize);
        arb_set_arf(logHigh, walk.t);
        arb_log(logHigh, logHigh, prec);
        arb_set_d(logLow, ds * static_cast<double>(q));
        arb_sub(logLow, logHigh, logLow, prec);
        arb_exp(logLow, logLow, prec);
        arf_set_round(low, arb_midref(logLow), 53, ARF_RND_DOWN);
        if (arf_cmp(low, floor) < 0) arf_set(low, floor);
        if (!(arf_cmp(low, walk.t) < 0)) break;
        // c = zeta + (mid s - s(t)) / G', mid s - s(t) = ln(low/t) / (2q)
        Arb delta;
        arb_set_arf(delta, low);
        arb_log(delta, delta, prec);
        arb_sub(delta, delta, logHigh, prec);
        arb_div_si(delta, delta, 2 * q, prec);
        acb_set_arb(centre, delta);
        acb_div(centre, centre, walk.chartSlope, prec);
        acb_add(centre, centre, walk.zeta, prec);
        acb_get_mid(centre, centre);

        ++attempts_;
        slong turn = 0;
        chooseChart(fraction_, centre, prec, theta, turn);
        auto box = std::make_unique<KrawczykBox>();
        bool ok = prepareChartBox(centre, theta, turn, walk.halfWidth, *box);
        chartTargets(low, walk.t, q, prec, targets);
        ok = ok && krawczykHolds(*box, targets, prec, k);
        if (ok) {
            arb_set_arf(tHigh, walk.t);
            arb_log(tHigh, tHigh, prec);
            arb_div_si(tHigh, tHigh, q, prec);
            if (walk.previous == nullptr) {
                // The first box: its root at t_0 is the one in D_0.
                krawczykSet(*box, tHigh, prec, kLink);
                pointOf(fraction_, kLink, prec, w);
                ok = inRaySector(fraction_, radius_, w, prec);
            } else {
                // Both charts: the root of the one box at t lies in the
                // other, and the two G agree at the centre of its ball,
                // a point of both squares.
                krawczykSet(*walk.previous, tHigh, prec, kLink);
                ok = acb_contains(box->square, kLink) && acb_contains(walk.previous->square, kLink) &&
                     chartsAgree(fraction_, kLink, walk.previousTheta, walk.previousTurn, theta,
                                 turn, prec);
                if (!ok) {
                    krawczykSet(*box, tHigh, prec, kLink);
                    ok = acb_contains(walk.previous->square, kLink) && acb_contains(box->square, kLink) &&
                         chartsAgree(fraction_, kLink, walk.previousTheta, walk.previousTurn,
                                     theta, turn, prec);
                }
            }
        }
        if (!ok) {
            walk.halfWidth *= shrinkFactor;
            continue;
        }
        auto stored = std::make_unique<Box>();
        acb_set(stored->square, box->square);
        arf_set(stored->low, low);
        arf_set(stored->high, walk.t);
        stored->chart = true;

        arf_set(stored->theta, theta);
        stored->turn = turn;
        boxes_.push_back(std::move(stored));
        Arb sLow;
        arb_set_arf(sLow, low);
        arb_log(sLow, sLow, prec);
        arb_div_si(sLow, sLow, q, prec);
        krawczykSet(*box, sLow, prec, kLink);
        acb_get_mid(walk.zeta, kLink);
        acb_set(walk.chartSlope, box->derivativeAtCentre);
        acb_get_mid(walk.chartSlope, walk.chartSlope);
        arf_set(walk.t, low);
        walk.previous = std::move(box);
        walk.previousChart = true;
        arf_set(walk.previousTheta, theta);
        walk.previousTurn = turn;
        walk.halfWidth = std::min(walk.halfWidth * growthFactor, chartLargestWidth);
    }
    if (walk.previous == nullptr) {
        offsetFromMean(fraction_, walk.point, prec, w);
        walk.halfWidth = 0.2 * magnitude(w) / static_cast<double>(q);
        return true;
    }
    // On in w from the chart's last root.
    pointOf(fraction_, walk.zeta, prec, walk.point);
    acb_get_mid(walk.point, walk.point);
    Acb jet[2];
    traceTaylor(walk.path, walk.point, prec, 1, jet, tubeDoubles);
    acb_get_mid(walk.slope, jet[1]);
    offsetFromMean(fraction_, walk.point, prec, w);
    walk.halfWidth = 0.2 * magnitude(w) / static_cast<double>(q);
    return true;
}

bool RayTube::prepareChartBox(acb_srcptr centre, arf_srcptr theta, slong turn, double halfWidth,
                              KrawczykBox& box) const {
    const slong prec = tubePrecision;
    // zeta = Log(-i w) is one to one on |Im zeta| < pi.
    const double im = arf_get_d(arb_midref(acb_imagref(centre)), ARF_RND_NEAR);
    if (!(std::fabs(im) + halfWidth < 3.0)) return false;
    acb_set(box.centre, centre);
    acb_get_mid(box.centre, box.centre);
    Mag h;
    mag_set_d(h, halfWidth);
    setKrawczykSquare(box, h, prec);
    if (!chartValue(fraction_, box.centre, theta, turn, prec, box.valueAtCentre,
                    box.derivativeAtCentre)) {
        return false;
    }
    if (!setKrawczykPreconditioner(box, prec)) return false;
    Acb derivative;
    if (!chartDerivativeOver(fraction_, box.square, theta, prec, derivative)) return false;
    return krawczykContracts(box, derivative, prec);
}

bool RayTube::followDown(Walk& walk, arf_srcptr floor) {
    const slong prec = tubePrecision;
    int halvings = 0;
    Acb centre, w, k, kLink, zetaLink;
    Arb targets, tHigh;
    Arf low, mid;
    while (arf_cmp(walk.t, floor) > 0) {
        if (boxes_.size() >= maxBoxes) {
            failure_ = "the ray needs more than 400000 boxes";
            return false;
        }
        // The interval [low, t]: the root moves about half a box.
        Mag dt, scale;
        acb_get_mag(dt, walk.slope);
        mag_set_d(scale, stepFactor * walk.halfWidth);
        mag_mul(dt, dt, scale);
        arf_set_mag(low, dt);
        arf_sub(low, walk.t, low, 53, ARF_RND_DOWN);
        if (arf_cmp(low, floor) < 0) arf_set(low, floor);
        arf_add(mid, low, walk.t, ARF_PREC_EXACT, ARF_RND_DOWN);
        arf_mul_2exp_si(mid, mid, -1);
        // c = point + (mid - t) / slope
        Arb delta;
        arb_set_arf(delta, mid);
        arb_sub_arf(delta, delta, walk.t, prec);
        acb_set_arb(centre, delta);
        acb_div(centre, centre, walk.slope, prec);
        acb_add(centre, centre, walk.point, prec);
        acb_get_mid(centre, centre);

        ++attempts_;
        auto box = std::make_unique<KrawczykBox>();
        Mag h;
        mag_set_d(h, walk.halfWidth);
        arb_set_interval_arf(targets, low, walk.t, prec);
        arb_set_arf(tHigh, walk.t);
        bool ok = prepareKrawczykTaylor(walk.path, centre, h, prec, *box,
                                        tubeDoubles ? Evaluation::doubles : Evaluation::arb) &&
                  krawczykHolds(*box, targets, prec, k);
        if (!ok && tubeDoubles) {
            if (roundingMayMatter(*box, walk.halfWidth)) {
                ok = prepareKrawczykTaylor(walk.path, centre, h, prec, *box, Evaluation::doublesOverSquare) &&
                     krawczykHolds(*box, targets, prec, k);
            }
        }

        if (ok) {
            if (walk.previous == nullptr) {
                // The first box: its root at t_0 is the one in D_0.
                krawczykSet(*box, tHigh, prec, kLink);
                ok = inRaySector(fraction_, radius_, kLink, prec);
            } else if (walk.previousChart) {
                // From a chart box: its root at t lies in this square, where
                // the root of P = t is unique; or this square's root lies in
                // the chart box and is the root of its G.
                Arb sHigh;
                arb_log(sHigh, tHigh, prec);
                arb_div_si(sHigh, sHigh, fraction_.q, prec);
                krawczykSet(*walk.previous, sHigh, prec, zetaLink);
                pointOf(fraction_, zetaLink, prec, kLink);
                ok = acb_contains(box->square, kLink) != 0;
                if (!ok) {
                    krawczykSet(*box, tHigh, prec, kLink);
                    ok = chartHoldsRoot(fraction_, walk.previous->square, walk.previousTheta,
                                        walk.previousTurn, kLink, prec);
                }
            } else {
                krawczykSet(*walk.previous, tHigh, prec, kLink);
                ok = acb_contains(box->square, kLink) != 0;
                if (!ok) {
                    krawczykSet(*box, tHigh, prec, kLink);
                    ok = acb_contains(walk.previous->square, kLink) != 0;
                }
            }
        }
        if (!ok) {
            if (++halvings > maxHalvings) {
                failure_ = "the ray cannot be followed in proven boxes below t = " +
                           upperBoundText(walk.t, 3, false);
                return false;
            }
            walk.halfWidth *= shrinkFactor;
            continue;
        }
        halvings = 0;
        auto stored = std::make_unique<Box>();
        acb_set(stored->square, box->square);
        arf_set(stored->low, low);
        arf_set(stored->high, walk.t);
        boxes_.push_back(std::move(stored));

        // The next root: K(low) of this box, near r(low).
        Arb tLow;
        arb_set_arf(tLow, low);
        krawczykSet(*box, tLow, prec, kLink);
        acb_get_mid(walk.point, kLink);
        acb_set(walk.slope, box->derivativeAtCentre);
        acb_get_mid(walk.slope, walk.slope);
        arf_set(walk.t, low);
        walk.previous = std::move(box);
        walk.previousChart = false;
        walk.halfWidth *= growthFactor;
        offsetFromMean(fraction_, walk.point, prec, w);
        const double cap = 0.5 * magnitude(w) / static_cast<double>(fraction_.q);
        if (walk.halfWidth > cap) walk.halfWidth = cap;
    }
    return true;
}

RayTube::Verdict RayTube::classify(arf_srcptr t, acb_srcptr root) const {
    if (linear_) return Verdict::onTheBranch;
    if (boxes_.empty()) return Verdict::unknown;
    if (arf_cmp(t, tStart_) >= 0) {
        // Beyond the tube: t > t*, and the root in D_0 is the ray's.
        return inRaySector(fraction_, radius_, root, tubePrecision) ? Verdict::onTheBranch
                                                                    : Verdict::unknown;
    }
    // Boxes in falling t: the first whose low end is at or below t.
    std::size_t lo = 0, hi = boxes_.size();
    while (lo < hi) {
        const std::size_t m = lo + (hi - lo) / 2;
        if (arf_cmp(boxes_[m]->low, t) > 0) {
            lo = m + 1;
        } else {
            hi = m;
        }
    }
    if (lo == boxes_.size() || arf_cmp(boxes_[lo]->high, t) < 0) return Verdict::unknown;
    const Box& box = *boxes_[lo];
    if (box.chart) {
        return chartHoldsRoot(fraction_, box.square, box.theta, box.turn, root, tubePrecision)
                   ? Verdict::onTheBranch
                   : Verdict::unknown;
    }
    if (acb_contains(box.square, root)) return Verdict::onTheBranch;
    // At t = 2 the tube's own root is known to lie in K(2).
    if (arf_cmp_si(t, 2) == 0 && !acb_overlaps(cuspK_, root)) return Verdict::anotherRoot;
    return Verdict::unknown;
}

void RayTube::cuspEnclosure(acb_ptr result) const { acb_set(result, cuspK_); }

acb_srcptr RayTube::cuspSquare() const { return boxes_[cuspBox_]->square; }

}  // namespace corvane::certify
