// The strict command-line number reader shared by corvane-certify and
// corvane-limit: each text either gives exactly the value a reader of
// decimals gives, or is refused.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "files/number_text.hpp"

namespace corvane {
namespace {

// A marker is put in the variable before each read, so a value that was stored can be told from
// one left alone.
TEST(NumberText, DoublesAreReadWholeAndFiniteOrRefused) {
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    // Overflow and underflow are treated differently: 1e309 is refused, while 1e-400 is accepted
    // as 0. strtod can report ERANGE for both, so refusing on that error alone would break the
    // small cases. It also takes "inf", "nan", "0x10", a leading blank and a leading plus, all
    // refused here.
    const Case cases[] = {
        {"1.9", true, 1.9},
        {"-0.5", true, -0.5},
        {"1e-3", true, 1e-3},
        {"2E10", true, 2e10},
        {".5", true, 0.5},
        {"5.", true, 5.0},
        {"1.7976931348623157e308", true, 1.7976931348623157e308},
        {"4.9e-324", true, 4.9e-324},  // the least subnormal
        {"1e-400", true, 0.0},         // underflow, as the C library rounds it
        {"1e309", false, 0},           // beyond the range of a double
        {"-1e309", false, 0},
        {"inf", false, 0},
        {"-inf", false, 0},
        {"infinity", false, 0},
        {"nan", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"\t1", false, 0},
        {"1,", false, 0},
        {"1x", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"e5", false, 0},
    };
    for (const Case& c : cases) {
        // No accepted case has the value -7, so a reader that returns true without storing
        // anything fails too.
        double value = -7.0;
        EXPECT_EQ(readFiniteDouble(c.text, value), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            // The comparison is exact, so a result one rounding step away from the compiler's own
            // literal fails.
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, -7.0) << c.text << ": a refused text leaves the value alone";
        }
    }
}

TEST(NumberText, WholeNumbersAndFractionsAreReadWholeWithinTheirRange) {
    struct Case {
        const char* text;
        bool accepted;
        int value;
    };
    // The range passed below is -3 to 100 with both ends included: -3 and 100 are accepted, -4 and
    // 101 refused. The twenty-digit text exceeds even 64 bits and must not wrap round into the
    // range.
    const Case numbers[] = {
        {"0", true, 0},      {"42", true, 42},    {"-3", true, -3},   {"100", true, 100},
        {"101", false, 0},   {"-4", false, 0},    {"+5", false, 0},   {" 5", false, 0},
        {"5 ", false, 0},    {"5.0", false, 0},   {"1e2", false, 0},  {"", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : numbers) {
        int value = -7;
        EXPECT_EQ(readWholeNumber(c.text, -3, 100, value), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }

    struct FractionCase {
        const char* text;
        bool accepted;
        int p, q;
    };
    // Reading does not reduce: "2/4" gives 2 and 4. "-1/2" and "1/0" are refused by the lower
    // limits, 0 for p and 1 for q.
    const FractionCase fractions[] = {
        {"1/2", true, 1, 2},   {"2/4", true, 2, 4},   {"0/1", true, 0, 1},
        {"+1/2", false, 0, 0}, {"1/+2", false, 0, 0}, {"1/ 2", false, 0, 0},
        {"1 /2", false, 0, 0}, {" 1/2", false, 0, 0}, {"1/2 ", false, 0, 0},
        {"1/2/3", false, 0, 0}, {"1", false, 0, 0},   {"/2", false, 0, 0},
        {"1/", false, 0, 0},   {"1/0", false, 0, 0},  {"-1/2", false, 0, 0},
    };
    for (const FractionCase& c : fractions) {
        Fraction f{-7, -7};
        EXPECT_EQ(readFractionText(c.text, 0, 1000, 1, 1000, f), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(f.p, c.p) << c.text;
            EXPECT_EQ(f.q, c.q) << c.text;
        }
    }
}

TEST(NumberText, LowestTermsDividesOutTheCommonFactor) {
    struct Case {
        int p, q, p0, q0;
    };
    // The sign ends up on p, so 2/-4 gives -1/2, and zero becomes 0/1. In the last case the common
    // factor is 2, with both terms close to the top of int.
    const Case cases[] = {
        {1, 2, 1, 2},   {2, 4, 1, 2},     {12, 18, 2, 3},   {0, 5, 0, 1},     {7, 7, 1, 1},
        {-2, 4, -1, 2}, {2, -4, -1, 2},   {3, 1, 3, 1},     {INT_MAX, INT_MAX, 1, 1},
        {1073741824, 2147483646, 536870912, 1073741823},
    };
    for (const Case& c : cases) {
        const Fraction r = lowestTerms(Fraction{c.p, c.q});
        EXPECT_EQ(r.p, c.p0) << c.p << "/" << c.q;
        EXPECT_EQ(r.q, c.q0) << c.p << "/" << c.q;
    }
}

}  // namespace
}  // namespace corvane
