// The series in balls against independent facts: the coefficients of
// (q + c y)^(-s) against the binomial series in closed form where s is an
// integer or a half (exact rationals), those of a Moebius map against its
// geometric series; every remainder bound covering the true remainder
// (the function evaluated in Arb at 256 bits) at points all over the disc,
// for the primitives, their products and the real products H1 conj(H2),
// also as functions of conj y; the bounds falling like rho^(k+1); and the
// disc refused where the series does not converge.

#include <gtest/gtest.h>

#include <acb.h>
#include <arb.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "dimension/ball_series.hpp"

namespace {

using namespace corvane::dimension;

constexpr slong precision = 128;
constexpr slong exact = 256;

struct C {
    acb_t v;
    C() { acb_init(v); }
    C(double re, double im) {
        acb_init(v);
        acb_set_d_d(v, re, im);
    }
    ~C() { acb_clear(v); }
    C(const C&) = delete;
    C& operator=(const C&) = delete;
};

struct R {
    arb_t v;
    R() { arb_init(v); }
    explicit R(double x) {
        arb_init(v);
        arb_set_d(v, x);
    }
    ~R() { arb_clear(v); }
    R(const R&) = delete;
    R& operator=(const R&) = delete;
};

struct M {
    mag_t v;
    explicit M(double x) {
        mag_init(v);
        mag_set_d(v, x);
    }
    ~M() { mag_clear(v); }
    M(const M&) = delete;
    M& operator=(const M&) = delete;
};

// The polynomial part at y.
void evaluate(acb_t out, const BallSeries& h, acb_srcptr y) {
    acb_zero(out);
    for (int n = h.order(); n >= 0; --n) {
        acb_mul(out, out, y, exact);
        acb_add(out, out, h.coefficient(n), exact);
    }
}

void evaluateReal(acb_t out, const RealSeries& g, acb_srcptr y) {
    C yc, power, term;
    acb_conj(yc.v, y);
    acb_zero(out);
    for (int n = 0; n <= g.order(); ++n) {
        for (int l = 0; n + l <= g.order(); ++l) {
            acb_pow_ui(power.v, y, n, exact);
            acb_pow_ui(term.v, yc.v, l, exact);
            acb_mul(term.v, term.v, power.v, exact);
            acb_mul(term.v, term.v, g.coefficient(n, l), exact);
            acb_add(out, out, term.v, exact);
        }
    }
}

// Whether |truth - polynomial| <= rest holds (the balls' upper end of the
// difference is compared, so a bound too small by any amount fails).
bool covered(acb_srcptr truth, acb_srcptr polynomial, mag_srcptr rest) {
    C difference;
    R size, bound;
    acb_sub(difference.v, truth, polynomial, exact);
    acb_abs(size.v, difference.v, exact);
    arb_set_interval_mag(bound.v, rest, rest, exact);
    return arb_le(size.v, bound.v) != 0;
}

// Points all over the disc |y| <= rho: the edge, the centre, inside.
std::vector<std::complex<double>> discPoints(double rho) {
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::complex<double>> points{{0.0, 0.0}, {rho, 0.0}, {0.0, -rho}};
    for (int i = 0; i < 24; ++i) {
        const double radius = rho * (i < 8 ? 1.0 : std::sqrt(unit(random)));
        points.push_back(std::polar(radius, 2.0 * std::numbers::pi * unit(random)));
    }
    return points;
}

// (q + c y)^(-s), principal: the branch the series takes when q > 0 and
// |c y| < q, the case the tests use for comparison.
void power(acb_t out, const C& q, const C& c, double s, acb_srcptr y) {
    R minusS(-s);
    acb_mul(out, c.v, y, exact);
    acb_add(out, out, q.v, exact);
    acb_pow_arb(out, out, minusS.v, exact);
}

TEST(BallSeries, PowerCoefficientsAreTheBinomialSeries) {
    struct Case {
        double s;
        double q, cRe, cIm;
    };
    // s = 2: (n + 1) (-c)^n q^(-n-2); s = 1/2: binom(2n, n) (-c / 4)^n q^(-n - 1/2).
    for (const Case& t : {Case{2.0, 3.0, 0.5, -1.25}, Case{0.5, 2.0, -0.75, 0.5}}) {
        const int order = 6;
        BallSeries p(order);
        C q(t.q, 0.0), c(t.cRe, t.cIm);
        R s(t.s);
        M rho(0.1);
        ASSERT_TRUE(seriesNegativePower(p, q.v, c.v, s.v, rho.v, precision));
        for (int n = 0; n <= order; ++n) {
            C expected, minusC;
            R weight, qpow;
            acb_neg(minusC.v, c.v);
            if (t.s == 2.0) {
                acb_pow_ui(expected.v, minusC.v, n, exact);
                acb_mul_ui(expected.v, expected.v, n + 1, exact);
                arb_set_d(qpow.v, t.q);
                arb_pow_ui(qpow.v, qpow.v, n + 2, exact);
                acb_div_arb(expected.v, expected.v, qpow.v, exact);
            } else {
                acb_mul_2exp_si(minusC.v, minusC.v, -2);
                acb_pow_ui(expected.v, minusC.v, n, exact);
                arb_bin_uiui(weight.v, 2 * n, n, exact);
                acb_mul_arb(expected.v, expected.v, weight.v, exact);
                arb_set_d(qpow.v, t.q);
                arb_sqrt(weight.v, qpow.v, exact);
                arb_pow_ui(qpow.v, qpow.v, n, exact);
                arb_mul(qpow.v, qpow.v, weight.v, exact);
                acb_div_arb(expected.v, expected.v, qpow.v, exact);
            }
            EXPECT_TRUE(acb_overlaps(expected.v, p.coefficient(n))) << t.s << " n " << n;
            EXPECT_GT(acb_rel_accuracy_bits(p.coefficient(n)), 100) << n;
        }
    }
}

TEST(BallSeries, MoebiusOffsetIsTheGeometricSeries) {
    // M = [[a, b], [c, d]] of determinant 1: a = 2, b = 1 + i, c = 1 - 0.5 i,
    // d = (1 + b c) / a; the series of M(xi_p + y) - M(xi_p) holds the map's
    // values over the disc within its rest.
    const int order = 5;
    C a(2.0, 0.0), b(1.0, 1.0), c(1.0, -0.5), d, xi(0.3, 0.2), q, z0(0.0, 0.0);
    acb_mul(d.v, b.v, c.v, exact);
    acb_add_ui(d.v, d.v, 1, exact);
    acb_div(d.v, d.v, a.v, exact);
    acb_mul(q.v, c.v, xi.v, exact);
    acb_add(q.v, q.v, d.v, exact);
    M rho(0.2);
    BallSeries z(order);
    ASSERT_TRUE(seriesMoebiusOffset(z, z0.v, q.v, c.v, rho.v, precision));
    EXPECT_TRUE(acb_is_zero(z.coefficient(0)));
    // At points of the disc the offset itself, from the map.
    for (const auto& y : discPoints(0.2)) {
        C yb(y.real(), y.imag()), at, there, truth, poly;
        acb_add(at.v, xi.v, yb.v, exact);
        auto apply = [&](acb_t out, const C& x) {
            C num, den;
            acb_mul(num.v, a.v, x.v, exact);
            acb_add(num.v, num.v, b.v, exact);
            acb_mul(den.v, c.v, x.v, exact);
            acb_add(den.v, den.v, d.v, exact);
            acb_div(out, num.v, den.v, exact);
        };
        apply(truth.v, at);
        apply(there.v, xi);
        acb_sub(truth.v, truth.v, there.v, exact);
        evaluate(poly.v, z, yb.v);
        EXPECT_TRUE(covered(truth.v, poly.v, z.rest())) << y;
    }
}

TEST(BallSeries, RemaindersCoverTheTruthAllOverTheDisc) {
    struct Case {
        int order;
        double s, q, cRe, cIm, rho;
    };
    const Case cases[] = {
        {1, 1.3056867, 1.5, 0.7, -0.4, 0.4}, {2, 1.3056867, 1.5, 0.7, -0.4, 0.4},
        {3, 0.6, 2.0, -1.1, 0.3, 0.5},       {4, 2.7, 1.0, 0.2, 0.6, 0.6},
        {3, 1.3, 4.0, 3.0, -2.0, 1.0},  // r = 0.9, theta r = 0.95
    };
    for (const Case& t : cases) {
        C q(t.q, 0.0), c(t.cRe, t.cIm), z0(0.25, -0.5);
        R s(t.s);
        M rho(t.rho);
        BallSeries p(t.order), z(t.order), pz(t.order), pzz(t.order), w(t.order);
        ASSERT_TRUE(seriesNegativePower(p, q.v, c.v, s.v, rho.v, precision)) << t.order;
        ASSERT_TRUE(seriesMoebiusOffset(z, z0.v, q.v, c.v, rho.v, precision));
        seriesMultiply(pz, p, z, rho.v, precision);
        seriesMultiply(pzz, pz, z, rho.v, precision);
        // w = 2 p - (1 + i) p z^2, and the real G = p conj(p) + w conj(p z).
        w.zero();
        C two(2.0, 0.0), mixed(-1.0, -1.0);
        seriesAddScaled(w, p, two.v, precision);
        seriesAddScaled(w, pzz, mixed.v, precision);
        RealSeries g(t.order), gs(t.order);
        g.zero();
        gs.zero();
        seriesAddProductConj(g, p, p, rho.v, false, precision);
        seriesAddProductConj(g, w, pz, rho.v, false, precision);
        seriesAddProductConj(gs, w, pz, rho.v, true, precision);
        // The true p, p z, w at a point u of the disc.
        auto truths = [&](const C& u, C& tp, C& tpz, C& tpzz, C& tw, C& tz) {
            power(tp.v, q, c, t.s, u.v);
            // z0 + M(xi_p + u) - M(xi_p) = z0 + u / (q (q + c u)).
            acb_mul(tz.v, c.v, u.v, exact);
            acb_add(tz.v, tz.v, q.v, exact);
            acb_mul(tz.v, tz.v, q.v, exact);
            acb_div(tz.v, u.v, tz.v, exact);
            acb_add(tz.v, tz.v, z0.v, exact);
            acb_mul(tpz.v, tp.v, tz.v, exact);
            acb_mul(tpzz.v, tpz.v, tz.v, exact);
            acb_mul_2exp_si(tw.v, tp.v, 1);
            acb_addmul(tw.v, tpzz.v, mixed.v, exact);
        };
        for (const auto& y : discPoints(t.rho)) {
            C yb(y.real(), y.imag()), ybar(y.real(), -y.imag());
            C tp, tz, tpz, tpzz, tw, poly, t1, truth;
            truths(yb, tp, tpz, tpzz, tw, tz);
            evaluate(poly.v, p, yb.v);
            EXPECT_TRUE(covered(tp.v, poly.v, p.rest())) << t.order << " " << y;
            evaluate(poly.v, z, yb.v);
            EXPECT_TRUE(covered(tz.v, poly.v, z.rest())) << t.order << " " << y;
            evaluate(poly.v, pz, yb.v);
            EXPECT_TRUE(covered(tpz.v, poly.v, pz.rest())) << t.order << " " << y;
            evaluate(poly.v, pzz, yb.v);
            EXPECT_TRUE(covered(tpzz.v, poly.v, pzz.rest())) << t.order << " " << y;
            evaluate(poly.v, w, yb.v);
            EXPECT_TRUE(covered(tw.v, poly.v, w.rest())) << t.order << " " << y;
            acb_conj(t1.v, tp.v);
            acb_mul(truth.v, tp.v, t1.v, exact);
            acb_conj(t1.v, tpz.v);
            acb_addmul(truth.v, tw.v, t1.v, exact);
            evaluateReal(poly.v, g, yb.v);
            EXPECT_TRUE(covered(truth.v, poly.v, g.rest())) << t.order << " " << y;
            // Swapped: at y the function w(conj y) conj(pz(conj y)).
            C sp, spz, spzz, sw, sz, swappedTruth;
            truths(ybar, sp, spz, spzz, sw, sz);
            acb_conj(spz.v, spz.v);
            acb_mul(swappedTruth.v, sw.v, spz.v, exact);
            evaluateReal(poly.v, gs, yb.v);
            EXPECT_TRUE(covered(swappedTruth.v, poly.v, gs.rest())) << t.order << " " << y;
            // The range holds every value.
            R range, value;
            seriesRange(range.v, g, rho.v, precision);
            arb_set(value.v, acb_realref(truth.v));
            EXPECT_TRUE(arb_contains(range.v, value.v)) << t.order << " " << y;
        }
    }
}

TEST(BallSeries, RemaindersFallLikeThePowerOfTheOrder) {
    // Halving the disc divides the rest by about 2^(k+1) (a little more, as
    // the geometric factor 1 / (1 - theta r) falls too): a bound of the
    // wrong order, or a constant one, fails.
    for (int order : {1, 2, 3, 5}) {
        C q(1.0, 0.5), c(0.3, -0.2);
        R s(1.3);
        M wide(0.2), narrow(0.1);
        BallSeries a(order), b(order), az(order), bz(order);
        ASSERT_TRUE(seriesNegativePower(a, q.v, c.v, s.v, wide.v, precision));
        ASSERT_TRUE(seriesNegativePower(b, q.v, c.v, s.v, narrow.v, precision));
        const double ratio = mag_get_d(b.rest()) / mag_get_d(a.rest());
        EXPECT_LT(ratio, std::ldexp(1.0, -(order + 1)) * 1.0001) << order;
        EXPECT_GT(ratio, std::ldexp(1.0, -(order + 1)) * 0.8) << order;
        C z0(0.1, 0.0);
        ASSERT_TRUE(seriesMoebiusOffset(az, z0.v, q.v, c.v, wide.v, precision));
        ASSERT_TRUE(seriesMoebiusOffset(bz, z0.v, q.v, c.v, narrow.v, precision));
        const double zratio = mag_get_d(bz.rest()) / mag_get_d(az.rest());
        EXPECT_LT(zratio, std::ldexp(1.0, -(order + 1)) * 1.0001) << order;
        EXPECT_GT(zratio, std::ldexp(1.0, -(order + 1)) * 0.8) << order;
    }
}

TEST(BallSeries, DivergentDiscsAreRefused) {
    // |c| rho >= |q|: the pole of (q + c y)^(-s), or of the Moebius map, is
    // in the disc.
    C q(1.0, 0.0), c(0.0, 2.0), z0;
    R s(1.3), zero(0.0);
    M edge(0.5), beyond(0.6);
    BallSeries p(3);
    EXPECT_FALSE(seriesNegativePower(p, q.v, c.v, s.v, edge.v, precision));
    EXPECT_FALSE(seriesNegativePower(p, q.v, c.v, s.v, beyond.v, precision));
    EXPECT_FALSE(seriesMoebiusOffset(p, z0.v, q.v, c.v, beyond.v, precision));
    M fine(0.3);
    EXPECT_TRUE(seriesNegativePower(p, q.v, c.v, s.v, fine.v, precision));
    // s must be positive.
    EXPECT_FALSE(seriesNegativePower(p, q.v, c.v, zero.v, fine.v, precision));
}

}  // namespace
