/*
 * Carries out truncated power series arithmetic in which each result keeps a proven bound on what
 * was cut off. Two constructors of series, for a negative power and for a Moebius offset, fill the
 * coefficients and a closed-form tail; products and scaled sums then carry the remainders along,
 * and the last step turns a series in y and conj y into one real ball. Coefficients are balls that
 * absorb their own rounding, while magnitudes are rounded upwards, or downwards where they divide.
 * The same rho must be used throughout a chain of operations, since a remainder holds only on the
 * disc it was computed for.
 */
#include "dimension/ball_series.hpp"

#include <algorithm>

namespace corvane::dimension {

namespace {

// A ball or remainder that has overflowed to infinity still encloses the truth but says nothing,
// so the constructing functions report it as failure.
bool finite(const BallSeries& a) {
    for (int n = 0; n <= a.order(); ++n) {
        if (!acb_is_finite(a.coefficient(n))) return false;
    }
    return mag_is_finite(a.rest());
}

// sum_{n <= k} |a_n| rho^n, above.
void polynomialBound(mag_t out, const BallSeries& a, mag_srcptr rho) {
    MagValue term, power;
    mag_zero(out);
    mag_one(power.v);
    for (int n = 0; n <= a.order(); ++n) {
        acb_get_mag(term.v, a.coefficient(n));
        mag_mul(term.v, term.v, power.v);
        mag_add(out, out, term.v);
        mag_mul(power.v, power.v, rho);
    }
}

// The part of degree > k of the product of the two polynomials, above, and
// the remainders' share: sum_{i+j>k} |a_i| |b_j| rho^(i+j) + |A| e_B + e_A |B| + e_A e_B.
void productRest(mag_t out, const BallSeries& a, const BallSeries& b, mag_srcptr rho) {
    const int k = a.order();
    std::vector<MagValue> ta(k + 1), tb(k + 1);
    MagValue power, term, boundA, boundB;
    mag_one(power.v);
    for (int n = 0; n <= k; ++n) {
        acb_get_mag(ta[n].v, a.coefficient(n));
        mag_mul(ta[n].v, ta[n].v, power.v);
        acb_get_mag(tb[n].v, b.coefficient(n));
        mag_mul(tb[n].v, tb[n].v, power.v);
        mag_mul(power.v, power.v, rho);
    }
    mag_zero(out);
    for (int i = 1; i <= k; ++i) {
        for (int j = k + 1 - i; j <= k; ++j) {
            mag_mul(term.v, ta[i].v, tb[j].v);
            mag_add(out, out, term.v);
        }
    }
    mag_zero(boundA.v);
    mag_zero(boundB.v);
    for (int n = 0; n <= k; ++n) {
        mag_add(boundA.v, boundA.v, ta[n].v);
        mag_add(boundB.v, boundB.v, tb[n].v);
    }
    mag_mul(term.v, boundA.v, b.rest());
    mag_add(out, out, term.v);
    mag_mul(term.v, a.rest(), boundB.v);
    mag_add(out, out, term.v);
    mag_mul(term.v, a.rest(), b.rest());
    mag_add(out, out, term.v);
}

// r = |c| rho / |q| above; false unless |q| is known positive and r < 1.
bool ratioBound(mag_t r, acb_srcptr q, acb_srcptr c, mag_srcptr rho) {
    MagValue low;
    acb_get_mag_lower(low.v, q);
    if (mag_is_zero(low.v)) return false;
    acb_get_mag(r, c);
    mag_mul(r, r, rho);
    mag_div(r, r, low.v);
    return mag_cmp_2exp_si(r, 0) < 0;
}

}  // namespace

BallSeries::BallSeries(int order) : order_(order), coefficients_(_acb_vec_init(order + 1)) {
    mag_init(rest_);
}

BallSeries::~BallSeries() {
    if (coefficients_ != nullptr) _acb_vec_clear(coefficients_, order_ + 1);
    mag_clear(rest_);
}

// Takes over the coefficient array and leaves the source with a null pointer, which the destructor
// tests for. The source keeps its order but has no coefficients, so it may only be destroyed.
BallSeries::BallSeries(BallSeries&& other) noexcept
    : order_(other.order_), coefficients_(other.coefficients_) {
    mag_init(rest_);
    mag_swap(rest_, other.rest_);
    other.coefficients_ = nullptr;
}

void BallSeries::zero() {
    _acb_vec_zero(coefficients_, order_ + 1);
    mag_zero(rest_);
}

// Stores a full square so that the index is n (order + 1) + l; only entries with n + l <= order
// are used, 6 of 9 for order 2.
RealSeries::RealSeries(int order)
    : order_(order), coefficients_(_acb_vec_init((order + 1) * (order + 1))) {
    mag_init(rest_);
}

RealSeries::~RealSeries() {
    _acb_vec_clear(coefficients_, (order_ + 1) * (order_ + 1));
    mag_clear(rest_);
}

void RealSeries::zero() {
    _acb_vec_zero(coefficients_, (order_ + 1) * (order_ + 1));
    mag_zero(rest_);
}

bool seriesNegativePower(BallSeries& out, acb_srcptr q, acb_srcptr c, arb_srcptr s, mag_srcptr rho,
                         slong precision) {
    const int k = out.order();
    if (!arb_is_positive(s)) return false;
    MagValue r, theta, tail, term;
    // Both early returns come before the Arb variables are initialised; after that, failure must
    // run through ok to reach the clears.
    if (!ratioBound(r.v, q, c, rho)) return false;
    acb_t w, power;
    arb_t minusS, binomial, factor;
    acb_init(w);
    acb_init(power);
    arb_init(minusS);
    arb_init(binomial);
    arb_init(factor);
    arb_neg(minusS, s);
    acb_pow_arb(power, q, minusS, precision);
    acb_div(w, c, q, precision);
    arb_one(binomial);
    // At step n, power holds q^(-s) w^n and binomial holds binom(-s, n). The loop ends with
    // binom(-s, k + 1), which the remainder needs. For s = 1 the binomials run 1, -1, 1.
    for (int n = 0; n <= k; ++n) {
        acb_mul_arb(out.coefficient(n), power, binomial, precision);
        acb_mul(power, power, w, precision);
        // binom(-s, n + 1) = binom(-s, n) (-s - n) / (n + 1).
        arb_sub_si(factor, minusS, n, precision);
        arb_div_si(factor, factor, n + 1, precision);
        arb_mul(binomial, binomial, factor, precision);
    }
    // theta = max(1, (s + k + 1) / (k + 2)).
    arb_add_si(factor, s, k + 1, precision);
    arb_div_si(factor, factor, k + 2, precision);
    arb_get_mag(theta.v, factor);
    // For s below 1 the quotient is under 1 but the ratios of later terms climb towards 1, so the
    // bound must not drop below it. For s = 1.3 and k = 4 it is 6.3 / 6 = 1.05.
    if (mag_cmp_2exp_si(theta.v, 0) < 0) mag_one(theta.v);
    mag_mul(term.v, theta.v, r.v);
    bool ok = mag_cmp_2exp_si(term.v, 0) < 0;
    if (ok) {
        // |q^-s| |binom(-s, k + 1)| r^(k+1) / (1 - theta r).
        mag_geom_series(tail.v, term.v, 0);
        mag_pow_ui(term.v, r.v, static_cast<ulong>(k + 1));
        mag_mul(tail.v, tail.v, term.v);
        arb_get_mag(term.v, binomial);
        mag_mul(tail.v, tail.v, term.v);
        // The loop has multiplied power by w up to k + 1 times, so q^(-s) is computed afresh.
        acb_pow_arb(power, q, minusS, precision);
        acb_get_mag(term.v, power);
        mag_mul(out.rest(), tail.v, term.v);
        ok = finite(out);
    }
    acb_clear(w);
    acb_clear(power);
    arb_clear(minusS);
    arb_clear(binomial);
    arb_clear(factor);
    return ok;
}

bool seriesMoebiusOffset(BallSeries& out, acb_srcptr z0, acb_srcptr q, acb_srcptr c, mag_srcptr rho,
                         slong precision) {
    const int k = out.order();
    MagValue r, term, low;
    if (!ratioBound(r.v, q, c, rho)) return false;
    acb_t inverse, power, minusC;
    acb_init(inverse);
    acb_init(power);
    acb_init(minusC);
    acb_set(out.coefficient(0), z0);
    acb_inv(inverse, q, precision);
    acb_sqr(power, inverse, precision);  // q^-2
    acb_neg(minusC, c);
    // Building the powers by multiplication avoids dividing by c, so c = 0 leaves just y / q^2.
    // For q = c = 1 the coefficients are 1, -1, 1, those of y / (1 + y).
    for (int n = 1; n <= k; ++n) {
        // (-1)^(n+1) c^(n-1) q^(-n-1) = (-c)^(n-1) q^-(n+1).
        acb_set(out.coefficient(n), power);
        acb_mul(power, power, minusC, precision);
        acb_mul(power, power, inverse, precision);
    }
    // rho |q|^-2 r^k / (1 - r).
    mag_geom_series(out.rest(), r.v, 0);
    mag_pow_ui(term.v, r.v, static_cast<ulong>(k));
    mag_mul(out.rest(), out.rest(), term.v);
    mag_mul(out.rest(), out.rest(), rho);
    acb_get_mag_lower(low.v, q);
    // This product ends up in a denominator, so it is rounded down; rounding it up could make the
    // remainder too small.
    mag_mul_lower(low.v, low.v, low.v);
    mag_div(out.rest(), out.rest(), low.v);
    acb_clear(inverse);
    acb_clear(power);
    acb_clear(minusC);
    return finite(out);
}

void seriesMultiply(BallSeries& out, const BallSeries& a, const BallSeries& b, mag_srcptr rho,
                    slong precision) {
    const int k = out.order();
    MagValue rest;
    // Out's coefficients are cleared as the loop goes, so an input sharing them would be destroyed
    // before it is read. Whatever out held before is replaced.
    productRest(rest.v, a, b, rho);
    acb_t term;
    acb_init(term);
    for (int n = 0; n <= k; ++n) {
        acb_zero(out.coefficient(n));
        for (int i = 0; i <= n; ++i) {
            acb_mul(term, a.coefficient(i), b.coefficient(n - i), precision);
            acb_add(out.coefficient(n), out.coefficient(n), term, precision);
        }
    }
    acb_clear(term);
    mag_swap(out.rest(), rest.v);
}

// Adds to what out already holds, remainder included, so out must be zeroed or hold a valid series
// first.
void seriesAddScaled(BallSeries& out, const BallSeries& a, acb_srcptr scale, slong precision) {
    for (int n = 0; n <= out.order(); ++n) {
        acb_addmul(out.coefficient(n), a.coefficient(n), scale, precision);
    }
    MagValue term;
    acb_get_mag(term.v, scale);
    mag_mul(term.v, term.v, a.rest());
    mag_add(out.rest(), out.rest(), term.v);
}

void seriesBound(mag_t out, const BallSeries& a, mag_srcptr rho) {
    polynomialBound(out, a, rho);
    mag_add(out, out, a.rest());
}

void seriesAddProductConj(RealSeries& out, const BallSeries& a, const BallSeries& b, mag_srcptr rho,
                          bool swapped, slong precision) {
    const int k = out.order();
    MagValue rest;
    // Conjugation leaves |b_n| and b's remainder unchanged, so the bound for the plain product
    // serves here too. For k = 2 the pair (1,1) is kept as a coefficient, while (2,1) goes into
    // the remainder.
    productRest(rest.v, a, b, rho);
    mag_add(out.rest(), out.rest(), rest.v);
    acb_t conjugate;
    acb_init(conjugate);
    for (int l = 0; l <= k; ++l) {
        acb_conj(conjugate, b.coefficient(l));
        for (int n = 0; n + l <= k; ++n) {
            acb_ptr target = swapped ? out.coefficient(l, n) : out.coefficient(n, l);
            acb_addmul(target, a.coefficient(n), conjugate, precision);
        }
    }
    acb_clear(conjugate);
}

void seriesRange(arb_t out, const RealSeries& g, mag_srcptr rho, slong precision) {
    const int k = g.order();
    MagValue spread, term, power;
    mag_set(spread.v, g.rest());
    // Each non-constant term is at most |g_nl| rho^(n+l) on the disc and widens the ball by that
    // much. With g_00 = 3, g_10 = g_01 = 0.1, rho = 0.5 and no remainder, the result is about 3 +-
    // 0.1.
    for (int n = 0; n <= k; ++n) {
        for (int l = 0; n + l <= k; ++l) {
            if (n == 0 && l == 0) continue;
            acb_get_mag(term.v, g.coefficient(n, l));
            mag_pow_ui(power.v, rho, static_cast<ulong>(n + l));
            mag_mul(term.v, term.v, power.v);
            mag_add(spread.v, spread.v, term.v);
        }
    }
    arb_set_round(out, acb_realref(g.coefficient(0, 0)), precision);
    arb_add_error_mag(out, spread.v);
}

}  // namespace corvane::dimension
