#pragma once

// The strict reader of numbers typed on a command line, shared by
// corvane-certify and corvane-limit (corvane keeps its own, lenient
// switches). A value is accepted only when the whole text is the number: no
// blank before or after it, no leading '+', no hexadecimal form, no
// "nan"/"inf", nothing beyond the range of its type. A program that proves
// or draws at a parameter it misread would prove or draw the wrong thing, so
// "1, 1.9", " 1", "+1/2" and "1/ 2" are refused rather than read as
// something near what was meant.

#include <string_view>

#include "slice/fraction.hpp"

namespace corvane {

// A finite decimal double, as the whole text. A value that underflows is
// read as the C library rounds it (to a subnormal or zero); one that
// overflows is refused.
bool readFiniteDouble(std::string_view text, double& value);

// A decimal integer in [low, high], as the whole text ("-" allowed, "+" not).
bool readWholeNumber(std::string_view text, long long low, long long high, int& value);

// "P/Q": two such integers around one '/', P in [pLow, pHigh] and Q in
// [qLow, qHigh]. The fraction is kept as written (2/4 stays 2/4).
bool readFractionText(std::string_view text, long long pLow, long long pHigh, long long qLow,
                      long long qHigh, Fraction& fraction);

// p/q in lowest terms with a positive denominator (0/q is 0/1, q/q is 1/1).
// The programs take a fraction not in lowest terms as its reduced form: the
// trace of W_{2/4} is that of W_{1/2}, and corvane itself writes such a
// record in a zoom that starts off the Farey sequence. q must not be 0, and
// neither part INT_MIN (whose negation no int holds).
Fraction lowestTerms(const Fraction& fraction);

}  // namespace corvane
