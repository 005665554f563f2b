// The discs of doubles against Arb at 512 bits: every operation's disc holds
// the exact results at its inputs' midpoints and on their edges, on random
// inputs and on the hard ones (cancellation, near overflow, subnormal radii
// and midpoints); the walk of the trace in discs holds the traces Arb
// computes at 256 bits, at points and over squares; and where a disc cannot
// be formed (beyond the double range) the walk says so and Arb's ball is
// taken.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "certify/arb_ball.hpp"
#include "certify/ball_trace.hpp"
#include "certify/double_ball.hpp"

namespace {

using corvane::Fraction;
using corvane::SternBrocotPath;
using corvane::certify::Acb;
using corvane::certify::Arb;
using corvane::certify::DoubleBall;

constexpr slong highPrecision = 512;

// z as an exact Arb ball.
void exact(double re, double im, acb_ptr z) { acb_set_d_d(z, re, im); }

// Whether every point of the ball z lies in the disc d, in Arb at 512 bits:
// |z - m| + the radius of z <= rad, on upper bounds.
bool discHolds(const DoubleBall& d, acb_srcptr z) {
    Acb gap, m;
    exact(d.re, d.im, m);
    acb_sub(gap, z, m, highPrecision);
    Arb modulus, rad;
    acb_abs(modulus, gap, highPrecision);
    arb_set_d(rad, d.rad);
    return arb_le(modulus, rad) != 0;
}

// Points of a disc's edge (and its centre): a + r e^(i pi k / 4), each an
// Arb ball that holds the point.
std::vector<Acb*> edgePoints(const DoubleBall& a, std::vector<Acb>& storage) {
    std::vector<Acb*> points;
    for (int k = 0; k <= 8; ++k) {
        Acb& z = storage[k];
        exact(a.re, a.im, z);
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
        points.push_back(&z);
    }
    return points;
}

enum class Op { add, sub, mul, mulReal };

// Each operation's disc holds op(z, w) for z and w on the edges and at the
// centres of the inputs (the disc is convex and the extreme results of a
// product of discs lie on their edges, so these catch a radius too small in
// any direction), unless the result is not finite, which the caller must
// then not use.
void expectEncloses(const DoubleBall& a, const DoubleBall& b, Op op, const char* what) {
    using namespace corvane::certify;
    DoubleBall r;
    switch (op) {
        case Op::add:
            r = add(a, b);
            break;
        case Op::sub:
            r = sub(a, b);
            break;
        case Op::mul:
            r = mul(a, b);
            break;
        case Op::mulReal:
            r = mulReal(a, b.re);
            break;
    }
    if (!finite(r)) return;
    EXPECT_GE(r.rad, 0.0) << what;
    std::vector<Acb> za(9), zb(9);
    const DoubleBall bExact = op == Op::mulReal ? DoubleBall{b.re, 0.0, 0.0} : b;
    for (Acb* z : edgePoints(a, za)) {
        for (Acb* w : edgePoints(bExact, zb)) {
            Acb result;
            switch (op) {
                case Op::add:
                    acb_add(result, *z, *w, highPrecision);
                    break;
                case Op::sub:
                    acb_sub(result, *z, *w, highPrecision);
                    break;
                case Op::mul:
                case Op::mulReal:
                    acb_mul(result, *z, *w, highPrecision);
                    break;
            }
            ASSERT_TRUE(discHolds(r, result))
                << what << ": (" << a.re << ", " << a.im << " +- " << a.rad << ") op (" << b.re
                << ", " << b.im << " +- " << b.rad << ") gave (" << r.re << ", " << r.im << " +- "
                << r.rad << ")";
        }
    }
}

TEST(DoubleBall, RandomOperandsAcrossTheExponentRange) {
    std::mt19937_64 random(20270102);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    std::uniform_int_distribution<int> radiusExponent(-60, 0);
    auto ball = [&] {
        const int e = exponent(random);
        DoubleBall x{std::ldexp(unit(random), e), std::ldexp(unit(random), e + exponent(random) / 30), 0.0};
        // a third exact points, the rest with radii up to the midpoint's size
        if (random() % 3 != 0) x.rad = std::ldexp(std::fabs(unit(random)), e + radiusExponent(random));
        return x;
    };
    for (int i = 0; i < 400; ++i) {
        const DoubleBall a = ball(), b = ball();
        for (Op op : {Op::add, Op::sub, Op::mul, Op::mulReal}) expectEncloses(a, b, op, "random");
    }
}

TEST(DoubleBall, HardOperands) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double big = 0x1p510;
    const double u = 0x1p-53;
    struct Case {
        const char* what;
        DoubleBall a, b;
    };
    const Case cases[] = {
        // The real part of the product cancels to its last bits: 1 + u and
        // 1 - u squared differ by 4u only.
        {"cancelling product", {1.0 + 2 * u, 1.0 - 2 * u, 0.0}, {1.0 + 2 * u, 1.0 + 2 * u, 0.0}},
        {"cancelling sum", {1.0, 1e-17, 0.0}, {-1.0 + 2 * u, 3.0, 0.0}},
        {"cancelling with radii", {3.0, 3.0, 1e-30}, {3.0, -3.0 + 1e-15, 1e-30}},
        // near overflow: finite results must enclose, the rest say so
        {"near overflow", {big, big, 0.0}, {big, -big, 1.0}},
        {"over the top", {0x1p600, 1.0, 0.0}, {0x1p600, 0.0, 0.0}},
        {"huge radius", {1.0, 0.0, 0x1p1000}, {1.0, 1.0, 0x1p1000}},
        // subnormal radii and midpoints, and products that underflow
        {"subnormal radii", {0.5, 0.25, tiny}, {3.0, -1.0, 8 * tiny}},
        {"subnormal midpoints", {5 * tiny, -3 * tiny, 0.0}, {7 * tiny, tiny, tiny}},
        {"underflowing product", {0x1p-540, 0x1p-541, 0.0}, {0x1p-540, -0x1p-539, 0.0}},
        {"tiny times large", {0x1p-1060, 0.0, 0x1p-1070}, {0x1p1000, 0x1p999, 0.0}},
        {"zeros", {0.0, -0.0, 0.0}, {-0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        for (Op op : {Op::add, Op::sub, Op::mul, Op::mulReal}) expectEncloses(c.a, c.b, op, c.what);
    }
    // Beyond the range the result is not finite, never a wrong finite disc.
    EXPECT_FALSE(finite(corvane::certify::mul(DoubleBall{0x1p600, 0.0, 0.0}, DoubleBall{0x1p600, 0.0, 0.0})));
    EXPECT_FALSE(finite(corvane::certify::mul(DoubleBall{1.0, 0.0, 0x1p1000}, DoubleBall{1.0, 0.0, 0x1p1000})));
}

TEST(DoubleBall, ConversionsHoldTheirBalls) {
    // An Arb ball whose midpoint is not a double: the disc holds it all.
    Acb x, third;
    acb_set_si(x, 1);
    acb_div_ui(x, x, 3, 200);
    arb_add_error_2exp_si(acb_imagref(x), -70);
    const DoubleBall d = corvane::certify::fromAcb(x);
    ASSERT_TRUE(finite(d));
    EXPECT_TRUE(discHolds(d, x));
    // and back: the Arb ball holds the disc's every point
    Acb back;
    corvane::certify::toAcb(d, back);
    std::vector<Acb> storage(9);
    for (Acb* z : edgePoints(d, storage)) EXPECT_TRUE(acb_contains(back, *z));
    // outside the double range: not finite
    Acb huge;
    acb_one(huge);
    acb_mul_2exp_si(huge, huge, 5000);
    EXPECT_FALSE(finite(corvane::certify::fromAcb(huge)));
}

// The walk in discs holds Arb's 256-bit traces: at points (where Arb's ball
// is tight, about the true value) and at points inside squares (the disc
// over the square must hold every one), for the plain and the rescaled
// recursion, to order 5, on words with long runs and neighbours of large
// denominator.
TEST(DoubleBallWalk, HoldsTheTracesArbComputes) {
    struct Case {
        Fraction fraction;
        double re, im;  // a point near the cusp (mu), or u for the rescaled
        double halfWidth;
    };
    const Case cases[] = {
        {{3, 7}, 0.86, 1.73, 1e-3},         {{1, 200}, 0.00001, 1.9997, 1e-7},
        {{77, 200}, 0.7184, 1.6217, 1e-6},  {{499, 1000}, 0.99999937, 1.73200523, 1e-8},
        {{377, 987}, 0.764, 1.64, 1e-9},    {{1, 1000}, 0.0000002, 1.99999, 1e-9},
    };
    constexpr int order = 5;
    for (const Case& c : cases) {
        const SternBrocotPath path(c.fraction);
        for (bool rescaled : {false, true}) {
            // the rescaled trace at u well inside its disc |u| < 1/2
            const double re = rescaled ? 0.01 : c.re, im = rescaled ? -0.3 : c.im;
            const double h = rescaled ? 1e-3 : c.halfWidth;
            Acb square;
            acb_set_d_d(square, re, im);
            mag_set_d(arb_radref(acb_realref(square)), h);
            mag_set_d(arb_radref(acb_imagref(square)), h);
            Acb overSquare[order + 1];
            const bool formed = rescaled
                                    ? corvane::certify::rescaledTaylorDouble(c.fraction, square, order, overSquare)
                                    : corvane::certify::traceTaylorDouble(path, square, order, overSquare);
            ASSERT_TRUE(formed) << c.fraction.p << "/" << c.fraction.q;
            for (double dx : {-1.0, 0.0, 0.7}) {
                for (double dy : {-1.0, 0.3, 1.0}) {
                    Acb point;
                    acb_set_d_d(point, re + dx * h, im + dy * h);
                    Acb atPoint[order + 1], truth[order + 1];
                    if (rescaled) {
                        ASSERT_TRUE(corvane::certify::rescaledTaylorDouble(c.fraction, point, order, atPoint));
                        corvane::certify::rescaledTaylorBall(c.fraction, point, 256, order, truth);
                    } else {
                        ASSERT_TRUE(corvane::certify::traceTaylorDouble(path, point, order, atPoint));
                        corvane::certify::traceTaylorBall(path, point, 256, order, truth);
                    }
                    for (int k = 0; k <= order; ++k) {
                        // the truth ball is tight at a point: its radius is far
                        // below the doubles' rounding
                        EXPECT_TRUE(acb_contains(atPoint[k], truth[k]))
                            << c.fraction.p << "/" << c.fraction.q << " coefficient " << k
                            << (rescaled ? " rescaled" : "") << " at a point";
                        EXPECT_TRUE(acb_contains(overSquare[k], truth[k]))
                            << c.fraction.p << "/" << c.fraction.q << " coefficient " << k
                            << (rescaled ? " rescaled" : "") << " over the square";
                    }
                }
            }
        }
    }
}

TEST(DoubleBallWalk, OutsideTheDoubleRangeArbIsTaken) {
    // tr W_{1/200} at mu = 2^40 i is about 2^8000: no disc of doubles holds
    // it, the walk says so, and traceTaylor gives Arb's finite ball.
    const SternBrocotPath path(Fraction{1, 200});
    Acb mu, ball[2], arb[2];
    acb_set_d_d(mu, 0.0, 0x1p40);
    EXPECT_FALSE(corvane::certify::traceTaylorDouble(path, mu, 1, ball));
    corvane::certify::traceTaylor(path, mu, 64, 1, ball, true);
    corvane::certify::traceTaylorBall(path, mu, 64, 1, arb);
    for (int k = 0; k <= 1; ++k) {
        EXPECT_TRUE(acb_is_finite(ball[k]));
        EXPECT_TRUE(acb_equal(ball[k], arb[k]));
    }
}

}  // namespace
