/*
 * Pins the exact text formatDefault and formatGeneral return for doubles, from NaN and infinities
 * to values that need an exponent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "output/number_format.hpp"

using corvane::formatDefault;
using corvane::formatGeneral;

namespace {

TEST(NumberFormat, NaNHasNoSignAndInfinitiesKeepTheirs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Negation flips only the NaN's sign bit, which printf-style output may show as "-nan".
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
    // Six significant digits: exponent 6 reaches the precision, so the notation turns scientific
    // and 1.234567 rounds to 1.23457.
    EXPECT_EQ(formatDefault(1234567.0), "1.23457e+06");
    EXPECT_EQ(formatDefault(0.00001), "1e-05");
    EXPECT_EQ(formatGeneral(2.0, 15), "2");
    EXPECT_EQ(formatGeneral(0.5, 15), "0.5");
    // The root is 1.7320508075688772..., so the fifteenth digit rounds up from 7 to 8.
    EXPECT_EQ(formatGeneral(std::sqrt(3.0), 15), "1.73205080756888");
}

}  // namespace
