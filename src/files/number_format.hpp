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

// What a standard stream writes for a double by default (six significant
// digits), with the same NaN rule.
inline std::string formatDefault(double x) { return formatGeneral(x, 6); }

void appendInt(std::string& out, long long value);

// p/q as written in the Mathematica lists: numerator and denominator as stored.
void appendFraction(std::string& out, int numerator, int denominator);

}  // namespace corvane
