// The ball-arithmetic half of the proof (dimension_bounds.hpp): the upper
// and lower sums of every leaf in Arb. Built only with Arb;
// dimension_bounds_unavailable.cpp stands in for it otherwise.

#include "dimension/dimension_bounds.hpp"

#include <acb.h>
#include <arb.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "dimension/ball_series.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::dimension {

namespace {

// Decides in ball arithmetic, leaf by leaf of a gasket tree, whether the operator L_s applied to a
// test function stays at or below that function, and whether it stays at or above it. A leaf's
// word gives its disc, the leaf's terms give bounds or series over that disc, and the sums end in
// a Tally that mergeTallies folds into one verdict. LeafCheck carries the state between these
// steps: centre_ must be set before chainRows, and chainRows must run before the methods that read
// a chain's rows. The polynomial check and the tail expansions work on discs of the radii that
// leafReaches computes.
constexpr slong precision = 64;
// The discs of long words are computed at up to this precision: a ball
// product's radius grows with the product of the factors' norms, about
// 2^1.5 a letter, while the product itself grows only linearly along a
// parabolic chain.
constexpr slong mostPrecision = 4096;

// Owners of Arb's values, cleared on every path out.
struct Ball {
    arb_t v;
    Ball() { arb_init(v); }
    ~Ball() { arb_clear(v); }
    // A bitwise copy would share the number's storage and clear it twice. For the same reason a
    // std::vector<Ball> can be made at its full size but cannot grow.
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;
    operator arb_ptr() { return v; }
    operator arb_srcptr() const { return v; }
};

struct CBall {
    acb_t v;
    CBall() { acb_init(v); }
    ~CBall() { acb_clear(v); }
    CBall(const CBall&) = delete;
    CBall& operator=(const CBall&) = delete;
    // The conversions let a CBall stand where Arb expects a pointer. The macros acb_realref and
    // acb_imagref dereference their argument instead of converting it, so they need the member v
    // spelled out.
    operator acb_ptr() { return v; }
    operator acb_srcptr() const { return v; }
};

// The entries of [[a, b], [c, d]], acting as (a x + b) / (c x + d).
struct CMatrix {
    CBall a, b, c, d;
};

// x -> m(x), or m(conj x) when anti.
struct CMap {
    CMatrix m;
    bool anti = false;
};

// Entry by entry, since CBall's deleted copies rule out plain assignment. acb_set copies a ball
// without rounding, so nothing widens here.
void copyMap(CMap& out, const CMap& f) {
    acb_set(out.m.a, f.m.a);
    acb_set(out.m.b, f.m.b);
    acb_set(out.m.c, f.m.c);
    acb_set(out.m.d, f.m.d);
    out.anti = f.anti;
}

// out = f o g (out may not be f or g).
void compose(CMap& out, const CMap& f, const CMap& g, slong precision = corvane::dimension::precision) {
    CBall ga, gb, gc, gd, t;
    acb_set(ga, g.m.a), acb_set(gb, g.m.b), acb_set(gc, g.m.c), acb_set(gd, g.m.d);
    // When f conjugates its argument, f(g(x)) applies f.m to conj(g(x)), and that conjugate is g's
    // matrix with conjugated entries acting on the conjugated argument. So g's entries are
    // conjugated before the ordinary matrix product.
    if (f.anti) acb_conj(ga, ga), acb_conj(gb, gb), acb_conj(gc, gc), acb_conj(gd, gd);
    acb_mul(out.m.a, f.m.a, ga, precision);
    acb_mul(t, f.m.b, gc, precision);
    acb_add(out.m.a, out.m.a, t, precision);
    acb_mul(out.m.b, f.m.a, gb, precision);
    acb_mul(t, f.m.b, gd, precision);
    acb_add(out.m.b, out.m.b, t, precision);
    acb_mul(out.m.c, f.m.c, ga, precision);
    acb_mul(t, f.m.d, gc, precision);
    acb_add(out.m.c, out.m.c, t, precision);
    acb_mul(out.m.d, f.m.c, gb, precision);
    acb_mul(t, f.m.d, gd, precision);
    acb_add(out.m.d, out.m.d, t, precision);
    // Two conjugations cancel: a product of two reflections acts on x itself, a product of three
    // on conj x.
    out.anti = f.anti != g.anti;
}

// The four discs from sqrt 3, and their reflections as matrices of
// determinant 1: sigma_k(x) = R_k(conj x), R_k = [[c, r^2 - |c|^2], [1, -conj c]] / (i r).
struct Geometry {
    // The centres are 2i/√3, -1 - i/√3, 1 - i/√3 and 0, the last left at the zero acb_init gives.
    // The first three discs have radius 1 and lie at distance 2 from one another; the fourth has
    // radius 2/√3 - 1, about 0.1547, so it touches the other three from the middle. chainRows
    // relies on this tangency.
    CBall centre[4];
    Ball radius[4];
    CMap reflection[4];
    explicit Geometry(slong precision) {
        Ball root3, big, third;
        arb_sqrt_ui(root3, 3, precision);
        arb_ui_div(big, 2, root3, precision);
        arb_ui_div(third, 1, root3, precision);
        arb_set(acb_imagref(centre[0].v), big);
        arb_set_si(acb_realref(centre[1].v), -1);
        arb_neg(acb_imagref(centre[1].v), third);
        arb_set_si(acb_realref(centre[2].v), 1);
        arb_neg(acb_imagref(centre[2].v), third);
        for (int k = 0; k < 3; ++k) arb_one(radius[k]);
        arb_sub_ui(radius[3], big, 1, precision);
        for (int k = 0; k < 4; ++k) {
            CBall scale, t;
            Ball norm, r2;
            acb_zero(scale);
            arb_inv(acb_imagref(scale.v), radius[k], precision);
            acb_neg(scale, scale);  // 1 / (i r) = -i / r
            acb_abs(norm, centre[k], precision);
            arb_sqr(norm, norm, precision);
            arb_sqr(r2, radius[k], precision);
            // The determinant is (-|c|^2 - r^2 + |c|^2) / (i r)^2 = 1. That scale matters: with
            // determinant 1 the derivative's modulus is 1 / |c x + d|^2, so the bottom row alone
            // gives the weights that explicitTerm and tail raise to the power s.
            acb_mul(reflection[k].m.a, centre[k], scale, precision);
            arb_sub(r2, r2, norm, precision);
            acb_set_arb(t, r2);
            acb_mul(reflection[k].m.b, t, scale, precision);
            acb_set(reflection[k].m.c, scale);
            acb_conj(t, centre[k]);
            acb_neg(t, t);
            acb_mul(reflection[k].m.d, t, scale, precision);
            reflection[k].anti = true;
        }
    }
};

// The disc of a word in balls: D_last under the composition of the
// reflections before it, as one matrix (reflecting the disc step by step
// would let the balls grow by a factor at every step), through the point
// symmetric to the pole: a Moebius map takes symmetric points to symmetric
// points, and the pole's goes to the image disc's centre.
bool wordDiscAt(const Geometry& g, const std::vector<Letter>& word, CBall& centre, Ball& radius,
                slong precision) {
    // The word must not be empty. Its last letter names the starting disc and the letters before
    // it name the reflections, the first letter outermost: for the word 0 1 2 the disc of 2 is
    // taken through sigma_0 sigma_1.
    const Letter last = word.back();
    if (word.size() == 1) {
        acb_set(centre, g.centre[last]);
        arb_set(radius, g.radius[last]);
        return true;
    }
    CMap map, t;
    copyMap(map, g.reflection[word[0]]);
    for (std::size_t i = 1; i + 1 < word.size(); ++i) {
        compose(t, map, g.reflection[word[i]], precision);
        copyMap(map, t);
    }
    CBall p, pole, q, y, numerator, denominator, image;
    Ball distance, rho2;
    acb_set(p, g.centre[last]);
    // The matrix acts on conj x, so the disc is conjugated as well. Its radius stays the same, and
    // the pole below is then in the same coordinates as p.
    if (map.anti) acb_conj(p, p);
    // pole = -d / c, outside the disc.
    acb_div(pole, map.m.d, map.m.c, precision);
    acb_neg(pole, pole);
    acb_sub(q, pole, p, precision);
    acb_abs(distance, q, precision);
    // rho2 holds the gap between pole and disc for the moment. It must be positive over its whole
    // ball; a ball that reaches zero returns false, and wordDisc tries again with more bits.
    arb_sub(rho2, distance, g.radius[last], precision);
    if (!arb_is_positive(rho2)) return false;
    // y = p + rho (pole - p) / |pole - p|, on the circle.
    acb_div_arb(y, q, distance, precision);
    acb_mul_arb(y, y, g.radius[last], precision);
    acb_add(y, y, p, precision);
    // q* = p + rho^2 / conj(pole - p).
    arb_sqr(rho2, g.radius[last], precision);
    acb_conj(q, q);
    acb_inv(q, q, precision);
    acb_mul_arb(q, q, rho2, precision);
    acb_add(q, q, p, precision);
    auto apply = [&](CBall& out, const CBall& z) {
        acb_mul(numerator, map.m.a, z, precision);
        acb_add(numerator, numerator, map.m.b, precision);
        acb_mul(denominator, map.m.c, z, precision);
        acb_add(denominator, denominator, map.m.d, precision);
        acb_div(out, numerator, denominator, precision);
    };
    // For the word 0 1 the pole lies at distance 2 from the unit disc's centre, so q* is half a
    // unit from p towards the pole and y is the point where the two circles touch. Reflected in
    // circle 0, they land at distances 2/3 and 1 from its centre: the image has its centre at 2/3
    // and radius 1/3. One image point is enough for the radius, because the circle's image is a
    // circle about the centre just found.
    apply(centre, q);
    apply(image, y);
    acb_sub(image, image, centre, precision);
    acb_abs(radius, image, precision);
    return acb_is_finite(centre) && arb_is_finite(radius);
}

// Whether the centre's and the radius's balls are below 2^-40 of the radius.
bool accurate(const CBall& centre, const Ball& radius) {
    // The centre's error is measured against the disc's radius, not against the centre's own size:
    // a disc of radius 2^-30 needs its centre to within 2^-70. Taking the error's upper bound and
    // the radius's lower bound makes the comparison err towards refusing.
    if (!arb_is_positive(radius) || arb_rel_accuracy_bits(radius) <= 40) return false;
    arf_t error, size;
    arf_init(error);
    arf_init(size);
    acb_get_rad_ubound_arf(error, centre, precision);
    arb_get_lbound_arf(size, radius, precision);
    arf_mul_2exp_si(size, size, -40);
    const bool fine = arf_cmp(error, size) <= 0;
    arf_clear(error);
    arf_clear(size);
    return fine;
}

// The disc to a relative accuracy of 2^-40 at the least, the precision
// doubled until it is reached, then rounded to the working precision.
bool wordDisc(std::vector<Geometry*>& geometries, const std::vector<Letter>& word, CBall& centre,
              Ball& radius) {
    // Level n stands for the precision 64 * 2^n, from 64 to 4096 in seven levels. A Geometry is
    // built the first time its level is reached and kept for later words. Levels are visited in
    // order from 0, so the list never has a gap.
    std::size_t level = 0;
    for (slong p = precision; p <= mostPrecision; p *= 2, ++level) {
        if (geometries.size() <= level) geometries.push_back(new Geometry(p));
        if (wordDiscAt(*geometries[level], word, centre, radius, p) && accurate(centre, radius)) {
            // Rounding adds its own error to the ball's radius, so the exact value stays enclosed.
            arb_set_round(radius, radius, precision);
            acb_set_round(centre, centre, precision);
            return true;
        }
    }
    return false;
}

// out = base^(-2s) for a positive base; false when the ball is not positive.
bool negativePower(Ball& out, const Ball& base, const Ball& twoS) {
    // arb_is_positive holds only when the whole ball lies above zero. A base that merely might be
    // zero is refused here, and the callers turn that into a failed leaf.
    if (!arb_is_positive(base)) return false;
    Ball e;
    arb_neg(e, twoS);
    arb_pow(out, base, e, precision);
    return true;
}

ulong binomial(int n, int k) {
    ulong b = 1;
    // After step i, b is binom(n, i + 1), so the division leaves no remainder as long as the
    // multiplication comes first: binom(4, 2) goes 1, 4, 4 * 3 / 2 = 6.
    for (int i = 0; i < k; ++i) b = b * static_cast<ulong>(n - i) / static_cast<ulong>(i + 1);
    return b;
}

// A chain's tail sum_{m >= m0} |P_m|^2 f_t(M_m xi) on a leaf's disc as the
// series of dimension_bounds.hpp: with H_{alpha j} = V nu^alpha delta^j,
//   tail = sum_{alpha alpha'} K_{alpha alpha'} sum_{j, j' <= k}
//          C_{alpha j, alpha' j'} H_{alpha j} conj(H_{alpha' j'}) + omitted,
// |omitted| <= sum |K_{alpha alpha'}| omitted_{alpha alpha'}, K from f_t's
// coefficients and omega = w* - p_t.
struct TailData {
    // The storage is reused from one tail to the next: a successful tailSeries rewrites the
    // series, omega, the flag, and the C and omitted entries with alpha + alpha' <= order. The
    // other entries are not written and stay at zero.
    int order;
    std::vector<BallSeries> h;   // H_{alpha j} at alpha * side + j
    std::vector<CBall> c;        // C at ((alpha * side + j) * side + alpha') * side + j'
    std::vector<MagValue> omitted;    // at alpha * side + alpha'
    // The point w* that the chain's images tend to as m grows, measured from the target leaf's
    // centre.
    CBall omega;
    // Set when the series run in the conjugated offset from the leaf's centre, as happens for a
    // chain with an odd number of reflections.
    bool anti = false;
    explicit TailData(int k) : order(k), c(static_cast<std::size_t>((k + 1) * (k + 1) * (k + 1) * (k + 1))),
                               omitted(static_cast<std::size_t>((k + 1) * (k + 1))) {
        for (int n = 0; n < (k + 1) * (k + 1); ++n) h.emplace_back(k);
    }
};

// K_{alpha alpha'} = sum_{a >= alpha, b >= alpha'} F_ab binom(a, alpha)
// binom(b, alpha') omega^(a - alpha) conj(omega)^(b - alpha'), in balls.
template <class Coefficient>
void tailWeights(std::vector<CBall>& K, const TailData& t, Coefficient F) {
    const int side = t.order + 1;
    std::vector<CBall> power(side), conjugatePower(side);
    acb_one(power[0]);
    acb_one(conjugatePower[0]);
    CBall conjugate, term, value;
    acb_conj(conjugate, t.omega);
    for (int n = 1; n < side; ++n) {
        acb_mul(power[n], power[n - 1], t.omega, precision);
        acb_mul(conjugatePower[n], conjugatePower[n - 1], conjugate, precision);
    }
    // The polynomial f_t is given about the target's centre, while the tail's images are expanded
    // about w*. Writing z - p_t as (z - w*) + omega and expanding the powers moves the centre. At
    // order 1 this gives K_00 = F_00 + F_10 omega + F_01 conj(omega), K_10 = F_10 and K_01 = F_01.
    // Entries with alpha + alpha' above the order are left as the caller made them.
    for (int alpha = 0; alpha < side; ++alpha) {
        for (int beta = 0; alpha + beta < side; ++beta) {
            acb_ptr out = K[alpha * side + beta];
            acb_zero(out);
            for (int a = alpha; a < side; ++a) {
                for (int b = beta; a + b < side; ++b) {
                    const Point f = F(a, b);
                    acb_set_d_d(value, f.real(), f.imag());
                    acb_mul(term, power[a - alpha], conjugatePower[b - beta], precision);
                    acb_mul_ui(term, term, binomial(a, alpha) * binomial(b, beta), precision);
                    acb_addmul(out, term, value, precision);
                }
            }
        }
    }
}

// The starting values are neutral: both inequalities hold until a leaf breaks one, and 0 and
// infinity give way to the first ratio seen. `failed` means a leaf could not be evaluated, which
// differs from an inequality that was evaluated and not proven.
struct Tally {
    bool upper = true, lower = true, failed = false;
    double upperRatio = 0.0, lowerRatio = INFINITY;
};

// The threads' tallies as one verdict: an inequality holds only where it
// held on every leaf, and nothing holds where a leaf could not be decided.
void mergeTallies(const std::vector<Tally>& tallies, BoundsCheck& check) {
    bool failed = false;
    check.upperHolds = check.lowerHolds = true;
    check.lowerRatio = INFINITY;
    for (const Tally& t : tallies) {
        failed = failed || t.failed;
        check.upperHolds = check.upperHolds && t.upper;
        check.lowerHolds = check.lowerHolds && t.lower;
        check.upperRatio = std::max(check.upperRatio, t.upperRatio);
        check.lowerRatio = std::min(check.lowerRatio, t.lowerRatio);
    }
    check.failed = failed;
    // A failed leaf voids both verdicts, also those that held on the other leaves. The ratios are
    // kept and then cover just the leaves that were reached.
    if (failed) check.upperHolds = check.lowerHolds = false;
}

// One thread's working state. The methods pass results through members: direct, explicitTerm and
// tail leave a term's bounds in sup_ and inf_, and chainRows leaves a chain's data in b0_, va_ to
// vd_, xi_, u0_, v0_ and anti_. An instance must therefore not be shared between threads.
class LeafCheck {
public:
    LeafCheck(const GasketTree& tree, double s, const std::vector<double>& f,
              const std::vector<double>& low, const std::vector<double>& high)
        : tree_(tree), f_(f), low_(low), high_(high) {
        // The double is taken over exactly and doubling it is exact too, so whatever is proven
        // holds for the binary value of s, not for the decimal it was typed as.
        arb_set_d(s_, s);
        arb_mul_2exp_si(twoS_, s_, 1);
        arb_one(one_);
    }

    // An upper bound of the distance from leaf i's double centre to its disc's edge.
    double reach(int i) {
        // A disc of this radius about the leaf's double centre contains the leaf's exact disc: it
        // adds the distance between the two centres to the radius. Infinity marks a word whose
        // disc was not resolved, and runPolynomial and expandTails reject such a leaf.
        const std::vector<Letter> w = gasketWord(tree_, tree_.leaves[i].node);
        if (!wordDisc(geometries_, w, centre_, radius_)) return INFINITY;
        const Point p = tree_.leaves[i].disk.centre;
        CBall base;
        Ball x;
        acb_set_d_d(base, p.real(), p.imag());
        acb_sub(t_, centre_, base, precision);
        acb_abs(x, t_, precision);
        arb_add(x, x, radius_, precision);
        Arf bound;
        arb_get_ubound_arf(bound.v, x, precision);
        return arf_get_d(bound.v, ARF_RND_UP);
    }
    ~LeafCheck() {
        // The geometries are held as raw pointers that wordDisc allocates, which is also why
        // copying is deleted below.
        for (Geometry* g : geometries_) delete g;
    }
    LeafCheck(const LeafCheck&) = delete;
    LeafCheck& operator=(const LeafCheck&) = delete;

    // Bounds the sum over the leaf's terms from both sides: `upper_` adds each weight's supremum
    // times the largest f its target can have, `lower_` the infimum times the smallest. The leaf's
    // own f must then lie at or above the first sum for the upper inequality, and at or below the
    // second for the lower one.
    void run(int i, Tally& tally) {
        const std::vector<Letter> w = gasketWord(tree_, tree_.leaves[i].node);
        if (!wordDisc(geometries_, w, centre_, radius_)) {
            tally.failed = true;
            return;
        }
        arb_zero(upper_);
        arb_zero(lower_);
        const Letter j = w[0];
        // -1 matches no real chain, so the first chain term always calls chainRows. Its result
        // depends on j, the disc, k, e and r but not on m, so a run of terms of one chain shares a
        // single call.
        Letter chainK = -1, chainE = -1;
        int chainR = -1;
        bool ok = true;
        for (const GasketTerm& term : tree_.terms[i]) {
            // The target is a node of the tree and may span several leaves, so the extremes over
            // its whole subtree are used.
            const double fHigh = high_[term.target], fLow = low_[term.target];
            if (!term.chain) {
                ok = ok && direct(term.k);
            } else {
                if (term.k != chainK || term.e != chainE || term.r != chainR) {
                    ok = ok && chainRows(j, term.k, term.e, term.r);
                    chainK = term.k, chainE = term.e, chainR = term.r;
                }
                ok = ok && (term.tail ? tail(term.m) : explicitTerm(term.m));
            }
            if (!ok) break;
            arb_set_d(value_, fHigh);
            arb_addmul(upper_, sup_, value_, precision);
            arb_set_d(value_, fLow);
            arb_addmul(lower_, inf_, value_, precision);
        }
        if (!ok) {
            tally.failed = true;
            return;
        }
        arb_set_d(value_, f_[i]);
        // arb_le and arb_ge are true only when they hold for every pair of values in the two
        // balls. An overlap thus counts as "not proven" and clears the flag without marking the
        // leaf as failed.
        if (!arb_le(upper_, value_)) tally.upper = false;
        if (!arb_ge(lower_, value_)) tally.lower = false;
        Arf bound;
        arb_get_ubound_arf(bound.v, upper_, precision);
        // The quotient is formed in plain doubles and is for reporting; the verdict rests on the
        // ball comparisons above.
        tally.upperRatio = std::max(tally.upperRatio, arf_get_d(bound.v, ARF_RND_UP) / f_[i]);
        arb_get_lbound_arf(bound.v, lower_, precision);
        tally.lowerRatio = std::min(tally.lowerRatio, arf_get_d(bound.v, ARF_RND_DOWN) / f_[i]);
    }

    // The polynomial test function's check on leaf i (dimension_bounds.hpp):
    // G = L_s f - f over the disc to order k with a proven remainder.
    void runPolynomial(int i, const PolynomialFunction& f, const std::vector<double>& reach,
                       Tally& tally) {
        // Works on the disc of radius reach[i] about the leaf's double centre, which contains the
        // exact one, so the word's disc is not computed again. Here w supplies just its first
        // letter, for the chains.
        const int k = f.order, side = k + 1;
        const std::vector<Letter> w = gasketWord(tree_, tree_.leaves[i].node);
        const Point p = tree_.leaves[i].disk.centre;
        if (!std::isfinite(reach[i])) {
            tally.failed = true;
            return;
        }
        CBall base, xp, target, q, z0, h, coefficient;
        Ball x, y, fHigh, fLow, crudeHigh, crudeLow;
        MagValue rho;
        mag_set_d(rho.v, reach[i]);  // rounded up
        acb_set_d_d(base, p.real(), p.imag());
        // chainRows takes its expansion point from centre_, so this has to come before the loop
        // over the terms.
        acb_set(centre_, base);
        arb_set_d(radius_, reach[i]);
        // f's range over the disc of radius r about a leaf's centre.
        auto range = [&](std::size_t leaf, double r, Ball& high, Ball& low) {
            Ball spread, power, term;
            // On the disc |f - F_00| is at most the sum of |F_ab| r^(a+b): with F_00 = 2, F_10 =
            // F_01 = 0.5 and r = 0.1 the range is 2 ± 0.1. The lambda uses the enclosing h and x
            // as scratch, so neither may hold a needed value across a call.
            arb_zero(spread);
            for (int a = 0; a < side; ++a) {
                for (int b = 0; a + b < side; ++b) {
                    if (a == 0 && b == 0) continue;
                    const Point c = f.coefficient(leaf, a, b);
                    acb_set_d_d(h, c.real(), c.imag());
                    acb_abs(term, h, precision);
                    arb_set_d(power, r);
                    arb_pow_ui(power, power, static_cast<ulong>(a + b), precision);
                    arb_addmul(spread, term, power, precision);
                }
            }
            arb_set_d(x, f.coefficient(leaf, 0, 0).real());
            arb_add(high, x, spread, precision);
            arb_sub(low, x, spread, precision);
        };
        // f > 0 on the disc.
        range(i, reach[i], fHigh, fLow);
        // The leaf fails unless f is proven positive on its disc. This lower bound is also the
        // divisor of the upper ratio at the end.
        if (!arb_is_positive(fLow)) {
            tally.failed = true;
            return;
        }
        std::vector<BallSeries> A, W;
        // A[a] will be P Z^a, with P the weight's factor and Z the image's offset from the
        // target's centre. W[b] collects the A[a] that are paired with conj(A[b]).
        for (int a = 0; a < side; ++a) A.emplace_back(k), W.emplace_back(k);
        BallSeries z(k);
        TailData tailData(k);
        RealSeries g(k);
        g.zero();
        arb_zero(crudeHigh);
        arb_zero(crudeLow);
        const Letter j = w[0];
        Letter chainK = -1, chainE = -1;
        int chainR = -1;
        bool ok = true;
        CMatrix mat;
        for (const GasketTerm& term : tree_.terms[i]) {
            // An image across several leaves (a tree the Markov closure did
            // not finish) has no one polynomial f: the check fails.
            const int t = tree_.nodes[term.target].leaf;
            if (t < 0) {
                ok = false;
                break;
            }
            // A plain letter is a single reflection and so conjugates; a chain's branch takes its
            // parity from chainRows instead.
            bool anti = true;
            if (term.chain && (term.k != chainK || term.e != chainE || term.r != chainR)) {
                ok = chainRows(j, term.k, term.e, term.r);
                chainK = term.k, chainE = term.e, chainR = term.r;
                if (!ok) break;
            }
            if (term.tail) {
                const Point pt = tree_.leaves[t].disk.centre;
                acb_set_d_d(target, pt.real(), pt.imag());
                if (!tailSeries(term.m, rho.v, target, tailData)) {
                    ok = false;
                    break;
                }
                addTail(g, tailData, [&](int a, int b) { return f.coefficient(t, a, b); }, rho.v);
                continue;
            }
            if (!term.chain) {
                acb_set(mat.a, g_.reflection[term.k].m.a);
                acb_set(mat.b, g_.reflection[term.k].m.b);
                acb_set(mat.c, g_.reflection[term.k].m.c);
                acb_set(mat.d, g_.reflection[term.k].m.d);
            } else {
                anti = anti_;
                // M_m = B_0 + m V entry by entry, so no product of m matrices is formed: m = 0
                // gives B_0 and m = 1 gives tau B_1.
                acb_mul_si(mat.a, va_, term.m, precision);
                acb_add(mat.a, mat.a, b0_.m.a, precision);
                acb_mul_si(mat.b, vb_, term.m, precision);
                acb_add(mat.b, mat.b, b0_.m.b, precision);
                acb_mul_si(mat.c, vc_, term.m, precision);
                acb_add(mat.c, mat.c, b0_.m.c, precision);
                acb_mul_si(mat.d, vd_, term.m, precision);
                acb_add(mat.d, mat.d, b0_.m.d, precision);
            }
            if (anti) {
                // For a conjugating map the series variable u is the offset of conj x from the
                // conjugated centre. That is why `anti` goes along to seriesAddProductConj, where
                // the terms of both kinds are added into one g.
                acb_conj(xp, base);
            } else {
                acb_set(xp, base);
            }
            const Point pt = tree_.leaves[t].disk.centre;
            acb_set_d_d(target, pt.real(), pt.imag());
            // q = c xi_p + d; A_0 = P = (q + c u)^-s; Z = M(xi_p + u) - p_t.
            acb_mul(q, mat.c, xp, precision);
            acb_add(q, q, mat.d, precision);
            acb_mul(z0, mat.a, xp, precision);
            acb_add(z0, z0, mat.b, precision);
            acb_div(z0, z0, q, precision);
            acb_sub(z0, z0, target, precision);
            if (!seriesNegativePower(A[0], q, mat.c, s_, rho.v, precision) ||
                !seriesMoebiusOffset(z, z0, q, mat.c, rho.v, precision)) {
                ok = false;
                break;
            }
            // Each series comes from the one before, so A[0] must be complete first.
            for (int a = 1; a < side; ++a) seriesMultiply(A[a], A[a - 1], z, rho.v, precision);
            // |P|^2 f_t(M xi) = sum_b W_b conj(A_b), W_b = sum_a F_ab A_a.
            for (int b = 0; b < side; ++b) {
                // Grouping by b needs one product with a conjugate for each b instead of one for
                // each pair: at order 4 that is 5 products instead of 15.
                W[b].zero();
                for (int a = 0; a + b < side; ++a) {
                    const Point c = f.coefficient(t, a, b);
                    acb_set_d_d(coefficient, c.real(), c.imag());
                    seriesAddScaled(W[b], A[a], coefficient, precision);
                }
                seriesAddProductConj(g, W[b], A[b], rho.v, anti, precision);
            }
        }
        if (!ok) {
            tally.failed = true;
            return;
        }
        // Less f itself, exactly.
        for (int a = 0; a < side; ++a) {
            for (int b = 0; a + b < side; ++b) {
                const Point c = f.coefficient(i, a, b);
                acb_set_d_d(h, c.real(), c.imag());
                acb_sub(g.coefficient(a, b), g.coefficient(a, b), h, precision);
            }
        }
        Ball values, upper, lower;
        seriesRange(values, g, rho.v, precision);
        Arf bound;
        arb_get_ubound_arf(bound.v, values, precision);
        arb_set_arf(upper, bound.v);
        arb_add(upper, upper, crudeHigh, precision);
        arb_get_lbound_arf(bound.v, values, precision);
        arb_set_arf(lower, bound.v);
        arb_add(lower, lower, crudeLow, precision);
        // At this point g is L_s f - f, so a ball wholly at or below zero proves L_s f <= f on the
        // entire disc. As in run, a ball that straddles zero leaves the inequality unproven and
        // does not count as a failure.
        if (!arb_is_nonpositive(upper)) tally.upper = false;
        if (!arb_is_nonnegative(lower)) tally.lower = false;
        // f's least and largest value on the leaf, for the ratios.
        range(i, reach[i], fHigh, fLow);
        Arf least, largest;
        arb_get_lbound_arf(least.v, fLow, precision);
        arb_get_ubound_arf(largest.v, fHigh, precision);
        arb_get_ubound_arf(bound.v, upper, precision);
        // The ratio (f + G) / f is reported as 1 + G / f: an upper bound of -0.01 for G with a
        // least f of 0.5 gives 0.98. The verdicts were set above and do not depend on it.
        tally.upperRatio = std::max(tally.upperRatio, 1.0 + arf_get_d(bound.v, ARF_RND_UP) /
                                                                arf_get_d(least.v, ARF_RND_DOWN));
        arb_get_lbound_arf(bound.v, lower, precision);
        tally.lowerRatio = std::min(tally.lowerRatio, 1.0 + arf_get_d(bound.v, ARF_RND_DOWN) /
                                                                arf_get_d(largest.v, ARF_RND_UP));
    }

private:
    struct Arf {
        arf_t v;
        Arf() { arf_init(v); }
        ~Arf() { arf_clear(v); }
    };

    // sigma_k: |sigma_k'(x)| = r^2 / |x - c|^2, over the disc.
    bool direct(Letter k) {
        // The weight (|x - c| / r)^(-2s) falls with distance, so the disc's nearest point gives
        // the supremum and its farthest the infimum. With the centres 2 apart, a leaf radius of
        // 0.5, r = 1 and s = 1, these are 1.5^-2, about 0.444, and 2.5^-2 = 0.16. It fails when
        // the leaf's disc cannot be shown to avoid c.
        acb_sub(t_, centre_, g_.centre[k], precision);
        acb_abs(a_, t_, precision);
        arb_sub(b_, a_, radius_, precision);
        arb_div(b_, b_, g_.radius[k], precision);
        if (!negativePower(sup_, b_, twoS_)) return false;
        arb_add(b_, a_, radius_, precision);
        arb_div(b_, b_, g_.radius[k], precision);
        return negativePower(inf_, b_, twoS_);
    }

    // B_0 = sigma_e sigma_j^r sigma_k, B_1 = sigma_e sigma_j^r Q sigma_k,
    // Q = sigma_k sigma_j, V = tau B_1 - B_0; u0, v0 at the disc's centre.
    bool chainRows(Letter j, Letter k, Letter e, int r) {
        // The k, j alternation is a parabolic Q, so tau Q = I + N with N^2 = 0 and its m-th power
        // is I + m N. This makes the branches linear in m, and B_0 and V describe the whole chain.
        CMap q, head, inner, b1;
        compose(q, g_.reflection[k], g_.reflection[j]);
        acb_add(t_, q.m.a, q.m.d, precision);
        int tau = 0;
        // The trace of Q is (r_k^2 + r_j^2 - |c_k - c_j|^2) / (r_k r_j), which is -2 for touching
        // circles: unit circles 2 apart give 1 + 1 - 4. tau turns it into +2, without which B_0 +
        // m V would not follow the powers of Q. If the sign cannot be read off the ball, there is
        // no V to form.
        if (arb_is_positive(acb_realref(t_.v))) tau = 1;
        if (arb_is_negative(acb_realref(t_.v))) tau = -1;
        if (tau == 0) return false;
        // r acts as a flag here: 0 adds no letter j, and any other value adds exactly one.
        if (r == 0) {
            copyMap(head, g_.reflection[e]);
        } else {
            compose(head, g_.reflection[e], g_.reflection[j]);
        }
        compose(b0_, head, g_.reflection[k]);
        compose(inner, q, g_.reflection[k]);
        compose(b1, head, inner);
        // With r = 0 the branch is made of sigma_e and sigma_k and does not conjugate; with r = 1
        // a third reflection makes it conjugate. Going round Q once more adds two reflections, so
        // the parity is the same for every m.
        anti_ = b0_.anti;
        acb_mul_si(va_, b1.m.a, tau, precision);
        acb_sub(va_, va_, b0_.m.a, precision);
        acb_mul_si(vb_, b1.m.b, tau, precision);
        acb_sub(vb_, vb_, b0_.m.b, precision);
        acb_mul_si(vc_, b1.m.c, tau, precision);
        acb_sub(vc_, vc_, b0_.m.c, precision);
        acb_mul_si(vd_, b1.m.d, tau, precision);
        acb_sub(vd_, vd_, b0_.m.d, precision);
        if (anti_) {
            acb_conj(xi_, centre_);
        } else {
            acb_set(xi_, centre_);
        }
        // The bottom row at the disc's centre: the m-th branch has the denominator u0 + m v0
        // there, which explicitTerm and both forms of the tail use.
        acb_mul(u0_, b0_.m.c, xi_, precision);
        acb_add(u0_, u0_, b0_.m.d, precision);
        acb_mul(v0_, vc_, xi_, precision);
        acb_add(v0_, v0_, vd_, precision);
        return true;
    }

public:
    // The tail from m0 of the chain set by chainRows, into the leaf whose
    // centre is `target`, as series on the disc of radius rho about the
    // leaf's centre (TailData; dimension_bounds.hpp). False where the
    // expansions do not converge.
    bool tailSeries(int m0, mag_srcptr rho, acb_srcptr target, TailData& out) {
        // chainRows must have run for this chain with centre_ at the leaf's centre. On false,
        // `out` may be partly overwritten and must not be used.
        const int k = out.order, side = k + 1;
        out.anti = anti_;
        CBall zero, delta0, w, nu0, p, q, det, term, conjugate;
        Ball x, y, a, minusS, r, eta, bound, partial, powerR, full, b;
        BallSeries v(k), offset(k), delta(k), nu(k);
        // V = v^-s, v(xi_p + y) = v0 + vc y.
        if (!seriesNegativePower(v, v0_, vc_, s_, rho, precision)) return false;
        // With the constant term zero this is y / (v0 v(xi_p + y)), the factor common to
        // differences of Moebius values that share the denominator v. delta and nu below are this
        // series times their own determinant, so it is expanded once.
        if (!seriesMoebiusOffset(offset, zero, v0_, vc_, rho, precision)) return false;
        // delta = beta - beta0, beta = (c0 xi + d0) / (vc xi + vd): det c0 vd - d0 vc.
        acb_mul(det, b0_.m.c, vd_, precision);
        acb_submul(det, b0_.m.d, vc_, precision);
        delta.zero();
        seriesAddScaled(delta, offset, det, precision);
        // w* = (va xi_p + vb) / v0; nu = ((a0 - w* c0) xi + (b0 - w* d0)) / v(xi).
        acb_mul(w, va_, xi_, precision);
        acb_add(w, w, vb_, precision);
        acb_div(w, w, v0_, precision);
        // V has rank one and sends points to the single value w*, so in M_m(xi) - w* the terms
        // with m cancel in the numerator. What remains is nu / (m + beta), with p and q the
        // coefficients of nu's numerator. The powers of this quotient are what turn the sum over m
        // into zeta values.
        acb_set(p, b0_.m.a);
        acb_submul(p, w, b0_.m.c, precision);
        acb_set(q, b0_.m.b);
        acb_submul(q, w, b0_.m.d, precision);
        acb_mul(nu0, p, xi_, precision);
        acb_add(nu0, nu0, q, precision);
        acb_div(nu0, nu0, v0_, precision);
        acb_mul(det, p, vd_, precision);
        acb_submul(det, q, vc_, precision);
        nu.zero();
        acb_set(nu.coefficient(0), nu0);
        seriesAddScaled(nu, offset, det, precision);
        acb_sub(out.omega, w, target, precision);
        // H_{alpha j}.
        for (int alpha = 0; alpha < side; ++alpha) {
            for (int j = 0; j < side; ++j) {
                // Column j = 0 grows by a factor nu from the row above and the other columns by a
                // factor delta from their left neighbour, so the order of the loops matters. H at
                // alpha = 1, j = 2 is V nu delta^2. The first entry copies V together with its
                // remainder bound.
                BallSeries& h = out.h[alpha * side + j];
                if (alpha == 0 && j == 0) {
                    for (int n = 0; n < side; ++n) acb_set(h.coefficient(n), v.coefficient(n));
                    mag_set(h.rest(), v.rest());
                } else if (j == 0) {
                    seriesMultiply(h, out.h[(alpha - 1) * side], nu, rho, precision);
                } else {
                    seriesMultiply(h, out.h[alpha * side + j - 1], delta, rho, precision);
                }
            }
        }
        // beta0 = X0 + i Y0 = u0 / v0, a = m0 + X0 > 0.
        CBall beta0;
        acb_div(beta0, u0_, v0_, precision);
        // a is the smallest real part among m + beta0 for m >= m0. It must be positive for the
        // sums to be Hurwitz zeta values at a and for |m + beta0| >= a, on which the error bounds
        // rest.
        arb_add_si(a, acb_realref(beta0.v), m0, precision);
        if (!arb_is_positive(a)) return false;
        Arf low;
        arb_get_lbound_arf(low.v, a, precision);
        Ball aLow;
        arb_set_arf(aLow, low.v);
        MagValue vMax, nuMax, deltaMax;
        seriesBound(vMax.v, v, rho);
        seriesBound(nuMax.v, nu, rho);
        seriesBound(deltaMax.v, delta, rho);
        // r = deltaMax / a, eta* = |Y0| / a, both below 1.
        arb_set_interval_mag(r, deltaMax.v, deltaMax.v, precision);
        // Dividing by a's lower bound can only enlarge r and eta, which keeps the remainders that
        // are built from them on the large side.
        arb_div(r, r, aLow, precision);
        arb_abs(eta, acb_imagref(beta0.v));
        arb_div(eta, eta, aLow, precision);
        Ball one;
        arb_one(one);
        if (!arb_lt(r, one) || !arb_lt(eta, one)) return false;
        // Terms of the expansion in eta up to where eta*^n < 2^-60.
        Arf etaHigh;
        arb_get_ubound_arf(etaHigh.v, eta, precision);
        const double etaValue = arf_get_d(etaHigh.v, ARF_RND_UP);
        int terms = 1;
        // An eta of 0.5 takes 60 terms and 0.25 takes 30; from about 0.6 the cap of 80 applies,
        // and eta = 0 leaves one. Stopping at the cap costs sharpness but not validity, since the
        // terms left out are bounded and added further down.
        if (etaValue > 0.0) terms = std::min(80, std::max(1, static_cast<int>(std::ceil(60.0 / -std::log2(etaValue)))));
        // zeta(2s + L, a) for L = 0 .. 4k + terms.
        const int most = 4 * k + terms + 1;
        std::vector<Ball> zeta(most + 1);
        Ball sigma;
        for (int L = 0; L <= most; ++L) {
            arb_add_si(sigma, twoS_, L, precision);
            arb_hurwitz_zeta(zeta[L], sigma, a, precision);
            // A non-finite value, as at the pole where 2s + L = 1, ends the attempt before it can
            // spread into Phi.
            if (!arb_is_finite(zeta[L])) return false;
        }
        // binom(-s - A, n) for A <= 2k, n <= max(terms, k).
        const int span = std::max(terms, side) + 1;
        std::vector<Ball> binom(static_cast<std::size_t>((2 * k + 1) * span));
        for (int A = 0; A <= 2 * k; ++A) {
            arb_one(binom[A * span]);
            // Row A holds binom(-(s + A), n) by the recurrence with factor -(s + A + n - 1) / n:
            // for s + A = 2 the row begins 1, -2, 3. Both the expansion in Y0 and the one in delta
            // read this table, hence a width that covers the longer of the two.
            for (int n = 1; n < span; ++n) {
                arb_add_si(x, s_, A + n - 1, precision);
                arb_neg(x, x);
                arb_div_si(x, x, n, precision);
                arb_mul(binom[A * span + n], binom[A * span + n - 1], x, precision);
            }
        }
        // Phi_{A,A'} = sum_n e_n Y0^n zeta(2s + A + A' + n, a), e_n =
        // sum_{i + i' = n} binom(-s-A, i) binom(-s-A', i') i^i (-i)^i', the
        // rest within zeta(2s + A + A', a) ((1 - eta*)^-sigma - sum_{n <= N} |binom(-sigma, n)| eta*^n).
        std::vector<CBall> phi(static_cast<std::size_t>((2 * k + 1) * (2 * k + 1)));
        std::vector<Ball> yPower(terms + 1);
        arb_one(yPower[0]);
        for (int n = 1; n <= terms; ++n) arb_mul(yPower[n], yPower[n - 1], acb_imagref(beta0.v), precision);
        CBall e, unit;
        for (int A = 0; A <= 2 * k; ++A) {
            for (int B = 0; A + B <= 2 * k + 2 * k; ++B) {
                if (B > 2 * k) break;
                CBall& out2 = phi[A * (2 * k + 1) + B];
                acb_zero(out2);
                for (int n = 0; n <= terms; ++n) {
                    acb_zero(e);
                    for (int i = 0; i <= n; ++i) {
                        if (i >= span || n - i >= span) continue;
                        arb_mul(x, binom[A * span + i], binom[B * span + n - i], precision);
                        // i^i (-i)^(n-i) = i^(2i - n).
                        const int turn = ((2 * i - n) % 4 + 4) % 4;
                        // In C++ the remainder of a negative number is not positive, so 4 is added
                        // before the second reduction: n = 3, i = 0 gives -3, then 1, and i^-3 is
                        // indeed i. Placing x on an axis by hand avoids a complex product.
                        acb_zero(unit);
                        if (turn == 0) arb_set(acb_realref(unit.v), x);
                        if (turn == 1) arb_set(acb_imagref(unit.v), x);
                        if (turn == 2) arb_neg(acb_realref(unit.v), x);
                        if (turn == 3) arb_neg(acb_imagref(unit.v), x);
                        acb_add(e, e, unit, precision);
                    }
                    arb_mul(x, yPower[n], zeta[A + B + n], precision);
                    acb_mul_arb(e, e, x, precision);
                    acb_add(out2, out2, e, precision);
                }
                // The rest beyond n = terms.
                arb_add_si(sigma, twoS_, A + B, precision);
                // The coefficients satisfy |e_n| <= |binom(-sigma, n)|, and each extra power of 1
                // / (m + X0) is at most 1 / a. The terms left out are therefore below zeta(sigma,
                // a) times what (1 - eta)^-sigma has beyond its partial sum. For sigma = 2 and eta
                // = 0.1, stopping after n = 1 would leave 1.2346 - 1.2 = 0.0346.
                arb_sub(full, one, eta, precision);
                arb_neg(x, sigma);
                arb_pow(full, full, x, precision);
                arb_zero(partial);
                arb_one(b);
                arb_one(powerR);
                for (int n = 0; n <= terms; ++n) {
                    arb_addmul(partial, b, powerR, precision);
                    arb_add_si(x, sigma, n, precision);
                    arb_div_si(x, x, n + 1, precision);
                    // b runs through |binom(-sigma, n)|, all signs positive, so that the partial
                    // sum matches the series of (1 - eta)^-sigma.
                    arb_mul(b, b, x, precision);
                    arb_mul(powerR, powerR, eta, precision);
                }
                arb_sub(x, full, partial, precision);
                arb_mul(x, x, zeta[A + B], precision);
                MagValue error;
                arb_get_mag(error.v, x);
                // The error widens both the real and the imaginary part, since the direction of
                // the omitted sum is unknown.
                acb_add_error_mag(out2, error.v);
            }
        }
        // C_{alpha j, alpha' j'} = binom(-s-alpha, j) binom(-s-alpha', j') Phi_{alpha+j, alpha'+j'}.
        for (int alpha = 0; alpha < side; ++alpha) {
            for (int j = 0; j < side; ++j) {
                for (int beta = 0; alpha + beta < side; ++beta) {
                    for (int jj = 0; jj < side; ++jj) {
                        // The index must agree with the one in addTail and with the flat copy
                        // expandTails makes.
                        CBall& c = out.c[((alpha * side + j) * side + beta) * side + jj];
                        arb_mul(x, binom[alpha * span + j], binom[beta * span + jj], precision);
                        acb_mul_arb(c, phi[(alpha + j) * (2 * k + 1) + beta + jj], x, precision);
                    }
                }
            }
        }
        // omitted_{alpha alpha'} = vMax^2 nuMax^(alpha + alpha') zeta(2s + alpha + alpha', a)
        //   (X Y - PX PY), X = (1 - r)^-(s + alpha), PX = sum_{j <= k} |binom(-s-alpha, j)| r^j.
        std::vector<Ball> whole(side), part(side);
        for (int alpha = 0; alpha < side; ++alpha) {
            arb_add_si(x, s_, alpha, precision);
            arb_neg(x, x);
            arb_sub(y, one, r, precision);
            // The full series in r and its part up to j = k. For s + alpha = 1, r = 0.1 and k = 1
            // they are 1.1111 and 1.1.
            arb_pow(whole[alpha], y, x, precision);
            arb_zero(part[alpha]);
            arb_one(powerR);
            for (int j = 0; j < side; ++j) {
                arb_abs(y, binom[alpha * span + j]);
                arb_addmul(part[alpha], y, powerR, precision);
                arb_mul(powerR, powerR, r, precision);
            }
        }
        Ball vm, nm;
        arb_set_interval_mag(vm, vMax.v, vMax.v, precision);
        arb_set_interval_mag(nm, nuMax.v, nuMax.v, precision);
        for (int alpha = 0; alpha < side; ++alpha) {
            for (int beta = 0; alpha + beta < side; ++beta) {
                arb_mul(x, whole[alpha], whole[beta], precision);
                // Subtracting the product of the parts from the product of the wholes leaves
                // exactly the pairs where j or j' exceeds k. With the numbers above for both
                // factors this is 1.2346 - 1.21, about 0.0246.
                arb_submul(x, part[alpha], part[beta], precision);
                arb_mul(x, x, zeta[alpha + beta], precision);
                arb_mul(x, x, vm, precision);
                arb_mul(x, x, vm, precision);
                arb_pow_ui(y, nm, static_cast<ulong>(alpha + beta), precision);
                arb_mul(x, x, y, precision);
                if (!arb_is_finite(x)) return false;
                arb_get_mag(out.omitted[alpha * side + beta].v, x);
            }
        }
        return true;
    }

    // g += the tail with f_t's coefficients F (TailData).
    template <class Coefficient>
    void addTail(RealSeries& g, const TailData& t, Coefficient F, mag_srcptr rho) {
        const int side = t.order + 1;
        std::vector<CBall> K(static_cast<std::size_t>(side * side));
        tailWeights(K, t, F);
        BallSeries wsum(t.order);
        CBall weight;
        MagValue m;
        for (int beta = 0; beta < side; ++beta) {
            for (int jj = 0; jj < side; ++jj) {
                // For a fixed (alpha', j') the sum over (alpha, j) is gathered into one series
                // first, so a single product with conj(H) serves all of its terms.
                wsum.zero();
                for (int alpha = 0; alpha + beta < side; ++alpha) {
                    for (int j = 0; j < side; ++j) {
                        acb_mul(weight, K[alpha * side + beta],
                                t.c[((alpha * side + j) * side + beta) * side + jj], precision);
                        seriesAddScaled(wsum, t.h[alpha * side + j], weight, precision);
                    }
                }
                seriesAddProductConj(g, wsum, t.h[beta * side + jj], rho, t.anti, precision);
            }
        }
        for (int alpha = 0; alpha < side; ++alpha) {
            for (int beta = 0; alpha + beta < side; ++beta) {
                // The omitted parts hold uniformly on the disc, so they go into g's remainder and
                // not into a coefficient. Magnitudes round upwards, which keeps this a bound.
                acb_get_mag(m.v, K[alpha * side + beta]);
                mag_mul(m.v, m.v, t.omitted[alpha * side + beta].v);
                mag_add(g.rest(), g.rest(), m.v);
            }
        }
    }

    // Leaf i's tails as TailData's midpoints, for the eigenfunction.
    bool expandTails(int i, int order, const std::vector<double>& reach,
                     std::vector<TailExpansion>& out) {
        // Follows runPolynomial's path to the tails but keeps just the midpoints. The ball radii
        // and the omitted bounds are dropped, so the result serves for computing a function, not
        // for proving anything about it.
        const int side = order + 1;
        const std::vector<Letter> w = gasketWord(tree_, tree_.leaves[i].node);
        const Point p = tree_.leaves[i].disk.centre;
        if (!std::isfinite(reach[i])) return false;
        MagValue rho;
        mag_set_d(rho.v, reach[i]);
        acb_set_d_d(centre_, p.real(), p.imag());
        arb_set_d(radius_, reach[i]);
        TailData data(order);
        CBall target;
        Letter chainK = -1, chainE = -1;
        int chainR = -1;
        auto mid = [](acb_srcptr z) {
            return Point{arf_get_d(arb_midref(acb_realref(z)), ARF_RND_NEAR),
                         arf_get_d(arb_midref(acb_imagref(z)), ARF_RND_NEAR)};
        };
        for (const GasketTerm& term : tree_.terms[i]) {
            if (!term.tail) continue;
            const int t = tree_.nodes[term.target].leaf;
            if (t < 0) return false;
            if (term.k != chainK || term.e != chainE || term.r != chainR) {
                if (!chainRows(w[0], term.k, term.e, term.r)) return false;
                chainK = term.k, chainE = term.e, chainR = term.r;
            }
            const Point pt = tree_.leaves[t].disk.centre;
            acb_set_d_d(target, pt.real(), pt.imag());
            if (!tailSeries(term.m, rho.v, target, data)) return false;
            TailExpansion e;
            e.target = t;
            e.anti = data.anti;
            e.omega = mid(data.omega);
            for (const BallSeries& h : data.h) {
                // Flattened in the order alpha, j, n, so coefficient n of H_{alpha j} sits at
                // (alpha * side + j) * side + n.
                for (int n = 0; n < side; ++n) e.h.push_back(mid(h.coefficient(n)));
            }
            for (const CBall& c : data.c) e.c.push_back(mid(c));
            out.push_back(std::move(e));
        }
        return true;
    }

private:
    // The m-th branch: row (c0 + m vc, d0 + m vd), |u0 + m v0| -+ |c0 + m vc| rho.
    bool explicitTerm(int m) {
        acb_mul_si(t_, v0_, m, precision);
        acb_add(t_, t_, u0_, precision);
        acb_abs(a_, t_, precision);
        acb_mul_si(t_, vc_, m, precision);
        acb_add(t_, t_, b0_.m.c, precision);
        acb_abs(b_, t_, precision);
        arb_mul(b_, b_, radius_, precision);
        arb_sub(c_, a_, b_, precision);
        // The smaller denominator gives the supremum. If it is not provably positive, the branch's
        // pole may lie in the disc and the term has no finite bound.
        if (!negativePower(sup_, c_, twoS_)) return false;
        arb_add(c_, a_, b_, precision);
        return negativePower(inf_, c_, twoS_);
    }

    // sum_{m >= m0} |u + m v|^(-2s) over the disc, above and below.
    bool tail(int m0) {
        Ball vLow, vHigh, x, y, aLow, aHigh, z, term, sigma, coefficient;
        // The sum is split as |v|^(-2s) times the sum of |m + beta|^(-2s), and the two factors are
        // bounded separately. The smallest |v| goes with the supremum and the largest with the
        // infimum.
        acb_abs(a_, v0_, precision);
        acb_abs(b_, vc_, precision);
        arb_mul(b_, b_, radius_, precision);
        arb_sub(vLow, a_, b_, precision);
        arb_add(vHigh, a_, b_, precision);
        // beta = u / v on the square about the disc.
        CBall box, u, v, beta;
        // Widening the centre by the radius in both parts turns the disc into one box, so a single
        // ball evaluation encloses beta over all of it.
        acb_set(box, xi_);
        Arf rho;
        arb_get_ubound_arf(rho.v, radius_, precision);
        MagValue error;
        arf_get_mag(error.v, rho.v);
        arb_add_error_mag(acb_realref(box.v), error.v);
        arb_add_error_mag(acb_imagref(box.v), error.v);
        acb_mul(u, b0_.m.c, box, precision);
        acb_add(u, u, b0_.m.d, precision);
        acb_mul(v, vc_, box, precision);
        acb_add(v, v, vd_, precision);
        acb_div(beta, u, v, precision);
        Arf xLow, xHigh, yLow, yHigh;
        // |m + beta|^2 = (m + x)^2 + y^2 grows with x and with |y| while m + x is positive. The
        // sum is therefore largest at the lower bounds of x and |y| and smallest at their upper
        // bounds.
        arb_get_lbound_arf(xLow.v, acb_realref(beta.v), precision);
        arb_get_ubound_arf(xHigh.v, acb_realref(beta.v), precision);
        arb_get_abs_lbound_arf(yLow.v, acb_imagref(beta.v), precision);
        arb_get_abs_ubound_arf(yHigh.v, acb_imagref(beta.v), precision);
        if (!arf_is_finite(xLow.v) || !arf_is_finite(xHigh.v) || !arf_is_finite(yHigh.v)) {
            return false;
        }
        arb_set_arf(aLow, xLow.v);
        arb_add_si(aLow, aLow, m0, precision);
        arb_set_arf(aHigh, xHigh.v);
        arb_add_si(aHigh, aHigh, m0, precision);
        if (!arb_is_positive(aLow)) return false;
        // Above: zeta(2s, aLow) - s yLow^2 zeta(2s+2, aLow) + s(s+1)/2 yLow^4 zeta(2s+4, aLow).
        Ball y2;
        // With t = y^2 / (m + x)^2, the series of (1 + t)^-s alternates: stopping after the square
        // term gives an upper bound, stopping after the linear term a lower one. For s = 1 and t =
        // 0.1 the value 0.9091 lies between 0.9 and 0.91. Summed over m, the powers of t become
        // zeta values at 2s + 2 and 2s + 4.
        arb_set_arf(y, yLow.v);
        arb_sqr(y2, y, precision);
        arb_hurwitz_zeta(z, twoS_, aLow, precision);
        arb_add_ui(sigma, twoS_, 2, precision);
        arb_hurwitz_zeta(term, sigma, aLow, precision);
        arb_mul(term, term, y2, precision);
        arb_mul(term, term, s_, precision);
        arb_sub(z, z, term, precision);
        arb_add_ui(sigma, twoS_, 4, precision);
        arb_hurwitz_zeta(term, sigma, aLow, precision);
        arb_sqr(x, y2, precision);
        arb_mul(term, term, x, precision);
        arb_add_ui(coefficient, s_, 1, precision);
        arb_mul(coefficient, coefficient, s_, precision);
        arb_mul_2exp_si(coefficient, coefficient, -1);
        arb_mul(term, term, coefficient, precision);
        arb_add(z, z, term, precision);
        if (!negativePower(sup_, vLow, twoS_)) return false;
        arb_mul(sup_, sup_, z, precision);
        // Below: zeta(2s, aHigh) - s yHigh^2 zeta(2s+2, aHigh).
        arb_set_arf(y, yHigh.v);
        arb_sqr(y2, y, precision);
        arb_hurwitz_zeta(z, twoS_, aHigh, precision);
        arb_add_ui(sigma, twoS_, 2, precision);
        arb_hurwitz_zeta(term, sigma, aHigh, precision);
        arb_mul(term, term, y2, precision);
        arb_mul(term, term, s_, precision);
        arb_sub(z, z, term, precision);
        if (!negativePower(inf_, vHigh, twoS_)) return false;
        // For a large yHigh, z can drop below zero. The product is still a lower bound, because
        // the true sum is positive.
        arb_mul(inf_, inf_, z, precision);
        return arb_is_finite(sup_) && arb_is_finite(inf_);
    }

    // The tree and the three vectors are held by reference and must outlive the object; this is
    // why callers without such data pass a named empty vector.
    const GasketTree& tree_;
    const std::vector<double>& f_;
    const std::vector<double>& low_;
    const std::vector<double>& high_;
    // The reflections at working precision, read by direct, chainRows and runPolynomial. They are
    // separate from the list below, which serves wordDisc alone.
    Geometry g_{precision};
    std::vector<Geometry*> geometries_;  // per precision, owned
    Ball one_{}, s_, twoS_, radius_, upper_, lower_, sup_, inf_, value_, a_, b_, c_;
    // From xi_ on, these and b0_ describe the chain last given to chainRows at the current
    // centre_, and they are stale as soon as centre_ changes.
    CBall centre_, t_, xi_, u0_, v0_, va_, vb_, vc_, vd_;
    CMap b0_;
    bool anti_ = false;
};

}  // namespace

bool proofAvailable() { return true; }

// f holds one constant for each leaf. A wrong size, an empty or stopped tree, or a value that is
// not positive and finite returns before any leaf is examined, with just `available` set. The test
// is written as !(x > 0.0) so that a NaN is caught too.
BoundsCheck checkBounds(const GasketTree& tree, double s, const std::vector<double>& f,
                        int threads) {
    BoundsCheck check;
    check.available = true;
    const std::size_t leaves = tree.leaves.size();
    if (f.size() != leaves || leaves == 0 || tree.stopped) return check;
    for (double x : f) {
        if (!(x > 0.0) || !std::isfinite(x)) return check;
    }
    // The least and largest f over each node's subtree (children come after
    // their parents in the node list).
    std::vector<double> low(tree.nodes.size(), INFINITY), high(tree.nodes.size(), 0.0);
    for (std::size_t i = 0; i < leaves; ++i) {
        low[tree.leaves[i].node] = high[tree.leaves[i].node] = f[i];
    }
    // Going from the last node down to node 1, each node's extremes are complete before they are
    // passed to its parent. Node 0 is the root and has no parent to update. Inner nodes start at
    // infinity and 0, which the first child replaces.
    for (std::size_t x = tree.nodes.size(); x-- > 1;) {
        const int parent = tree.nodes[x].parent;
        low[parent] = std::min(low[parent], low[x]);
        high[parent] = std::max(high[parent], high[x]);
    }
    // At most one thread for each started block of 64 leaves: 100 leaves get no more than 2.
    threads = std::max(1, std::min<int>(effectiveThreads(threads), static_cast<int>(leaves / 64) + 1));
    std::vector<Tally> tallies(threads);
    auto work = [&](int part) {
        {
            LeafCheck leafCheck(tree, s, f, low, high);
            // The ranges meet without gap or overlap: 10 leaves on 3 threads give 0 to 3, 3 to 6
            // and 6 to 10. A part stops at its first failed leaf, since that already voids both
            // verdicts.
            const std::size_t begin = leaves * part / threads, end = leaves * (part + 1) / threads;
            for (std::size_t i = begin; i < end && !tallies[part].failed; ++i) {
                leafCheck.run(static_cast<int>(i), tallies[part]);
            }
        }
        // flint_cleanup frees the library's caches for the calling thread, so the block above has
        // to end first and destroy the LeafCheck with its balls.
        flint_cleanup();
    };
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
    // The calling thread does part 0 itself. Each part writes only its own tally, so no lock is
    // needed, and the tallies are read after the joins.
    work(0);
    for (std::thread& t : workers) t.join();
    mergeTallies(tallies, check);
    return check;
}

// One radius for each leaf, infinity where the disc was not resolved. A failed leaf does not stop
// the others, unlike in the checks.
std::vector<double> leafReaches(const GasketTree& tree, int threads) {
    const std::size_t leaves = tree.leaves.size();
    std::vector<double> reach(leaves, INFINITY);
    threads = std::max(1, std::min<int>(effectiveThreads(threads), static_cast<int>(leaves / 64) + 1));
    const std::vector<double> none;
    auto work = [&](int part) {
        {
            // reach reads neither s nor the function's values, so 1.0 and the empty vectors just
            // fill the constructor's arguments.
            LeafCheck leafCheck(tree, 1.0, none, none, none);
            const std::size_t begin = leaves * part / threads, end = leaves * (part + 1) / threads;
            for (std::size_t i = begin; i < end; ++i) reach[i] = leafCheck.reach(static_cast<int>(i));
        }
        flint_cleanup();
    };
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
    work(0);
    for (std::thread& t : workers) t.join();
    return reach;
}

}  // namespace corvane::dimension

namespace corvane::dimension {

// Each leaf needs side * side coefficients, the whole square although only a + b <= order is used.
// Unsuitable input is reported as failed, where checkBounds returns without setting that flag. An
// infinite reach passes this gate and fails later, at its own leaf.
BoundsCheck checkPolynomialBounds(const GasketTree& tree, double s, const PolynomialFunction& f,
                                  const std::vector<double>& reach, int threads) {
    BoundsCheck check;
    check.available = true;
    const std::size_t leaves = tree.leaves.size();
    const std::size_t side = static_cast<std::size_t>(f.order) + 1;
    if (f.order < 0 || f.coefficients.size() != leaves * side * side || leaves == 0 ||
        tree.stopped || reach.size() != leaves) {
        check.failed = true;
        return check;
    }
    for (const Point& c : f.coefficients) {
        if (!std::isfinite(c.real()) || !std::isfinite(c.imag())) {
            check.failed = true;
            return check;
        }
    }
    const std::vector<double> none;
    threads = std::max(1, std::min<int>(effectiveThreads(threads), static_cast<int>(leaves / 64) + 1));
    std::vector<Tally> tallies(threads);
    auto work = [&](int part) {
        {
            LeafCheck leafCheck(tree, s, none, none, none);
            const std::size_t begin = leaves * part / threads, end = leaves * (part + 1) / threads;
            for (std::size_t i = begin; i < end && !tallies[part].failed; ++i) {
                leafCheck.runPolynomial(static_cast<int>(i), f, reach, tallies[part]);
            }
        }
        flint_cleanup();
    };
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
    work(0);
    for (std::thread& t : workers) t.join();
    mergeTallies(tallies, check);
    return check;
}

}  // namespace corvane::dimension

namespace corvane::dimension {

// The result has one list for each leaf, in the order of its tail terms. An empty result for a
// tree with leaves means failure: one tail that cannot be expanded discards the lists of all
// leaves, so a caller never gets a partial set.
std::vector<std::vector<TailExpansion>> chainTailExpansions(const GasketTree& tree, double s, int order,
                                                            const std::vector<double>& reach,
                                                            int threads) {
    const std::size_t leaves = tree.leaves.size();
    std::vector<std::vector<TailExpansion>> tails(leaves);
    if (reach.size() != leaves || tree.stopped) return {};
    threads = std::max(1, std::min<int>(effectiveThreads(threads), static_cast<int>(leaves / 64) + 1));
    // char and not bool: std::vector<bool> packs its flags into shared words, and threads writing
    // neighbouring flags would race.
    std::vector<char> fine(threads, 1);
    const std::vector<double> none;
    auto work = [&](int part) {
        {
            LeafCheck leafCheck(tree, s, none, none, none);
            const std::size_t begin = leaves * part / threads, end = leaves * (part + 1) / threads;
            for (std::size_t i = begin; i < end && fine[part]; ++i) {
                fine[part] = leafCheck.expandTails(static_cast<int>(i), order, reach, tails[i]);
            }
        }
        flint_cleanup();
    };
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
    work(0);
    for (std::thread& t : workers) t.join();
    for (char f : fine) {
        if (!f) return {};
    }
    return tails;
}

}  // namespace corvane::dimension
