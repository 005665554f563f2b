#include "certify/ray_tube.hpp"

#include <cmath>

#include "certify/ball_trace.hpp"
#include "certify/decimal_text.hpp"
#include "certify/krawczyk_box.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

namespace {

constexpr slong tubePrecision = 64;
constexpr int largestRadiusExponent = 20;  // R up to 2^20
constexpr std::size_t maxBoxes = 400000;
constexpr int maxHalvings = 80;
// The root moves about stepFactor squares' half-widths over an interval;
// a square that passes lets the next grow, one that fails shrinks.
constexpr double stepFactor = 1.0;
constexpr double growthFactor = 1.15;
constexpr double shrinkFactor = 0.7;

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
    Acb u, tau;
    Mag eps;
    for (slong j = 0; j < n; ++j) {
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

struct RayTube::Walk {
    SternBrocotPath path;
    Acb point;    // near r(t)
    Acb slope;    // near P'(r(t))
    Arf t;        // the proven part reaches down to t
    double halfWidth = 0.0;
    std::unique_ptr<KrawczykBox> previous;  // null before the first box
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
    Walk walk{SternBrocotPath(reduced), {}, {}, {}, 0.0, nullptr};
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
        Acb value, step;
        for (int i = 0; i < 60; ++i) {
            traceBall(walk.path, walk.point, prec, value, walk.slope);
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
    {
        Acb w;
        offsetFromMean(reduced, walk.point, prec, w);
        walk.halfWidth = 0.2 * magnitude(w) / static_cast<double>(q);
    }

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

bool RayTube::followDown(Walk& walk, arf_srcptr floor) {
    const slong prec = tubePrecision;
    int halvings = 0;
    Acb centre, w, k, kLink;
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
        const bool prepared = prepareKrawczykTaylor(walk.path, centre, h, prec, *box);
        bool ok = prepared && krawczykHolds(*box, targets, prec, k);

        if (ok) {
            if (walk.previous == nullptr) {
                // The first box: its root at t_0 is the one in D_0.
                krawczykSet(*box, tHigh, prec, kLink);
                ok = inRaySector(fraction_, radius_, kLink, prec);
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
    if (acb_contains(boxes_[lo]->square, root)) return Verdict::onTheBranch;
    // At t = 2 the tube's own root is known to lie in K(2).
    if (arf_cmp_si(t, 2) == 0 && !acb_overlaps(cuspK_, root)) return Verdict::anotherRoot;
    return Verdict::unknown;
}

void RayTube::cuspEnclosure(acb_ptr result) const { acb_set(result, cuspK_); }

acb_srcptr RayTube::cuspSquare() const { return boxes_[cuspBox_]->square; }

}  // namespace corvane::certify
