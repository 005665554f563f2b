/*
 * Appends numbers to a string through std::to_chars, so the text does not depend on the locale.
 */
#include "output/number_format.hpp"

#include <charconv>
#include <cmath>

namespace corvane {

void appendGeneral(std::string& out, double x, int precision) {
    // Handled apart so that a NaN's sign or payload never shows in the text.
    if (std::isnan(x)) {
        out += "nan";
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x,
                                      std::chars_format::general, precision);
    out.append(buffer, result.ptr);
}

std::string formatGeneral(double x, int precision) {
    std::string text;
    appendGeneral(text, x, precision);
    return text;
}

void appendInt(std::string& out, long long value) {
    // The longest value, -9223372036854775808, takes 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace corvane
