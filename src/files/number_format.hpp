#pragma once

#include <string>

namespace corvane {

// x as printf's %.{precision}g writes it, except that every NaN is written
// "nan" whatever its sign bit. Infinities stay "inf" and "-inf".
// Values written in fixed notation take an exact integer path; the rest go
// through the library.
void appendGeneral(std::string& out, double x, int precision);
// The same text by the exact integer path alone, for the values it writes in
// fixed notation; false (and nothing appended) for the others. Fixed notation
// never has an exponent.
bool appendFixedGeneral(std::string& out, double x, int precision);
// The same text, always through std::to_chars.
void appendGeneralByLibrary(std::string& out, double x, int precision);
std::string formatGeneral(double x, int precision);

// A stated bound: x >= 0 as %.{precision}g would write it, but rounded up in
// the last digit written instead of to nearest, so that the text is never
// below x (8.16334711640388e-11 at 3 digits is 8.17e-11, not 8.16e-11; 0.5
// stays 0.5). precision from 1 to 15; a negative, infinite or NaN x is
// written as appendGeneral writes it.
void appendUpperBound(std::string& out, double x, int precision);
std::string formatUpperBound(double x, int precision);

// What a standard stream writes for a double by default (six significant
// digits), with the same NaN rule.
inline std::string formatDefault(double x) { return formatGeneral(x, 6); }

void appendInt(std::string& out, long long value);

// p/q as written in the Mathematica lists: numerator and denominator as stored.
void appendFraction(std::string& out, int numerator, int denominator);

}  // namespace corvane
