#pragma once

// Decimal text of proven quantities. A bound is rounded up, never to nearest,
// so the text is still a bound; a proven value is written as an integer M
// times 10^k, with only the digits of M.

#include <arf.h>
#include <flint/fmpz.h>

#include <string>

namespace corvane::certify {

// x > 0 (finite) rounded up to m * 10^(e - digits + 1), m of exactly that
// many digits.
void roundUpDecimal(arf_srcptr x, int digits, fmpz_t m, long& e);

// x >= 0 rounded up to the given number of significant digits, as 1.23e-16
// (Mathematica: 1.23*^-16); exactly 0 as "0".
std::string upperBoundText(arf_srcptr x, int digits, bool mathematica);
std::string upperBoundText(double x, int digits, bool mathematica);

// M * 10^k: fixed notation ("-1.7320") when k <= 0 and the value is not
// tiny, otherwise "1.7320e-12". The Mathematica form carries its precision
// (the digits of M) with a "`" mark, or for M = 0 its accuracy with "``",
// and writes an exponent as *^.
std::string scaledDecimalText(const fmpz_t m, long k, bool mathematica);

}  // namespace corvane::certify
