/*
 * Pins down the Mathematica output at two levels. Single numbers are compared with fixed texts and
 * then, over several hundred thousand doubles, with a form rebuilt from printf, which serves as an
 * independent reference. Whole files from writeMathematica are then compared character by
 * character, because commas, braces and line breaks depend on which sections are on and how many
 * entries they hold. If a number test and a file test fail together, look at the number format
 * first, since the file texts contain such numbers.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "files/number_format.hpp"
#include "output/mathematica_format.hpp"
#include "output/result_writers.hpp"
#include "output_test_support.hpp"

using namespace corvane;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// What Mathematica needs, built from the C library's own %.15g text: the "e"
// replaced by "*10^" and the exponent as a sign and three digits.
std::string mathematicaFromPrintf(double x) {
    const std::string text = printfG(x, 15);
    const std::size_t e = text.find('e');
    // Text without an "e" is in fixed notation and already has Mathematica's form, as "0.0001"
    // does.
    if (e == std::string::npos) return text;
    // strtol takes the sign and skips leading zeros, so "e-05" gives -5 and "e+15" gives 15.
    const long exponent = std::strtol(text.c_str() + e + 1, nullptr, 10);
    char tail[16];
    // The width of 4 includes the forced sign, so -5 becomes "-005", 15 becomes "+015" and 308
    // becomes "+308". A double's exponent never needs more than three digits, so tail has room to
    // spare.
    std::snprintf(tail, sizeof tail, "%+04ld", exponent);
    return text.substr(0, e) + "*10^" + tail;
}

TEST(FormatMathematicaReal, Examples) {
    struct Case {
        double value;
        const char* text;
    };
    // Trailing zeros are dropped as %g drops them: the square root of 2 rounds to 1.41421356237310
    // at fifteen digits and is therefore expected with only fourteen.
    const Case cases[] = {
        {0.0, "0"},
        {0.5, "0.5"},
        {-1.5, "-1.5"},
        {2.0, "2"},
        {1e-4, "0.0001"},
        {1.5e-5, "1.5*10^-005"},
        {1e14, "100000000000000"},
        {1e15, "1*10^+015"},
        {-2e20, "-2*10^+020"},
        {1.0 / 3.0, "0.333333333333333"},
        {std::sqrt(2.0), "1.4142135623731"},
        // Rounding to 15 digits can carry into the next decade, and the
        // exponent is the one after rounding.
        {999999999999999.9, "1*10^+015"},
        {0.000099999999999999999, "0.0001"},
        {1e100, "1*10^+100"},
        {DBL_MAX, "1.79769313486232*10^+308"},
        {-DBL_MIN, "-2.2250738585072*10^-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247*10^-324"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatMathematicaReal(c.value), c.text) << "value " << printfG(c.value, 17);
    }
}

TEST(FormatMathematicaReal, NotFiniteValuesAreMathematicaSymbols) {
    EXPECT_EQ(formatMathematicaReal(nan), "Indeterminate");
    EXPECT_EQ(formatMathematicaReal(-nan), "Indeterminate");
    // Sign bit set, exponent bits all ones and a nonzero fraction: a negative NaN whose quiet bit
    // is clear. Neither the sign nor the payload may reach the text.
    EXPECT_EQ(formatMathematicaReal(std::bit_cast<double>(0xfff0000000000001ULL)), "Indeterminate");
    EXPECT_EQ(formatMathematicaReal(inf), "Infinity");
    EXPECT_EQ(formatMathematicaReal(-inf), "-Infinity");
}

TEST(FormatMathematicaComplex, ImaginaryPartKeepsItsSign) {
    // The sign stays behind "I*" and the joining "+" is fixed, so a negative imaginary part gives
    // "+I*-2" and not "-I*2".
    EXPECT_EQ(formatMathematicaComplex({1, -2}), "1+I*-2");
    EXPECT_EQ(formatMathematicaComplex({0, 2}), "0+I*2");
    EXPECT_EQ(formatMathematicaComplex({1.5e-5, -1e15}), "1.5*10^-005+I*-1*10^+015");
    EXPECT_EQ(formatMathematicaComplex({nan, -inf}), "Indeterminate+I*-Infinity");
}

// The writers take their digits from std::to_chars; that text must be the
// C library's %g text for every finite double.
TEST(FormatMathematicaReal, MatchesPrintfOverManyValues) {
    // Negative zero is listed because printf writes it as "-0", so the formatters have to keep the
    // sign of zero as well.
    std::vector<double> values = {0.0, -0.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, DBL_EPSILON,
                                  std::numeric_limits<double>::denorm_min()};
    // The range overshoots the small end on purpose: 10^-325 underflows to 0, and its upper
    // neighbour is the smallest denormal. At 308 the products with 5 and 9.99... overflow to
    // infinity and are skipped by the finite check below. The neighbours and the factors just
    // under 10 probe rounding that carries into the next decade.
    for (int exponent = -325; exponent <= 308; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (const double v : {power, std::nextafter(power, 0.0), std::nextafter(power, inf),
                               5 * power, 9.999999999999995 * power, 9.9999999999999995 * power}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    // The fixed seed makes each run test the same values, so a reported mismatch can be
    // reproduced.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200000; ++i) values.push_back(std::bit_cast<double>(random()));
    // Random bit patterns spread over the whole exponent range and seldom land near 1. This second
    // set stays between 1e-20 and 1e20, where the switches between fixed and exponent notation at
    // 1e-4, 1e6 and 1e15 lie.
    std::uniform_real_distribution<double> decade(-20.0, 20.0);
    for (int i = 0; i < 200000; ++i) values.push_back(std::pow(10.0, decade(random)));
    std::uniform_int_distribution<int> small(-100000, 100000);
    // Multiples of 1/1024 are exact in binary and can be exact ties when rounded to six digits:
    // 1/1024 = 0.0009765625 has seven significant digits, the last a 5. Such ties show a
    // difference in the rounding rule.
    for (int i = 0; i < 20000; ++i) values.push_back(small(random) / 1024.0);

    int mismatches = 0;
    for (const double x : values) {
        // Infinities and NaNs come from the random bits and the overflowing products. They have to
        // be left out because the formatter writes them as symbols, while the printf reference
        // would give "inf" or "nan".
        if (!std::isfinite(x)) continue;
        const bool same = formatGeneral(x, 15) == printfG(x, 15) &&
                          formatGeneral(x, 6) == printfG(x, 6) &&
                          formatMathematicaReal(x) == mathematicaFromPrintf(x);
        // Only the first ten differences are printed, but the count goes on, so the final check
        // shows how widespread a failure is.
        if (!same && ++mismatches <= 10) {
            ADD_FAILURE() << "differs from printf for " << printfG(x, 17) << ": "
                          << formatMathematicaReal(x) << " vs " << mathematicaFromPrintf(x);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(WriteMathematica, ExampleWithRaysForOneHalf) {
    // The cusp opens each ray list, so two stored ray points give three entries. The fraction 0/1
    // has no rays and appears in the boundary list only.
    EXPECT_EQ(writtenFile(smallComputation(), &writeMathematica),
              "maskitbdy = {\n"
              "{0,1,2,3},\n"
              "{\n"
              "{0+I*2,0/1},\n"
              "{1+I*1.5,1/2}\n"
              "},\n"
              "{\n"
              "{1/2,\n"
              "{1+I*1.5, 1+I*2, 1+I*3.5}}\n"
              "},\n"
              "{\n"
              "{1/2,\n"
              "{1+I*1.5, 1+I*1, 1+I*0.5}}\n"
              "}\n"
              "};\n");
}

TEST(WriteMathematica, SectionsFollowTheFlags) {
    struct Case {
        bool pray, nray;
        bool emptyRays;
        const char* tail;  // everything after the boundary list's closing brace
    };
    const Case cases[] = {
        {false, false, false, "}\n};\n"},
        {true, false, false, "},\n{\n{1/2,\n{1+I*1.5, 1+I*2, 1+I*3.5}}\n}\n};\n"},
        {false, true, false, "},\n{\n{1/2,\n{1+I*1.5, 1+I*1, 1+I*0.5}}\n}\n};\n"},
        // A section without any ray holds one empty line.
        {true, true, true, "},\n{\n\n},\n{\n\n}\n};\n"},
    };
    const std::string head = "maskitbdy = {\n{0,1,2,3},\n{\n{0+I*2,0/1},\n{1+I*1.5,1/2}\n";
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        // A fresh computation for each case, because the flags and the cleared rays of one case
        // must not carry over to the next.
        SliceComputation computation = smallComputation();
        computation.pray = c.pray;
        computation.nray = c.nray;
        if (c.emptyRays) {
            computation.positiveRays.clear();
            computation.negativeRays.clear();
        }
        const std::string name = scratch.file("bdy.m");
        ASSERT_TRUE(writeMathematica(computation, name).ok);
        EXPECT_EQ(readFile(name), head + c.tail) << "pray " << c.pray << " nray " << c.nray;
    }
}

TEST(WriteMathematica, SeveralRaysAreSeparatedAndOnePointHasNoComma) {
    SliceComputation computation(&maskitFamily());
    computation.points = {{{1, 3}, {0.5, 2}}, {{1, 2}, {1, 1.5}}};
    // The first argument is the index into points, so these rays belong to 1/3 and 1/2 in that
    // order. The expected text shows each ray led by its own cusp.
    computation.positiveRays.assign(0, {{0.5, 2.5}});
    computation.positiveRays.assign(1, {{1, 2}});
    computation.viewport = {-0.5, 1e-5, 2e15, 3};
    computation.nray = false;
    ScratchDirectory scratch;
    const std::string name = scratch.file("bdy.m");
    ASSERT_TRUE(writeMathematica(computation, name).ok);
    EXPECT_EQ(readFile(name),
              "maskitbdy = {\n"
              "{-0.5,1*10^-005,2*10^+015,3},\n"
              "{\n"
              "{0.5+I*2,1/3},\n"
              "{1+I*1.5,1/2}\n"
              "},\n"
              "{\n"
              "{1/3,\n"
              "{0.5+I*2, 0.5+I*2.5}},\n"
              "{1/2,\n"
              "{1+I*1.5, 1+I*2}}\n"
              "}\n"
              "};\n");

    // Shrinking to one point leaves the ray stored for index 1 without a cusp; pray is switched
    // off next, so no ray section is written. The single boundary entry must then end without a
    // comma.
    computation.points.resize(1);
    computation.pray = false;
    computation.points[0].mu = {nan, -inf};
    ASSERT_TRUE(writeMathematica(computation, name).ok);
    EXPECT_EQ(readFile(name),
              "maskitbdy = {\n{-0.5,1*10^-005,2*10^+015,3},\n{\n"
              "{Indeterminate+I*-Infinity,1/3}\n}\n};\n");
}

}  // namespace
