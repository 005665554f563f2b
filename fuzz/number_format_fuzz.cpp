// Number text on any double: the general format is printf's %.{p}g text for
// every precision (NaN written "nan"), the exact fixed-notation path agrees
// with it wherever it applies, and the Mathematica text parses back to the
// value that %.15g writes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/number_format.hpp"
#include "output/mathematica_format.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::string printfG(double x, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", precision, x);
    return text;
}

// Mathematica's number text back in C's form.
double parseMathematica(const std::string& text) {
    if (text == "Indeterminate") return NAN;
    if (text == "Infinity") return INFINITY;
    if (text == "-Infinity") return -INFINITY;
    const std::size_t power = text.find("*10^");
    const std::string c =
        power == std::string::npos ? text : text.substr(0, power) + "e" + text.substr(power + 4);
    char* end = nullptr;
    const double value = std::strtod(c.c_str(), &end);
    check(*end == '\0');
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double)) return 0;
    double x;
    std::memcpy(&x, data, sizeof x);
    const int precision = size > sizeof(double) ? 1 + data[sizeof(double)] % 17 : 15;

    std::string general;
    corvane::appendGeneral(general, x, precision);
    check(general == (std::isnan(x) ? "nan" : printfG(x, precision)));

    std::string fixed;
    if (corvane::appendFixedGeneral(fixed, x, precision)) {
        check(fixed == general);
        check(fixed.find('e') == std::string::npos);
        check(std::strtod(fixed.c_str(), nullptr) == std::strtod(general.c_str(), nullptr));
    }

    const std::string mathematica = corvane::formatMathematicaReal(x);
    const double back = parseMathematica(mathematica);
    if (std::isnan(x)) {
        check(std::isnan(back));
    } else {
        check(back == std::strtod(printfG(x, 15).c_str(), nullptr));
    }
    return 0;
}
