// Decimal text of proven quantities (decimal_text.hpp): a bound is rounded
// up, never to nearest, so its text is still a bound, and a proven value is
// written exactly as M 10^k.
//
// The decimal exponent is first estimated from the binary one and then
// corrected by exact integer comparisons, so the count of digits is right
// at every power of ten. Failure modes: rounding to nearest anywhere on
// this path would turn an upper bound into a figure that may lie below the
// true distance; the scaling is exact or rounded up throughout.

#include "certify/decimal_text.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

#include "certify/arb_ball.hpp"

namespace corvane::certify {

namespace {

std::string digitsOf(const fmpz_t m) {
    std::unique_ptr<char, void (*)(void*)> text(fmpz_get_str(nullptr, 10, m), flint_free);
    return text.get();
}

std::string exponentText(long e, bool mathematica) {
    char buffer[32];
    if (mathematica) {
        std::snprintf(buffer, sizeof buffer, "*^%ld", e);
    } else {
        std::snprintf(buffer, sizeof buffer, "e%c%02ld", e < 0 ? '-' : '+', e < 0 ? -e : e);
    }
    return buffer;
}

// ceil(x * 10^shift) for x >= 0, exactly.
void scaledCeiling(fmpz_t result, arf_srcptr x, long shift) {
    Fmpz power;
    Arf scaled;
    fmpz_ui_pow_ui(power, 10, static_cast<ulong>(shift < 0 ? -shift : shift));
    if (shift >= 0) {
        arf_mul_fmpz(scaled, x, power, ARF_PREC_EXACT, ARF_RND_DOWN);
        arf_get_fmpz(result, scaled, ARF_RND_CEIL);
    } else {
        // x / 10^-shift, rounded up at a precision that keeps every digit
        // wanted, then ceiled: still at least the exact quotient.
        Arf divisor;
        arf_set_fmpz(divisor, power);
        arf_div(scaled, x, divisor, arf_bits(x) + 64, ARF_RND_UP);
        arf_get_fmpz(result, scaled, ARF_RND_CEIL);
    }
}

}  // namespace

void roundUpDecimal(arf_srcptr x, int digits, fmpz_t m, long& e) {
    // Decimal exponent estimate from the binary one, corrected below.
    const slong bits = arf_abs_bound_lt_2exp_si(x);
    e = static_cast<long>(std::floor(static_cast<double>(bits) * 0.30102999566398120));
    Fmpz low, high;
    fmpz_ui_pow_ui(low, 10, static_cast<ulong>(digits - 1));
    fmpz_ui_pow_ui(high, 10, static_cast<ulong>(digits));
    for (int guard = 0; guard < 8; ++guard) {
        scaledCeiling(m, x, digits - 1 - e);
        if (fmpz_cmp(m, high) > 0) {
            ++e;
        } else if (fmpz_cmp(m, low) < 0) {
            --e;
        } else {
            break;
        }
    }
    // m may be exactly 10^digits after rounding up: one digit fewer, same bound.
    if (fmpz_equal(m, high)) {
        fmpz_set(m, low);
        ++e;
    }
}

std::string upperBoundText(arf_srcptr x, int digits, bool mathematica) {
    if (arf_is_zero(x)) return "0";
    if (!arf_is_finite(x)) return "inf";
    Fmpz m;
    long e = 0;
    roundUpDecimal(x, digits, m, e);
    const std::string text = digitsOf(m);
    std::string result = text.substr(0, 1);
    if (text.size() > 1) result += "." + text.substr(1);
    return result + exponentText(e, mathematica);
}

std::string upperBoundText(double x, int digits, bool mathematica) {
    Arf value;
    arf_set_d(value, x);
    return upperBoundText(value, digits, mathematica);
}

std::string scaledDecimalText(const fmpz_t m, long k, bool mathematica) {
    Fmpz magnitude;
    fmpz_abs(magnitude, m);
    const bool zero = fmpz_is_zero(m);
    const std::string digits = zero ? std::string("0") : digitsOf(magnitude);
    const long count = static_cast<long>(digits.size());
    const long leading = k + count - 1;  // decimal exponent of the first digit
    std::string sign = fmpz_sgn(m) < 0 ? "-" : "";

    std::string body;
    bool scientific = false;
    // Zero keeps the fixed form at any place: its digits are all proven zeros.
    if (k <= 0 && (leading >= -6 || zero)) {
        if (zero) {
            body = -k > 0 ? "0." + std::string(static_cast<std::size_t>(-k), '0') : "0";
        } else if (count > -k) {
            body = digits.substr(0, static_cast<std::size_t>(count + k));
            if (k < 0) body += "." + digits.substr(static_cast<std::size_t>(count + k));
        } else {
            body = "0." + std::string(static_cast<std::size_t>(-k - count), '0') + digits;
        }
    } else {
        scientific = true;
        body = digits.substr(0, 1);
        if (count > 1) body += "." + digits.substr(1);
    }
    if (mathematica) {
        // Zero has no precision, only an accuracy: the digits after the point.
        if (zero) {
            return "0``" + std::to_string(-k);
        }
        body += "`" + std::to_string(count);
    }
    if (scientific) body += exponentText(zero ? k : leading, mathematica);
    return sign + body;
}

}  // namespace corvane::certify
