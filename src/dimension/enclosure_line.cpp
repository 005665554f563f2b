#include "dimension/enclosure_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvane::dimension {

int enclosureDecimals(double lower, double upper) {
    const double width = upper - lower;
    if (!(width > 0.0)) return 17;
    return std::clamp(static_cast<int>(std::floor(-std::log10(width))) + 1, 1, 17);
}

std::string decimalRounded(double x, int decimals, bool up) {
    // A double's decimal expansion ends within 1074 places; below 2 it ends
    // within 1074 too, and those in use here (about 1.3) within 53.
    char text[1200];
    std::snprintf(text, sizeof text, "%.1100f", x);
    std::string digits(text);
    const std::size_t point = digits.find('.');
    std::string kept = digits.substr(0, point + 1 + decimals);
    const bool dropped = digits.find_first_not_of('0', point + 1 + decimals) != std::string::npos;
    if (up && dropped) {
        // Add one unit in the last place kept, carrying.
        std::size_t i = kept.size();
        for (;;) {
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                break;
            }
            --i;
            if (kept[i] == '.') continue;
            if (kept[i] == '9') {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
    }
    return kept;
}

std::string enclosureLine(double lower, double upper) {
    const int decimals = enclosureDecimals(lower, upper);
    return "delta in [" + decimalRounded(lower, decimals, false) + ", " +
           decimalRounded(upper, decimals, true) + "] (proven)";
}

}  // namespace corvane::dimension
