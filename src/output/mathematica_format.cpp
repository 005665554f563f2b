#include "output/mathematica_format.hpp"

#include <cmath>

#include "files/number_format.hpp"

namespace corvane {

void appendMathematicaReal(std::string& out, double x) {
    if (std::isnan(x)) {
        out += "Indeterminate";
        return;
    }
    if (std::isinf(x)) {
        out += x > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // printf's %.15g text, then its exponent rewritten for Mathematica.
    // Fixed notation has no exponent to rewrite.
    if (appendFixedGeneral(out, x, 15)) return;
    const std::size_t begin = out.size();
    appendGeneralByLibrary(out, x, 15);
    const std::size_t e = out.find('e', begin);
    if (e == std::string::npos) return;
    // After the "e" stand a sign and at least two digits; a double's decimal
    // exponent never needs more than three.
    const char sign = out[e + 1];
    const std::string digits = out.substr(e + 2);
    out.resize(e);
    out += "*10^";
    out += sign;
    for (std::size_t width = digits.size(); width < 3; ++width) out += '0';
    out += digits;
}

std::string formatMathematicaReal(double x) {
    std::string text;
    appendMathematicaReal(text, x);
    return text;
}

void appendMathematicaComplex(std::string& out, Complex z) {
    appendMathematicaReal(out, z.re);
    out += "+I*";
    appendMathematicaReal(out, z.im);
}

std::string formatMathematicaComplex(Complex z) {
    std::string text;
    appendMathematicaComplex(text, z);
    return text;
}

}  // namespace corvane
