#pragma once

// Power series in one complex variable with a proven remainder, in Arb's
// balls: the arithmetic that bounds L_s f - f over a piece's disc to order k
// (dimension_bounds.hpp).
//
// A BallSeries of order k stands for a function H holomorphic on the disc
// |y| <= rho as
//   H(y) = h_0 + h_1 y + ... + h_k y^k + E(y),   |E(y)| <= rest on the disc,
// each h_n a complex ball holding the true coefficient (a Taylor model).
// The operations keep that true:
// - the product of two: the coefficients of degree <= k of the product of
//   the polynomials, and as rest the part of degree > k bounded by
//   sum_{i+j>k} |a_i| |b_j| rho^(i+j), plus |A|_rho e_B + e_A |B|_rho + e_A e_B,
//   |A|_rho = sum |a_i| rho^i (the sup of the polynomial over the disc at
//   most);
// - (q + c y)^(-s), s > 0: a holomorphic branch of it on the disc (the
//   principal power of 1 + w y, w = c / q, times q^(-s)), whose coefficients
//   are q^(-s) binom(-s, n) w^n. With r = |w| rho < 1, |binom(-s, n)| =
//   (s)_n / n! and the ratio of successive ones (s + n) / (n + 1) at most
//   theta = max(1, (s + k + 1) / (k + 2)) from n = k + 1 on, the rest is at most
//   |q|^(-s) |binom(-s, k + 1)| r^(k+1) / (1 - theta r)   (theta r < 1);
//   every branch has the same modulus |q + c y|^(-s), which is all that the
//   transfer operator's weight |P|^2 = |c xi + d|^(-2s) needs;
// - z_0 + M(xi_p + y) - M(xi_p) for a Moebius map M of determinant 1 with
//   lower row (c, d), q = c xi_p + d: M(xi) = a / c - 1 / (c (c xi + d)) gives
//   the coefficients (-1)^(n+1) c^(n-1) q^(-n-1) (n >= 1; c = 0 included),
//   and the rest at most rho |q|^(-2) r^k / (1 - r), r = |c| rho / |q| < 1.
// A RealSeries of order k stands for a function of y and conj y as
//   G(y) = sum_{n+l<=k} g_nl y^n conj(y)^l + E(y),  |E(y)| <= rest,
// built from sums of H1 conj(H2) (the same bound on the part of degree > k);
// over the disc G's values lie within rest + sum_{(n,l) != 0} |g_nl|
// rho^(n+l) of g_00. A function of conj y (a branch that reverses
// orientation: xi = conj x, y = conj(x - p)) enters with n and l swapped.

#include <acb.h>
#include <arb.h>

#include <vector>

namespace corvane::dimension {

// An owner of an Arb magnitude, cleared on every path out.
struct MagValue {
    mag_t v;
    MagValue() { mag_init(v); }
    ~MagValue() { mag_clear(v); }
    MagValue(const MagValue&) = delete;
    MagValue& operator=(const MagValue&) = delete;
};

class BallSeries {
public:
    explicit BallSeries(int order);
    ~BallSeries();
    BallSeries(BallSeries&& other) noexcept;
    BallSeries(const BallSeries&) = delete;
    BallSeries& operator=(const BallSeries&) = delete;
    BallSeries& operator=(BallSeries&&) = delete;

    int order() const { return order_; }
    acb_ptr coefficient(int n) { return coefficients_ + n; }
    acb_srcptr coefficient(int n) const { return coefficients_ + n; }
    mag_ptr rest() { return rest_; }
    mag_srcptr rest() const { return rest_; }
    void zero();

private:
    int order_;
    acb_ptr coefficients_;
    mag_t rest_;
};

class RealSeries {
public:
    explicit RealSeries(int order);
    ~RealSeries();
    RealSeries(const RealSeries&) = delete;
    RealSeries& operator=(const RealSeries&) = delete;

    int order() const { return order_; }
    // The coefficient of y^n conj(y)^l, n + l <= order.
    acb_ptr coefficient(int n, int l) { return coefficients_ + n * (order_ + 1) + l; }
    acb_srcptr coefficient(int n, int l) const { return coefficients_ + n * (order_ + 1) + l; }
    mag_ptr rest() { return rest_; }
    mag_srcptr rest() const { return rest_; }
    void zero();

private:
    int order_;
    acb_ptr coefficients_;
    mag_t rest_;
};

// (q + c y)^(-s) on |y| <= rho; false (out undefined) unless |c| rho < |q|
// and the rest's series converges, s > 0.
bool seriesNegativePower(BallSeries& out, acb_srcptr q, acb_srcptr c, arb_srcptr s, mag_srcptr rho,
                         slong precision);

// z0 + M(xi_p + y) - M(xi_p), M of determinant 1 with lower row (c, d),
// q = c xi_p + d; false unless |c| rho < |q|.
bool seriesMoebiusOffset(BallSeries& out, acb_srcptr z0, acb_srcptr q, acb_srcptr c, mag_srcptr rho,
                         slong precision);

// out = a b (out distinct from a and b; all of one order).
void seriesMultiply(BallSeries& out, const BallSeries& a, const BallSeries& b, mag_srcptr rho,
                    slong precision);

// out += scale a.
void seriesAddScaled(BallSeries& out, const BallSeries& a, acb_srcptr scale, slong precision);

// An upper bound of |H| over the disc.
void seriesBound(mag_t out, const BallSeries& a, mag_srcptr rho);

// out += a conj(b), as a function of y, or of conj y when swapped.
void seriesAddProductConj(RealSeries& out, const BallSeries& a, const BallSeries& b, mag_srcptr rho,
                          bool swapped, slong precision);

// A real ball holding every value of G over the disc (G real-valued: the
// imaginary part of g_00 is dropped).
void seriesRange(arb_t out, const RealSeries& g, mag_srcptr rho, slong precision);

}  // namespace corvane::dimension
