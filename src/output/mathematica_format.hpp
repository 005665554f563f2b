#pragma once

#include <string>

#include "slice/complex.hpp"

namespace corvane {

// x as printf's %.15g writes it, with the exponent rewritten the way
// Mathematica reads it: "e" becomes "*10^" and the exponent is a sign and
// exactly three digits on every platform (1.5e-05 -> 1.5*10^-005). Values
// that are not finite are written as Mathematica's own symbols: every NaN as
// Indeterminate, the infinities as Infinity and -Infinity.
void appendMathematicaReal(std::string& out, double x);
std::string formatMathematicaReal(double x);

// The real part, "+I*", then the imaginary part with its own sign: 1+I*-2.
void appendMathematicaComplex(std::string& out, Complex z);
std::string formatMathematicaComplex(Complex z);

}  // namespace corvane
