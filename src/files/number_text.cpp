// The strict command-line number reader (number_text.hpp says what it
// accepts and why). std::from_chars does the reading: unlike strtod and
// strtol it skips no blanks, takes no '+' and no hexadecimal, and does not
// depend on the locale.

#include "files/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <system_error>

namespace corvane {

bool readFiniteDouble(std::string_view text, double& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    double read = 0.0;
    const auto [end, ec] = std::from_chars(first, last, read, std::chars_format::general);
    if (end != last || ec == std::errc::invalid_argument) return false;
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports underflow and overflow alike; the C library
        // tells them apart.
        read = std::strtod(std::string(text).c_str(), nullptr);
    }
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

bool readWholeNumber(std::string_view text, long long low, long long high, int& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    long long read = 0;
    const auto [end, ec] = std::from_chars(first, last, read, 10);
    if (end != last || ec != std::errc{} || read < low || read > high) return false;
    value = static_cast<int>(read);
    return true;
}

bool readFractionText(std::string_view text, long long pLow, long long pHigh, long long qLow,
                      long long qHigh, Fraction& fraction) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    int p = 0, q = 0;
    if (!readWholeNumber(text.substr(0, slash), pLow, pHigh, p) ||
        !readWholeNumber(text.substr(slash + 1), qLow, qHigh, q)) {
        return false;
    }
    fraction = Fraction{p, q};
    return true;
}

Fraction lowestTerms(const Fraction& fraction) {
    // std::gcd of two ints is taken on their magnitudes; in long long no
    // magnitude (INT_MIN's included) overflows.
    long long p = fraction.p, q = fraction.q;
    const long long g = std::gcd(p, q);
    if (g > 1) {
        p /= g;
        q /= g;
    }
    if (q < 0) {
        p = -p;
        q = -q;
    }
    return Fraction{static_cast<int>(p), static_cast<int>(q)};
}

}  // namespace corvane
