#include "output/mathematica_format.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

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
    // The general form of to_chars is printf's %g in the C locale, so the
    // text is the same as %.15g without going through the locale.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) {
        out += text;
        return;
    }
    out += text.substr(0, e);
    out += "*10^";
    // After the "e" stand a sign and at least two digits; a double's decimal
    // exponent never needs more than three.
    out += text[e + 1];
    const std::string_view digits = text.substr(e + 2);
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
