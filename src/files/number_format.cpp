// The number text of every file: printf's %.{precision}g, made faster for the
// values written in fixed notation, and the same bytes as the C library.
//
// Why an integer path: the output files hold millions of numbers, and most
// are written in fixed notation (cusps and ray points lie between 0 and 3).
// A double x = m 2^-s in fixed notation has a decimal exponent X with
// -4 <= X < precision, and m 10^k for the needed k fits in 128 bits exactly,
// so its digits, rounded to nearest with ties to even, come from one exact
// product and shift, without the library's general conversion. Every other
// value (exponent notation, zero, subnormals, NaN and infinities, and the few
// whose product would not fit) goes through std::to_chars, whose text is
// printf's.
//
// Failure modes: a slip in the rounding or in the switch between the two
// notations would change a digit in the files without any error; the tests
// compare the integer path with printf across its whole range, at ties, at
// carries into a new digit and on both sides of the notation thresholds.

#include "files/number_format.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace corvane {

namespace {

__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t powersOfTen[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};


}  // namespace

// x's digits rounded to `precision` significant digits, exactly as printf
// rounds them (to nearest, ties to even), for the values written in fixed
// notation: normal numbers whose decimal exponent X lies in -4 <= X <
// precision. x = m * 2^-s, so x * 10^k is m * 10^k shifted right by s, which
// 128 bits hold exactly for these exponents. False where this does not apply;
// the caller then formats by the library.
bool appendFixedGeneral(std::string& out, double x, int precision) {
    if (precision < 1 || precision > 17) return false;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return false;  // zero, subnormal, inf, NaN
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased;  // x = mantissa * 2^-shift
    if (shift <= 0 || shift >= 120) return false;

    // floor(log10 x) is this estimate or one more.
    const int binaryExponent = biased - 1023;
    int decimalExponent =
        static_cast<int>(std::floor(binaryExponent * 0.30102999566398119521));
    const std::uint64_t limit = powersOfTen[precision];
    std::uint64_t digits = 0;
    UInt128 scaled = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int k = precision - 1 - decimalExponent;
        if (k < 0 || k > 19) return false;
        scaled = UInt128{mantissa} * powersOfTen[k];
        const UInt128 quotient = scaled >> shift;
        if (quotient < limit) {
            digits = static_cast<std::uint64_t>(quotient);
            break;
        }
        ++decimalExponent;
        if (attempt == 1) return false;
    }
    const UInt128 remainder = scaled & ((UInt128{1} << shift) - 1);
    const UInt128 half = UInt128{1} << (shift - 1);
    if (remainder > half || (remainder == half && (digits & 1) != 0)) ++digits;
    if (digits == limit) {
        digits = powersOfTen[precision - 1];
        ++decimalExponent;
    }
    if (decimalExponent < -4 || decimalExponent >= precision) return false;

    char text[24];
    for (int i = precision - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int length = precision;
    while (length > 1 && text[length - 1] == '0') --length;  // trailing zeros of the fraction

    if ((bits >> 63) != 0) out += '-';
    if (decimalExponent >= 0) {
        const int integerDigits = decimalExponent + 1;
        if (length <= integerDigits) {
            out.append(text, static_cast<std::size_t>(length));
            out.append(static_cast<std::size_t>(integerDigits - length), '0');
        } else {
            out.append(text, static_cast<std::size_t>(integerDigits));
            out += '.';
            out.append(text + integerDigits, static_cast<std::size_t>(length - integerDigits));
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-decimalExponent - 1), '0');
        out.append(text, static_cast<std::size_t>(length));
    }
    return true;
}

void appendGeneral(std::string& out, double x, int precision) {
    if (std::isnan(x)) {
        out += "nan";
        return;
    }
    if (appendFixedGeneral(out, x, precision)) return;
    appendGeneralByLibrary(out, x, precision);
}

void appendGeneralByLibrary(std::string& out, double x, int precision) {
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

// The exact decimal digits of x (a double has at most 767 significant
// ones), cut at precision digits and raised by one unit when anything
// non-zero was cut. The raised decimal has at most 15 digits, so the double
// nearest it is written back with exactly those digits by appendGeneral.
void appendUpperBound(std::string& out, double x, int precision) {
    if (!(x > 0.0) || !std::isfinite(x) || precision < 1 || precision > 15) {
        appendGeneral(out, x, precision);
        return;
    }
    char exact[800];
    const auto written =
        std::to_chars(exact, exact + sizeof exact, x, std::chars_format::scientific, 770);
    const std::string_view text(exact, static_cast<std::size_t>(written.ptr - exact));
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') digits += text[i];
    }
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    std::string head = digits.substr(0, static_cast<std::size_t>(precision));
    if (digits.find_first_not_of('0', head.size()) != std::string::npos) {
        int i = precision - 1;
        for (; i >= 0 && head[static_cast<std::size_t>(i)] == '9'; --i) {
            head[static_cast<std::size_t>(i)] = '0';
        }
        if (i >= 0) {
            ++head[static_cast<std::size_t>(i)];
        } else {
            head = "1" + head.substr(0, head.size() - 1);
            ++exponent;
        }
    }
    const std::string raised = head.substr(0, 1) + "." + head.substr(1) + "e" + std::to_string(exponent);
    appendGeneral(out, std::strtod(raised.c_str(), nullptr), precision);
}

std::string formatUpperBound(double x, int precision) {
    std::string text;
    appendUpperBound(text, x, precision);
    return text;
}

void appendInt(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendFraction(std::string& out, int numerator, int denominator) {
    appendInt(out, numerator);
    out += '/';
    appendInt(out, denominator);
}

}  // namespace corvane
