/*
 * Scales a byte count by 1024 per unit for display.
 */
#include "resources/byte_size.hpp"

#include <cstdio>

namespace corvane {

std::string formatBytes(long double bytes) {
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
    if (bytes < 1024) return std::to_string(static_cast<long long>(bytes)) + " bytes";
    double value = static_cast<double>(bytes / 1024.0L);
    int unit = 0;
    // 3145728 bytes enter as 3072 KiB and leave as 3.0 MiB; index 7, YiB, is the last unit.
    while (value >= 1024.0 && unit < 7) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace corvane
