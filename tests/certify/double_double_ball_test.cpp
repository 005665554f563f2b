// The double-double discs against Arb at 2200 bits: every operation's disc
// holds the exact results at its inputs' midpoints and on their edges, on
// random inputs and on hard ones (cancellation to the last of the 106 bits,
// near overflow, subnormal parts and radii); the walk of the trace in them
// holds Arb's 2200-bit traces at points near the cusps of large q, and is
// some 2^-80 of the values tight there, so that the direct test's K is as
// narrow as it needs.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "certify/arb_ball.hpp"
#include "certify/ball_trace.hpp"
#include "certify/double_double_ball.hpp"

namespace {

using corvane::Fraction;
using corvane::SternBrocotPath;
using corvane::certify::Acb;
using corvane::certify::Arb;
using corvane::certify::DoubleDoubleBall;
using corvane::certify::Mag;

// Enough bits for the sums of parts 2^600 and 2^-1074 apart to stay exact.
constexpr slong highPrecision = 2200;

// The disc's midpoint as an exact Arb ball.
void midpointOf(const DoubleDoubleBall& d, acb_ptr z) {
    Acb lo;
    acb_set_d_d(z, d.reHi, d.imHi);
    acb_set_d_d(lo, d.reLo, d.imLo);
    acb_add(z, z, lo, highPrecision);
}

// Whether every point of the ball z lies in the disc d.
bool discHolds(const DoubleDoubleBall& d, acb_srcptr z) {
    Acb gap, m;
    midpointOf(d, m);
    acb_sub(gap, z, m, highPrecision);
    Arb modulus, rad;
    acb_abs(modulus, gap, highPrecision);
    arb_set_d(rad, d.rad);
    return arb_le(modulus, rad) != 0;
}

// The centre and eight points of a disc's edge, each an Arb ball that holds
// the point.
std::vector<Acb> edgePoints(const DoubleDoubleBall& a) {
    std::vector<Acb> points(9);
    for (int k = 0; k <= 8; ++k) {
        Acb& z = points[k];
        midpointOf(a, z);
        if (k < 8) {
            Arb s, c, angle, r;
            arb_set_si(angle, k);
            arb_div_si(angle, angle, 4, highPrecision);
            arb_sin_cos_pi(s, c, angle, highPrecision);
            arb_set_d(r, a.rad);
            arb_mul(s, s, r, highPrecision);
            arb_mul(c, c, r, highPrecision);
            arb_add(acb_realref(z), acb_realref(z), c, highPrecision);
            arb_add(acb_imagref(z), acb_imagref(z), s, highPrecision);
        }
    }
    return points;
}

enum class Op { add, sub, mul };

void expectEncloses(const DoubleDoubleBall& a, const DoubleDoubleBall& b, Op op, const char* what) {
    using namespace corvane::certify;
    const DoubleDoubleBall r = op == Op::add ? add(a, b) : op == Op::sub ? sub(a, b) : mul(a, b);
    if (!finite(r)) return;
    EXPECT_GE(r.rad, 0.0) << what;
    const std::vector<Acb> za = edgePoints(a), zb = edgePoints(b);
    for (const Acb& z : za) {
        for (const Acb& w : zb) {
            Acb result;
            if (op == Op::add) {
                acb_add(result, z, w, highPrecision);
            } else if (op == Op::sub) {
                acb_sub(result, z, w, highPrecision);
            } else {
                acb_mul(result, z, w, highPrecision);
            }
            ASSERT_TRUE(discHolds(r, result))
                << what << ": (" << a.reHi << " + " << a.reLo << ", " << a.imHi << " + " << a.imLo
                << " +- " << a.rad << ") and (" << b.reHi << " + " << b.reLo << ", " << b.imHi
                << " + " << b.imLo << " +- " << b.rad << ") gave radius " << r.rad;
        }
    }
}

TEST(DoubleDoubleBall, RandomOperandsAcrossTheExponentRange) {
    std::mt19937_64 random(20270103);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    std::uniform_int_distribution<int> radiusExponent(-120, 0);
    auto ball = [&] {
        const int e = exponent(random), f = e + exponent(random) / 30;
        DoubleDoubleBall x{std::ldexp(unit(random), e), std::ldexp(unit(random), e - 54),
                           std::ldexp(unit(random), f), std::ldexp(unit(random), f - 54), 0.0};
        if (random() % 3 != 0) x.rad = std::ldexp(std::fabs(unit(random)), e + radiusExponent(random));
        return x;
    };
    for (int i = 0; i < 400; ++i) {
        const DoubleDoubleBall a = ball(), b = ball();
        for (Op op : {Op::add, Op::sub, Op::mul}) expectEncloses(a, b, op, "random");
    }
}

TEST(DoubleDoubleBall, HardOperands) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double u = 0x1p-53;
    struct Case {
        const char* what;
        DoubleDoubleBall a, b;
    };
    const Case cases[] = {
        // (1 + 2u + u^2 / 2)(1 + 2u) - (1 - 2u)(1 + 2u): the real part cancels
        // far below the high parts' bits
        {"cancelling product", {1.0 + 2 * u, u * u / 2, 1.0 - 2 * u, 0.0, 0.0},
         {1.0 + 2 * u, 0.0, 1.0 + 2 * u, -u * u, 0.0}},
        {"cancelling sum", {1.0, 1e-17, 3.0, 1e-33, 0.0}, {-1.0, -1e-17, -3.0, 2e-33, 0.0}},
        {"low parts only", {0.0, 1e-20, 0.0, -1e-20, 0.0}, {1.0, 1e-17, 1.0, 0.0, 1e-40}},
        {"near overflow", {0x1p510, 1.0, 0x1p510, 0.0, 0.0}, {0x1p510, 0.0, -0x1p510, 0.0, 1.0}},
        {"over the top", {0x1p600, 0.0, 1.0, 0.0, 0.0}, {0x1p600, 0.0, 0.0, 0.0, 0.0}},
        {"subnormal radii", {0.5, 0.0, 0.25, 0.0, tiny}, {3.0, 0.0, -1.0, 0.0, 8 * tiny}},
        {"subnormal parts", {5 * tiny, tiny, -3 * tiny, 0.0, 0.0}, {7 * tiny, 0.0, tiny, tiny, tiny}},
        {"underflowing products", {0x1p-540, 0x1p-600, 0x1p-541, 0.0, 0.0},
         {0x1p-540, 0.0, -0x1p-539, 0x1p-599, 0.0}},
        {"zeros", {0.0, -0.0, -0.0, 0.0, 0.0}, {-0.0, 0.0, 0.0, -0.0, 0.0}},
    };
    for (const Case& c : cases) {
        for (Op op : {Op::add, Op::sub, Op::mul}) expectEncloses(c.a, c.b, op, c.what);
    }
    EXPECT_FALSE(finite(corvane::certify::mul(DoubleDoubleBall{0x1p600, 0.0, 0.0, 0.0, 0.0},
                                              DoubleDoubleBall{0x1p600, 0.0, 0.0, 0.0, 0.0})));
}

TEST(DoubleDoubleBall, ConversionsHoldTheirBalls) {
    // 1/3 at 200 bits with an error: the disc holds it all, and the ball
    // made back from the disc holds the disc.
    Acb x;
    acb_set_si(x, 1);
    acb_div_ui(x, x, 3, 200);
    arb_add_error_2exp_si(acb_imagref(x), -150);
    const DoubleDoubleBall d = corvane::certify::doubleDoubleFromAcb(x);
    ASSERT_TRUE(finite(d));
    EXPECT_TRUE(discHolds(d, x));
    EXPECT_LT(d.rad, 0x1p-100);
    Acb back;
    corvane::certify::toAcb(d, back);
    for (const Acb& z : edgePoints(d)) EXPECT_TRUE(acb_contains(back, z));
    Acb huge;
    acb_one(huge);
    acb_mul_2exp_si(huge, huge, 5000);
    EXPECT_FALSE(finite(corvane::certify::doubleDoubleFromAcb(huge)));
}

// The walk at points near the cusps (the long runs of 1/1000 and 499/1000
// have neighbours near trace 2, where the run powers take the parabolic
// form of ball_trace.cpp) and elsewhere: the disc holds Arb's tight 2200-bit
// ball of the value and the derivative, and is within 2^-80 of the largest
// of them wide.
TEST(DoubleDoubleBallWalk, HoldsAndIsTightAtPoints) {
    struct Case {
        Fraction fraction;
        double re, im;
    };
    const Case cases[] = {
        {{3, 7}, 0.86, 1.73},           {{1, 200}, 0.00001, 1.9997},
        {{77, 200}, 0.7184, 1.6217},    {{499, 1000}, 0.9999993683893395, 1.7320052283832107},
        {{1, 1000}, 3.94781017764e-08, 1.9999901305221511}, {{999, 1000}, 1.99999996, 1.99999},
        {{377, 987}, 0.764, 1.64},      {{1, 80}, 0.1, -1.9},
    };
    for (const Case& c : cases) {
        const SternBrocotPath path(c.fraction);
        Acb point, disc[2], truth[2];
        acb_set_d_d(point, c.re, c.im);
        ASSERT_TRUE(corvane::certify::traceTaylorDoubleDouble(path, point, 1, disc));
        corvane::certify::traceTaylorBall(path, point, highPrecision, 1, truth);
        Mag scale;
        acb_get_mag(scale, truth[0]);
        Mag other;
        acb_get_mag(other, truth[1]);
        mag_max(scale, scale, other);
        mag_mul_2exp_si(scale, scale, -80);
        for (int k = 0; k <= 1; ++k) {
            EXPECT_TRUE(acb_contains(disc[k], truth[k]))
                << c.fraction.p << "/" << c.fraction.q << " coefficient " << k;
            EXPECT_LE(mag_cmp(arb_radref(acb_realref(disc[k])), scale), 0)
                << c.fraction.p << "/" << c.fraction.q << " coefficient " << k << " too wide";
        }
    }
}

}  // namespace

namespace {

// Beyond the double range (tr W_{1/200} at 2^40 i is about 2^8000) the
// walk says so rather than give a disc: the direct test then takes Arb's.
TEST(DoubleDoubleBallWalk, OutsideTheDoubleRangeSaysSo) {
    const corvane::SternBrocotPath path(corvane::Fraction{1, 200});
    corvane::certify::Acb mu, disc[2];
    acb_set_d_d(mu, 0.0, 0x1p40);
    EXPECT_FALSE(corvane::certify::traceTaylorDoubleDouble(path, mu, 1, disc));
    corvane::certify::DoubleDoubleBall jet[2];
    EXPECT_FALSE(corvane::certify::traceJetDoubleDouble(
        path, corvane::certify::fromDoubles(0.0, 0x1p40), 1, jet));
}

}  // namespace
