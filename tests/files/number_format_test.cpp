#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

}  // namespace
