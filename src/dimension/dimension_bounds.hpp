#pragma once

// Proven bounds on delta at the cusp of 0/1 (mu = 2i, the Apollonian
// gasket): the min-max inequalities of the induced transfer operator,
// checked in Arb's ball arithmetic over every piece.
//
// The system (gasket_tree.hpp): the four reflections of the gasket, the
// pieces the leaves of a tree of words (round discs), the parabolic chains
// induced. The induced system is a conformal graph directed Markov system
// with countably many maps (Mauldin and Urbanski, Graph Directed Markov
// Systems, Cambridge 2003; the vertices are the finitely many classes of
// leaves by first letter and by whether they begin a chain's entry): each
// branch is a composition of reflections (conformal up to orientation,
// which |derivative| does not see), the open set condition holds with the
// interiors of the leaf discs (distinct leaves are disjoint cylinders; their
// discs meet only at points whose two codings end in an alternation, which
// are not points of the induced limit set), the branches contract (the
// direct branches sigma_k on pieces at a positive distance from t_jk, the
// chain branches like 1 / m^2) with bounded distortion (Koebe), and
// sum_branches ||B'||^s is finite for s > 1/2 (the chains' ~ sum m^(-2s)).
// Its limit set J is the gasket's less the points coded by words that end
// in an alternation (countably many) and less the chain regions, whose
// points are images of J's under the finitely many words that lead into
// them; so dim J = delta (countable stability; Moebius maps are
// bi-Lipschitz on compact sets). Bowen's formula for such (finitely
// irreducible) systems, in the same book and for iterated function systems
// in Mauldin and Urbanski, Proc. London Math. Soc. 73 (1996) 105-154:
// dim J = inf { s : P(s) <= 0 }, with P the
// topological pressure, P(s) = lim (1/n) log sum_{|omega| = n}
// ||B_omega'||^s, finite and strictly decreasing for s > 1/2.
//
// The min-max inequalities. Let f > 0 be bounded with a <= f <= b on J
// and L_s f(x) = sum_B |B'(x)|^s f(B x), the branches B admissible at x.
// - If L_s f <= f at every x of J, then L_s^n 1 <= (1/a) L_s^n f <= b/a, and
//   by bounded distortion (constant K) and the finitely many vertices
//   sum_{|omega| = n} ||B_omega'||^s <= K^s V b / a for every n, so
//   P(s) <= 0 and delta <= s.
// - If L_s f >= f at every x of J, the same sums are >= a / b for every n,
//   so P(s) >= 0; P strictly decreasing gives P(t) > 0 for t < s, so
//   delta >= s.
// The test functions. (1) f constant on each leaf (the eigenvector of the
// operator's matrix at the leaves' points, McMullen's method), f_i on leaf
// i. The tree is Markov-closed (gasket_tree.cpp): the image B x of a point
// of leaf i lies in the piece of the word B w_i, inside one leaf t; so
//   L_s f(x) <= sum_B sup_{x in disc i} |B'(x)|^s f_t,
// the same with inf from below, and the check is that the upper sum is
// <= f_i for every leaf (delta <= s), or the lower sum >= f_i (delta >= s).
// f cannot follow the derivatives' variation across a piece, so the sums
// leave a margin of about the pieces' distortion epsilon.
// (2) f a real polynomial of degree k >= 1 in (y, conj y) on each leaf, y = x -
// p_i (polynomial_eigenfunction.hpp; f > 0 is checked: F_00 - sum_{(a,b) !=
// 0} |F_ab| reach^(a+b) > 0). Each explicit term is sum_ab F_ab (P Z^a)
// conj(P Z^b), P = (c xi + d)^(-s) (any holomorphic branch on the disc: only
// |P|^2 enters), Z = M xi - p_t; the series in balls of ball_series.hpp give
// P, Z, the products A_a = P Z^a and the real products to order k with a
// proven bound on the rest over the disc |xi - xi_p| <= reach_i, so
// G = L_s f - f is a polynomial g of degree k in (y, conj y) plus a rest,
// and over the disc G lies within rest + sum_{(n,l) != 0} |g_nl|
// reach^(n+l) of g_00. The tails (m >= m0) are taken to order k too. On the
// m-th branch, rows linear in m: |c_m xi + d_m|^(-2s) = |v|^(-2s) |m +
// beta|^(-2s), v = v(xi) the row of V at xi, beta = u / v, and M_m xi = w* +
// nu / (m + beta), w* = V xi (a point: V has rank one, det(B_0 + m V) = 1
// for every m), nu = (B_0's top row at xi - w* u) / v; so with omega = w* -
// p_t,
//   sum_m |P_m|^2 f_t(M_m xi) = sum_{alpha alpha'} K_{alpha alpha'} |v|^(-2s)
//     nu^alpha conj(nu)^alpha' sum_m (m + beta)^(-s-alpha) conj((m + beta)^(-s-alpha')),
//   K_{alpha alpha'} = sum_{a >= alpha, b >= alpha'} F_ab binom(a, alpha) binom(b, alpha')
//     omega^(a - alpha) conj(omega)^(b - alpha')   (principal powers, Re(m + beta) > 0).
// About the centre's beta_0 = X + iY, with delta = beta - beta_0 (a Moebius
// series in y, delta(0) = 0), (m + beta)^(-s-alpha) = sum_j binom(-s-alpha,
// j) delta^j (m + beta_0)^(-s-alpha-j) for |delta| < m0 + X, and the sums
//   Phi_{A,A'} = sum_{m >= m0} (m + beta_0)^(-s-A) conj((m + beta_0)^(-s-A'))
//     = sum_n e_n Y^n zeta(2s + A + A' + n, m0 + X),
// e_n the coefficients of (1 + i eta)^(-s-A) (1 - i eta)^(-s-A'), |e_n| <=
// |binom(-sigma, n)|, sigma = 2s + A + A': truncated where eta*^n < 2^-60,
// eta* = |Y| / (m0 + X) < 1, the rest at most zeta(sigma, m0 + X)
// ((1 - eta*)^(-sigma) - sum_{n <= N} |binom(-sigma, n)| eta*^n) (Hurwitz
// zeta in Arb, arb_hurwitz_zeta). With H_{alpha j} = v^(-s) nu^alpha
// delta^j (series in balls) and j, j' <= k, the tail is
//   sum K_{alpha alpha'} binom(-s-alpha, j) binom(-s-alpha', j') Phi_{alpha+j, alpha'+j'}
//     H_{alpha j} conj(H_{alpha' j'})
// plus the terms with j or j' > k, at most |K_{alpha alpha'}| sup|v^-s|^2
// sup|nu|^(alpha+alpha') zeta(2s + alpha + alpha', m0 + X) (S_alpha S_alpha'
// - P_alpha P_alpha'), S_alpha = (1 - r)^(-s-alpha) = sum_j |binom(-s-alpha,
// j)| r^j, P_alpha its part j <= k, r = sup|delta| / (m0 + X) < 1 (|Phi_{A,
// A'}| <= zeta(2s + alpha + alpha', m0 + X) (m0 + X)^(-j-j')). The margin is
// then about epsilon^(k+1) on the explicit terms and on the tails alike:
// widths 2e-5, 4e-9 and 5e-14 at epsilon = 0.1 (1.8 thousand pieces) with
// k = 3, 6 and 10, 3.5e-9 at epsilon = 0.03 (11 thousand) with k = 4
// (bench/RESULTS.md).
// The sums in balls. Every disc is computed in Arb from the exact
// configuration (sqrt 3 as a ball) as the image of D_last under the word's
// matrix (the precision doubled, up to 4096 bits, until the disc is known to
// 2^-40 of its radius), so the ball holds the true disc's centre and radius. For a branch
// x -> M(xi), xi = x or conj x, M of determinant 1 with lower row (c, d),
// |B'(x)| = 1 / |c xi + d|^2, and over the disc |xi - p| <= rho,
// |c xi + d| lies in [|c p + d| - |c| rho, |c p + d| + |c| rho] (a
// linear function on a disc; the lower end must be positive, else the
// check fails). The direct branch sigma_k: r_k^2 / |x - c_k|^2. A chain
// branch's row is B_0's plus m times V's (V = tau B_1 - B_0, tau checked to
// be the sign of the parabolic's trace). The tail m >= m0 into one leaf:
// |u + m v| = |v| |m + beta|, beta = u / v = X + iY, enclosed over the disc
// by the ball of u / v on the square about the disc; with a = m0 + X > 0,
// t = Y^2 / (m + X)^2 and 1 - s t <= (1 + t)^(-s) <= 1 - s t + s (s + 1)
// t^2 / 2 (t >= 0), the sum sum_{m >= m0} ((m + X)^2 + Y^2)^(-s), which
// falls with X and with |Y|, lies between
//   zeta(2s, m0 + X_max) - s Y_max^2 zeta(2s + 2, m0 + X_max)   and
//   zeta(2s, m0 + X_min) - s Y_min^2 zeta(2s + 2, m0 + X_min)
//                        + s (s + 1) / 2 Y_min^4 zeta(2s + 4, m0 + X_min),
// the Hurwitz zeta values Arb's arb_hurwitz_zeta (rigorous), times |v|'s
// range to the power -2s. The check passes only when every ball comparison
// is decided: the whole upper ball <= f_i, or the whole lower ball >= f_i.
//
// What is proven is exactly: the dimension of the gasket's residual set,
// which is delta at mu = 2i, lies in [lower, upper], both doubles at which
// the checks passed, the printed decimals rounded outward from them.
// Where it stops working: only at the cusp of 0/1 (the reflection system
// is the gasket's; another cusp's limit set is no Apollonian packing and
// would need its own Markov pieces with proven enclosures); the width is
// about epsilon for a constant f and epsilon^(k+1) for a polynomial of
// degree k (7e-3 for k = 1 and 5e-14 for k = 10 at epsilon = 0.1), until
// the double-precision test function's own rounding and the bounds being
// doubles are reached (k = 12 gave 2.3e-14, no better); the memory grows
// with the pieces times (k + 1)^2 and the tails times (k + 1)^4 (600 MB at
// k = 10 on 1.8 thousand pieces, 1.5 GB at k = 4 on 52 thousand); a tail's
// expansion is refused where sup|delta| or |Y| reaches m0 + X, and the
// check then fails.

#include <cstddef>
#include <string>
#include <vector>

#include "dimension/gasket_tree.hpp"
#include "dimension/polynomial_eigenfunction.hpp"

namespace corvane::dimension {

// Whether this build has the ball arithmetic (Arb) that the proof needs.
bool proofAvailable();

struct BoundsCheck {
    bool available = false;
    bool upperHolds = false;  // L_s f <= f on every leaf: delta <= s
    bool lowerHolds = false;  // L_s f >= f on every leaf: delta >= s
    bool failed = false;      // a ball was too wide to decide a sign (neither holds)
    // max_i (upper sum)_i / f_i and min_i (lower sum)_i / f_i, rounded
    // outward; for choosing the next s, not part of any claim.
    double upperRatio = 0.0, lowerRatio = 0.0;
};

// The two checks at s for f constant on the leaves (f[i] on leaf i, > 0).
BoundsCheck checkBounds(const GasketTree& tree, double s, const std::vector<double>& f,
                        int threads);

// For each leaf, an upper bound of the distance from its disc's double
// centre to the edge of its disc (computed in balls): the disc of that
// radius about the centre holds the leaf's.
std::vector<double> leafReaches(const GasketTree& tree, int threads);

// The two checks at s for f polynomial of degree k on the leaves
// (polynomial_eigenfunction.hpp), to order k with a proven remainder, over
// the discs of leafReaches.
BoundsCheck checkPolynomialBounds(const GasketTree& tree, double s, const PolynomialFunction& f,
                                  const std::vector<double>& reach, int threads);

// Every leaf's chain tails expanded to order k (polynomial_eigenfunction.hpp),
// the midpoints of the expansion that checkPolynomialBounds bounds; empty
// where an expansion does not converge.
std::vector<std::vector<TailExpansion>> chainTailExpansions(const GasketTree& tree, double s, int order,
                                                            const std::vector<double>& reach,
                                                            int threads);

struct ProofRequest {
    double epsilon = 0.1;  // the tree's cut
    int chainLength = 8;
    int firstTail = 32;  // chain tails in closed form from this power on
    int order = 2;  // the degree of f on each piece (polynomial_eigenfunction.hpp), 0: constant
    int threads = 0;
    std::size_t maxLeaves = 20000000;
};

struct ProvenEnclosure {
    bool proven = false;  // both checks passed: delta in [lower, upper]
    double lower = 0.0, upper = 0.0;
    double estimate = 0.0;  // McMullen's value on the same pieces
    std::size_t pieces = 0;
    std::string why;  // when not proven
};

ProvenEnclosure proveGasketDimension(const ProofRequest& request);

// The pieces and the degree of f for an enclosure that fixes about `digits`
// significant digits (2 to 13; the widths measured are in
// bench/RESULTS.md).
ProofRequest proofRequestForDigits(int digits);

}  // namespace corvane::dimension
