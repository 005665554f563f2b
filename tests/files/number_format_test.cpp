#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <limits>
#include <random>
#include <vector>

#include "files/number_format.hpp"
#include "test_support.hpp"

using corvane::formatDefault;
using corvane::formatGeneral;

namespace {

TEST(NumberFormat, NaNHasNoSignAndInfinitiesKeepTheirs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatDefault(-nan), "nan");
    EXPECT_EQ(formatDefault(nan), "nan");
    EXPECT_EQ(formatGeneral(std::copysign(nan, -1.0), 15), "nan");
    EXPECT_EQ(formatDefault(inf), "inf");
    EXPECT_EQ(formatDefault(-inf), "-inf");
}

TEST(NumberFormat, StreamDefaultAndFifteenDigits) {
    EXPECT_EQ(formatDefault(1.41421), "1.41421");
    EXPECT_EQ(formatDefault(1000.0), "1000");
    EXPECT_EQ(formatDefault(0.0), "0");
    EXPECT_EQ(formatDefault(-0.0), "-0");
    EXPECT_EQ(formatDefault(1234567.0), "1.23457e+06");
    EXPECT_EQ(formatDefault(0.00001), "1e-05");
    EXPECT_EQ(formatGeneral(2.0, 15), "2");
    EXPECT_EQ(formatGeneral(0.5, 15), "0.5");
    EXPECT_EQ(formatGeneral(std::sqrt(3.0), 15), "1.73205080756888");
}

// The integer path for fixed notation must give the C library's text to the
// last digit: random values across its whole range, exact ties at the rounding
// digit (which printf rounds to even), carries into a new digit, and values
// on both sides of the switch to exponent notation.
TEST(NumberFormat, FixedNotationPathMatchesPrintf) {
    std::vector<double> values;
    std::mt19937_64 random(77);
    std::uniform_int_distribution<int> exponent(1023 - 20, 1023 + 56);
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t bits = (random() & ((std::uint64_t{1} << 52) - 1)) |
                                   (static_cast<std::uint64_t>(exponent(random)) << 52);
        values.push_back(std::bit_cast<double>(bits));
    }
    for (int n = 1; n <= 70; ++n) {
        for (const long long k : {1LL, 3LL, 5LL, 7LL, 12345LL, 99999LL, 123456789LL}) {
            values.push_back(std::ldexp(static_cast<double>(k), -n));
        }
    }
    for (const double base : {123456.5, 123457.5, 999999.5, 99999950000000.5, 123456789012345.5,
                              123456789012346.5, 999999999999999.5, 0.0001, 0.00009999999999999999,
                              9.5, 99.5, 0.125, 0.375, 1e14, 1e15, 999999.4999, 100000.0}) {
        values.push_back(base);
        values.push_back(std::nextafter(base, 0.0));
        values.push_back(std::nextafter(base, 1e300));
    }
    int mismatches = 0;
    for (const double magnitude : values) {
        for (const double x : {magnitude, -magnitude}) {
            for (const int precision : {1, 2, 6, 9, 15, 16, 17}) {
                const std::string fast = corvane::formatGeneral(x, precision);
                if (fast != printfG(x, precision) && ++mismatches <= 10) {
                    ADD_FAILURE() << printfG(x, 17) << " at precision " << precision << ": "
                                  << fast << " vs " << printfG(x, precision);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A stated bound is rounded up in its last digit: the exact decimal value of
// each double (worked out by hand from its binary value) against the text.
TEST(NumberFormat, UpperBoundsAreRoundedUpInTheirLastDigit) {
    struct Case {
        double x;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {8.16334711640388e-11, 3, "8.17e-11"},  // nearest would be 8.16e-11
        {4.191838e-07, 3, "4.2e-07"},           // 4.19|1838 raised to 4.20
        {0.5, 3, "0.5"},                        // exact: nothing to raise
        {0.25, 1, "0.3"},
        {1.0, 3, "1"},
        {0.1, 3, "0.101"},                      // the double 0.1 is 0.1000000000000000055...
        {0.125, 2, "0.13"},                     // a tie rounds up too
        {0.00999, 2, "0.01"},                   // the carry gives a new digit
        {999.01, 3, "1e+03"},
        {9.5, 1, "1e+01"},
        {1e-320, 3, "1e-320"},                  // the subnormal is 9.99988867182683e-321
        {123456.7, 6, "123457"},
        {3.0e300, 2, "3.1e+300"},               // 3e300 as a double lies above 3e300
        {0.0, 3, "0"},
    };
    for (const Case& c : cases) {
        const std::string text = corvane::formatUpperBound(c.x, c.precision);
        EXPECT_EQ(text, c.text) << c.x;
        // Never below x: the double nearest the text is at least x.
        EXPECT_GE(std::strtod(text.c_str(), nullptr), c.x) << c.x;
    }
}

}  // namespace
