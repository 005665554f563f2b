/*
 * Works out the wording details for command-line input that could not be used: a likely intended
 * name for an unknown switch, and the reason a text is not a usable number. Both functions only
 * compute and return, leaving the printing to their caller.
 */
#include "driver/switch_warnings.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace corvane {

namespace {

// Edit distance with swaps of neighbouring letters (optimal string alignment).
std::size_t editDistance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap costs one edit instead of two changes, so "pary" is 1 away from "pray".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

}  // namespace

std::optional<std::string> closeSwitchName(const std::string& unknown,
                                           const std::vector<std::string>& names) {
    // Long garbage is close to nothing; the table is small.
    if (unknown.empty() || unknown.size() > 64) return std::nullopt;
    std::size_t best = SIZE_MAX;
    std::vector<std::string> closest;
    for (const std::string& name : names) {
        const std::size_t distance = editDistance(unknown, name);
        // The registered name's length sets the allowance, not the typed one's.
        const std::size_t allowed = name.size() <= 4 ? 1 : 2;
        if (distance > allowed) continue;
        if (distance < best) {
            best = distance;
            closest.clear();
        }
        if (distance == best) closest.push_back(name);
    }
    // A tie gives no suggestion: "ray" is one edit from both "pray" and "nray".
    if (closest.size() != 1) return std::nullopt;
    return closest.front();
}

std::string numberTextProblem(const char* text, bool integer) {
    if (text[0] == '\0') return "no value";
    char* end = nullptr;
    errno = 0;
    bool outOfRange = false;
    if (integer) {
        const long value = std::strtol(text, &end, 10);
        // Where long is wider than int, 3000000000 raises no ERANGE, hence the explicit limits.
        outOfRange = errno == ERANGE || value > INT_MAX || value < INT_MIN;
    } else {
        const double value = std::strtod(text, &end);
        // strtod may also set ERANGE for a tiny nonzero result, which is still usable; only
        // overflow to infinity or underflow to zero counts.
        outOfRange = errno == ERANGE && (std::isinf(value) || value == 0.0);
    }
    if (end == text) return "not a number";
    // Tested before the range, so trailing text wins; even a trailing blank counts.
    if (*end != '\0') return "not wholly a number";
    if (outOfRange) return "out of range";
    return "";
}

}  // namespace corvane
