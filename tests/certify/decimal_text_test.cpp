/*
 * Checks the texts of two number writers against tables of expected strings, each in plain and in
 * Mathematica notation, chosen by the last argument. upperBoundText rounds a double up to a number
 * of significant digits, and scaledDecimalText writes m times 10^k without adding or losing
 * digits. The nameOf overloads turn the table values into test names.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "certify/arb_ball.hpp"
#include "certify/decimal_text.hpp"

namespace {

// A test name from a number: digits, letters and "_", with "." as "p" and
// "-" as "m" (1e-16 reads 1em16).
std::string nameOf(const std::string& text) {
    std::string name;
    for (const char c : text) {
        if (c == '.') name += 'p';
        else if (c == '-') name += 'm';
        else if (c == '+') continue;
        else name += c;
    }
    return name;
}

// The shortest text that reads back as the value.
std::string nameOf(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars writes
    // no terminating zero, hence the string is built from the pointer range.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return nameOf(std::string(text, end));
}

using corvane::certify::Fmpz;
using corvane::certify::scaledDecimalText;
using corvane::certify::upperBoundText;

struct BoundCase {
    double value;
    int digits;
    const char* plain;
    const char* mathematica;
};

class UpperBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(UpperBounds, AreRoundedUp) {
    const auto& c = GetParam();
    EXPECT_EQ(upperBoundText(c.value, c.digits, false), c.plain);
    EXPECT_EQ(upperBoundText(c.value, c.digits, true), c.mathematica);
}

// The rounding looks at the exact binary value, so a double just above a short decimal goes up a
// step, while exact values such as 0.5 and 100 stay. A carry moves the exponent: 9.999 to 2 digits
// becomes 10, written 1.0e+01.
INSTANTIATE_TEST_SUITE_P(
    Values, UpperBounds,
    ::testing::Values(BoundCase{0.0, 3, "0", "0"},
                      // 1e-16 as a double is 9.99999999999999979e-17: rounded up it reads 1.00e-16
                      BoundCase{1e-16, 3, "1.00e-16", "1.00*^-16"},
                      BoundCase{1.234, 3, "1.24e+00", "1.24*^0"},
                      // 1.23 as a double lies just below 1.23, its successor just above
                      BoundCase{1.23, 3, "1.23e+00", "1.23*^0"},
                      BoundCase{1.2300000000000002, 3, "1.24e+00", "1.24*^0"},
                      BoundCase{0.5, 2, "5.0e-01", "5.0*^-1"},
                      BoundCase{9.999, 2, "1.0e+01", "1.0*^1"},
                      // 7e-15 as a double lies just above 7e-15
                      BoundCase{7e-15, 3, "7.01e-15", "7.01*^-15"},
                      BoundCase{3.0e-60, 2, "3.1e-60", "3.1*^-60"},
                      BoundCase{123456.0, 3, "1.24e+05", "1.24*^5"},
                      BoundCase{100.0, 3, "1.00e+02", "1.00*^2"}),
    [](const auto& info) {
        return nameOf(info.param.value) + "_to" + std::to_string(info.param.digits) + "Digits";
    });

struct ScaledCase {
    long m;
    long k;
    const char* plain;
    const char* mathematica;
};

class ScaledDecimals : public ::testing::TestWithParam<ScaledCase> {};

// Trailing zeros of m are kept as digits: 17320 with k = -4 gives 1.7320. The number after
// Mathematica's backtick is the precision, here 5 digits. Zero has no relative precision, so it
// takes a double backtick and the accuracy -k instead.
TEST_P(ScaledDecimals, WriteOnlyTheDigitsOfM) {
    const auto& c = GetParam();
    Fmpz m;
    fmpz_set_si(m, c.m);
    EXPECT_EQ(scaledDecimalText(m, c.k, false), c.plain);
    EXPECT_EQ(scaledDecimalText(m, c.k, true), c.mathematica);
}

// A positive k needs an exponent, since 12300000 would show zeros that m does not have; 123 with k
// = 5 gives 1.23e+07.
INSTANTIATE_TEST_SUITE_P(
    Values, ScaledDecimals,
    ::testing::Values(ScaledCase{17320, -4, "1.7320", "1.7320`5"},
                      ScaledCase{-17320, -4, "-1.7320", "-1.7320`5"},
                      ScaledCase{5, -3, "0.005", "0.005`1"},
                      ScaledCase{770, -7, "0.0000770", "0.0000770`3"},
                      ScaledCase{0, -3, "0.000", "0``3"},
                      ScaledCase{0, 0, "0", "0``0"},
                      ScaledCase{42, 0, "42", "42`2"},
                      ScaledCase{123, 5, "1.23e+07", "1.23`3*^7"},
                      ScaledCase{123, -12, "1.23e-10", "1.23`3*^-10"},
                      ScaledCase{-7, -20, "-7e-20", "-7`1*^-20"}),
    [](const auto& info) {
        // The sign survives as "m", so 17320 and -17320 get different names.
        return nameOf(std::to_string(info.param.m)) + "_times10to" +
               nameOf(std::to_string(info.param.k));
    });

}  // namespace
