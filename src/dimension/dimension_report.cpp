/*
 * Turns an estimate and its error into printable text: roundEstimate rounds both numbers, and
 * estimateLine joins them with the method's description.
 */
#include "dimension/dimension_report.hpp"

#include <cmath>
#include <cstdio>

namespace corvane::dimension {

RoundedEstimate roundEstimate(double delta, double error) {
    RoundedEstimate r;
    // The error's first digit sets the places: delta 1.30568672 with error 8.2e-6 gets 6 and
    // prints 1.305687. That rounding adds 2.8e-7, so the total, 8.48e-6, goes up to 9e-06.
    int decimals = static_cast<int>(-std::floor(std::log10(error)));
    decimals = std::max(0, std::min(decimals, 16));
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, delta);
    r.value = text;
    const double printed = std::strtod(text, nullptr);
    // The error of the printed value, rounded up to one significant digit.
    const double total = error + std::fabs(printed - delta);
    const double unit = std::pow(10.0, std::floor(std::log10(total)));
    // The factor keeps a quotient a rounding error above a whole number from gaining a digit; the
    // next line restores the bound if needed.
    double digit = std::ceil(total / unit * (1.0 - 1e-15));
    if (digit * unit < total) digit += 1.0;
    r.errorValue = digit * unit;
    std::snprintf(text, sizeof text, "%.0e", r.errorValue);
    r.error = text;
    if (std::strtod(text, nullptr) < total) {  // %.0e rounded down
        std::snprintf(text, sizeof text, "%.0e", (digit + 1.0) * unit);
        r.error = text;
        r.errorValue = (digit + 1.0) * unit;
    }
    return r;
}

std::string estimateLine(const DimensionResult& result) {
    const RoundedEstimate r = roundEstimate(result.delta, result.error);
    return "delta = " + r.value + " \u00b1 " + r.error + " (estimate: " + methodDescription(result) +
           ")";
}

}  // namespace corvane::dimension
