/*
 * Checks complex arithmetic to the last digit, since EXPECT_EQ allows no rounding tolerance.
 * Finite quotients exercise both ways of scaling the divisor, and then come zero, NaN and infinite
 * divisors. Because == can neither match a NaN nor separate 0.0 from -0.0, those cases go through
 * bothNaN, std::isnan and sameBits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "slice/complex.hpp"

using corvane::Complex;

namespace {

bool bothNaN(Complex z) { return std::isnan(z.re) && std::isnan(z.im); }

TEST(Complex, ProductSumDifferenceAndScaling) {
    const Complex a{1.5, -2.0}, b{-0.5, 3.0};
    const Complex product = a * b;
    EXPECT_EQ(product.re, 1.5 * -0.5 - (-2.0) * 3.0);
    EXPECT_EQ(product.im, 1.5 * 3.0 + (-2.0) * -0.5);
    EXPECT_EQ((a + b).re, 1.0);
    EXPECT_EQ((a - b).im, -5.0);
    EXPECT_EQ((a * 2.0).im, -4.0);
    EXPECT_EQ(corvane::I.re, 0.0);
    EXPECT_EQ(corvane::I.im, 1.0);
}

TEST(Complex, QuotientDividesOutTheLargerPart) {
    // |d| < |c|: r = d/c, w = c + r*d.
    const Complex q1 = Complex{3, 4} / Complex{2, 1};
    const double r1 = 1.0 / 2.0, w1 = 2.0 + r1 * 1.0;
    // With r1 = 0.5 and w1 = 2.5 this is 5 / 2.5 = 2, and the imaginary part is 2.5 / 2.5 = 1.
    EXPECT_EQ(q1.re, (3 + 4 * r1) / w1);
    EXPECT_EQ(q1.im, (4 - 3 * r1) / w1);
    // |d| >= |c|: r = c/d, w = d + r*c.
    const Complex q2 = Complex{3, 4} / Complex{1, 2};
    const double r2 = 0.5, w2 = 2.0 + r2 * 1.0;
    EXPECT_EQ(q2.re, (3 * r2 + 4) / w2);
    EXPECT_EQ(q2.im, (4 * r2 - 3) / w2);
    // (1+2i)/(1+2i) is exactly 1 by this rule.
    const Complex one = Complex{1, 2} / Complex{1, 2};
    EXPECT_EQ(one.re, 1.0);
    EXPECT_EQ(one.im, 0.0);
    // The real part of the divisor is 0, so r = 0 and w = 1e-8, and no square of 1e-8 is formed.
    const Complex byI = Complex{0, 1e-8} / Complex{0, 1e-8};
    EXPECT_EQ(byI.re, 1.0);
}

TEST(Complex, QuotientByZeroOrNaNIsNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Equal zero parts take the |d| >= |c| case, where r = 0/0 is already NaN and spreads to both
    // parts.
    EXPECT_TRUE(bothNaN(Complex{1, 1} / Complex{0, 0}));
    EXPECT_TRUE(bothNaN(Complex{1, 1} / Complex{-0.0, 0}));
    EXPECT_TRUE(bothNaN(Complex{0, 0} / Complex{0, 0}));
    EXPECT_TRUE(bothNaN(Complex{1, 1} / Complex{nan, 1}));
    EXPECT_TRUE(bothNaN(Complex{1, 1} / Complex{1, nan}));
    // w = inf + (inf/inf)*inf is NaN.
    EXPECT_TRUE(bothNaN(Complex{1, 1} / Complex{inf, inf}));
    // A finite quotient stays finite: 1/inf is 0.
    const Complex tiny = Complex{1, 0} / Complex{inf, 0};
    EXPECT_EQ(tiny.re, 0.0);
}

TEST(Complex, ModulusIsScaledAndNaNAware) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(corvane::abs(Complex{3, 4}), 5.0);
    // Squaring 3e300 would overflow to infinity and squaring 3e-300 would underflow to 0, so a
    // plain sqrt(re*re + im*im) fails here.
    EXPECT_EQ(corvane::abs(Complex{3e300, 4e300}), 5e300);
    EXPECT_EQ(corvane::abs(Complex{3e-300, 4e-300}), 5e-300);
    EXPECT_TRUE(std::isnan(corvane::abs(Complex{nan, 0})));
    // NaN wins over infinity here, unlike std::hypot, which returns infinity for this pair.
    EXPECT_TRUE(std::isnan(corvane::abs(Complex{inf, nan})));
    EXPECT_EQ(corvane::abs(Complex{-inf, 1}), inf);
}

TEST(Complex, SameBitsTellsSignedZerosApart) {
    EXPECT_TRUE(corvane::sameBits(Complex{0.0, 1.0}, Complex{0.0, 1.0}));
    EXPECT_FALSE(corvane::sameBits(Complex{0.0, 1.0}, Complex{-0.0, 1.0}));
}

}  // namespace
