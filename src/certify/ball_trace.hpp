#pragma once

// Ball evaluation of tr W_{p/q} and its derivative in the Maskit slice.
//
// The base traces are tr W_{0/1} = -i mu, tr W_{1/0} = 2 and
// tr W_{1/1} = -i mu + 2i, with derivatives -i, 0 and -i. Each step down the
// Stern-Brocot tree forms t = tA*tB - tC from two neighbours and the word they
// replace, so the derivative follows the product rule, d = dA*tB + tA*dB - dC,
// and value and derivative are carried together along the path.
//
// Runs as matrix powers. Along a run of m equal turns the fixed neighbour c
// stays the same and the pair (current, previous) goes through
//     x_{k+1} = c x_k - s x_{k-1},
// with s = 1 here (and a constant s of the run in the rescaled recursion
// below): the m-th power of M = [[c, -s], [1, 0]]. With U_{-1} = 0, U_0 = 1,
// U_{k+1} = c U_k - s U_{k-1}, M^n = [[U_n, -s U_{n-1}], [U_{n-1}, -s U_{n-2}]],
// and M^(a+b) = M^a M^b gives
//     U_{2k} = U_k^2 - s U_{k-1}^2,   U_{2k-1} = U_{k-1} (2 U_k - c U_{k-1}),
// (using s U_{k-2} = c U_{k-1} - U_k), so (U_n, U_{n-1}) comes from the binary
// digits of n in about log2 n doublings. Then, from x_0 = previous and
// x_1 = current, m steps give
//     x_{m+1} = U_m x_1 - s U_{m-1} x_0,
//     x_m = U_{m-1} x_1 - (c U_{m-1} - U_m) x_0.
// Every operation is Arb ball arithmetic on jets (value, derivative), so the
// results enclose the true value and derivative at every point of the input
// ball, whatever the order of operations: the identities are exact for
// polynomials, and ball arithmetic encloses each operation.
//
// Near a parabolic neighbour. Where c is near 2 sigma (sigma = +-1; the
// runs' neighbours near the cusps, where traces near 2 abound), U_k grows
// only like k and the doubling U_{2k} = U_k^2 - U_{k-1}^2 cancels about
// log2 k bits each time: some 45 bits over a run of 999 turns, in the
// rounding and in the spread of a ball over a square alike. There the run
// is taken in another basis. With e = sigma c - 2 and X_k = sigma^k x_k,
// X_{k+1} = (2 + e) X_k - X_{k-1}; with D_k = X_k - X_{k-1} the pair
// (X_k, D_k) goes through N = [[1 + e, 1], [e, 1]]. Every power of N
// commutes with N, and the matrices that commute with N (which is not a
// multiple of the identity) are a I + b N, so N^n = [[g + e h, h], [e h, g]]
// for a pair (g, h): N^0 = (1, 0), N = (1, 1), and the product of
// (g1, h1) and (g2, h2) is (g1 g2 + e h1 h2, g1 h2 + h1 g2 + e h1 h2), the
// entries of the matrix product. So the doubling is
// (g, h) -> (g^2 + e h^2, 2 g h + e h^2), and then
//     X_{m+1} = (g + e h) X_1 + h D_1,   X_m = g X_1 + (h - g) D_1,
// identities of polynomials as before, so the balls enclose whatever basis
// is taken. For small e, g is near 1 and h near n and no sum cancels: the
// loss is that of the step's few operations, log2 m times. The form is
// taken for s = 1 and |c - 2 sigma| < 1 at the midpoint of c (any choice is
// sound; this one only decides which is tighter). For a run of 999 at the
// cusp of 1/1000 the balls so come out some 2^40 narrower, which is what
// lets its tube be built.
//
// Why: a step by step walk widens a ball by about 1 + sqrt 2 a step (1.27
// bits), because |c| + 1 bounds the step's matrix while the true values grow
// only polynomially near the boundary; the working precision then has to
// grow with the path (128 + 3n bits). Squaring widens by a bounded factor a
// doubling, so the loss grows with the number of runs (at most 45 for int
// fractions, at most 15 for q <= 1000) and with log m, not with n. Short runs
// (m <= 3) are walked step by step, which is cheaper and loses as little.
//
// The rescaled recursion. With w = mu - 2p/q and u = 1/w, the trace of a word
// of denominator k is of the form (-i)^k w^k (1 + O(u)) (the leading
// coefficient of tr W_{a/k} is (-i)^k, see ray_identity.hpp), so
//     tau_k(u) = (i u)^k tr W_{a/k}(2p/q + 1/u)
// is a polynomial in u. From t = tA tB - tC with kC = |kB - kA| it follows
// that tau = tauA tauB - (i u)^(2 min(kA, kB)) tauC: along a run with fixed
// neighbour of denominator kc, s = (i u)^(2 kc). The base values are
// tau_{0/1} = 1 + (2p/q) u, tau_{1/0} = 2, tau_{1/1} = 1 + (2p/q - 2) u.
// Evaluated over a disc |u| <= 1/R it bounds the trace far from 2p/q, where a
// direct evaluation would only see huge numbers.
//
// Two kinds of ball. The walk is written once and taken either in Arb's
// balls at a precision or in the discs of doubles of double_ball.hpp, some
// fifteen times cheaper an operation: the same steps, each enclosing, so
// either result encloses the true coefficients. A disc's rounding terms are
// those of 53 bits (2^11 times Arb's at 64), and its exponents end near
// 2^±1000: where a disc is not finite (a midpoint or radius beyond about
// 2^511, a path whose shifts need binomials beyond 2^127, an input outside
// the double range) the *Double functions say so and the callers take Arb's
// ball instead (traceTaylor, rescaledTaylor); where a disc is finite but
// too wide for the test it serves, the caller decides (ray_tube.hpp,
// point_proof.hpp).

#include <acb.h>

#include "certify/arb_ball.hpp"
#include "certify/double_ball.hpp"
#include "certify/double_double_ball.hpp"
#include "slice/fraction.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

// value and derivative enclose tr W_{p/q} and its derivative over mu, at prec
// bits, by the run powers above. The path must be usable (p >= 0, q >= 1). A
// null derivative is not computed, which saves work.
void traceBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
               acb_ptr derivative);

// The Taylor coefficients c_k = P^(k)(mu) / k!, k = 0 .. order (order at
// most 6), over the ball mu, into coefficients[0 .. order]: the same walk
// on truncated power series (a product keeps the terms up to the order,
// which are exact).
void traceTaylorBall(const SternBrocotPath& path, acb_srcptr mu, slong prec, int order,
                     Acb* coefficients);

// The same by the step by step walk: slower and wider, kept as a second
// method that the tests hold the run powers against.
void traceBallStepwise(const SternBrocotPath& path, acb_srcptr mu, slong prec, acb_ptr value,
                       acb_ptr derivative);

// tau_q(u) = (i u)^q tr W_{p/q}(2p/q + 1/u) and its derivative in u, over
// the ball u, for the reduced fraction p/q (0 < p < q). A null derivative is
// not computed.
void rescaledTraceBall(const Fraction& reduced, acb_srcptr u, slong prec, acb_ptr value,
                       acb_ptr derivative);

// The Taylor coefficients tau^(k)(u) / k!, k = 0 .. order (at most 6), over
// the ball u, into coefficients[0 .. order].
void rescaledTaylorBall(const Fraction& reduced, acb_srcptr u, slong prec, int order,
                        Acb* coefficients);

// The Taylor coefficients of traceTaylorBall and rescaledTaylorBall in
// discs of doubles, converted to Arb's balls that hold them; false, with
// nothing written, when a disc is not finite.
bool traceTaylorDouble(const SternBrocotPath& path, acb_srcptr mu, int order, Acb* coefficients);
bool rescaledTaylorDouble(const Fraction& reduced, acb_srcptr u, int order, Acb* coefficients);

// The Taylor coefficients of traceTaylorBall in the double-double discs of
// double_double_ball.hpp (some 2^-100 of the values' rounding): for exact
// points, whose values the rounding alone widens. False, with nothing
// written, when a disc is not finite.
bool traceTaylorDoubleDouble(const SternBrocotPath& path, acb_srcptr mu, int order,
                             Acb* coefficients);
// The same from a disc already formed (no conversion from Arb's ball).
bool traceTaylorDoubleDouble(const SternBrocotPath& path, const DoubleDoubleBall& mu, int order,
                             Acb* coefficients);
bool traceTaylorDouble(const SternBrocotPath& path, const DoubleBall& mu, int order,
                       Acb* coefficients);
// The discs themselves, jet[0 .. order]; false when one is not finite.
bool traceJetDouble(const SternBrocotPath& path, const DoubleBall& mu, int order, DoubleBall* jet);
bool traceJetDoubleDouble(const SternBrocotPath& path, const DoubleDoubleBall& mu, int order,
                          DoubleDoubleBall* jet);

// tau(u) over the disc u, in discs of doubles; false when it is not finite.
bool rescaledValueDouble(const Fraction& reduced, const DoubleBall& u, DoubleBall& value);

// In doubles when doubles is true and the discs are finite, else in Arb at
// prec.
void traceTaylor(const SternBrocotPath& path, acb_srcptr mu, slong prec, int order,
                 Acb* coefficients, bool doubles);
void rescaledTaylor(const Fraction& reduced, acb_srcptr u, slong prec, int order,
                    Acb* coefficients, bool doubles);

}  // namespace corvane::certify
