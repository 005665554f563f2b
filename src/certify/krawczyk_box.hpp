#pragma once

// The Krawczyk test of f = tr W_{p/q} - t on a square, for a whole interval
// of targets t at once.
//
// Theorem (Krawczyk; Moore). Let X be a closed square about c, f analytic on
// X, Y a complex number and C a ball holding 1 - Y f'(x) for every x in X.
// For a target t put
//     K(t) = c - Y (f(c) - t) + C (X - c).
// For x in X, g(x) = x - Y (f(x) - t) lies in K(t): f(x) - f(c) is (x - c)
// times the mean of f' along the segment, which lies in the convex box f'(X),
// so g(x) - c + Y (f(c) - t) = (1 - Y mean f') (x - c) lies in C (X - c).
// If K(t) lies in X and |C| < 1, g maps X into itself and contracts, so
// f - t has exactly one root in X (f' does not vanish on X, since
// |1 - Y f'| < 1 there), and it lies in K(t). Since only f(c) - t depends on
// t, K(T) for a ball T of targets is one ball computation, and K(T) in X
// proves this for every t in T together. With K(T) in the interior of X the
// root depends continuously (indeed analytically) on t: every root in X lies
// in K(T), away from the boundary, so the implicit function theorem's local
// branch at each t cannot leave X, and by uniqueness it is the root.
//
// f'(X) comes from one ball evaluation of the trace over the square
// (ball_trace.hpp), f(c) from one at the point: two evaluations.

#include <acb.h>

#include "certify/arb_ball.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane::certify {

// Where the evaluations are made: all in Arb's balls at the precision; all
// in discs of doubles (ball_trace.hpp; Arb's balls where a disc is not
// finite); or the value and derivative at the centre in Arb's and the rest
// in discs of doubles. At the centre, an exact point, a ball carries only
// rounding, and that of the value and the derivative sets K's width and |C|
// (the higher coefficients are multiplied by powers of the small X - c);
// over the square the ball's own spread is far wider than either kind's
// rounding, so doubles do as well.
enum class Evaluation { arb, doubles, doublesOverSquare };

// What the test keeps to form K(t) for other targets without another
// evaluation.
struct KrawczykBox {
    Acb square;       // X
    Acb centre;       // c
    Acb valueAtCentre;  // f(c) + t, that is tr W(c)
    Acb derivativeAtCentre;  // tr W'(c), a ball
    Acb y;            // Y
    Acb contraction;  // C
    Acb offset;       // X - c
};

// Sets up X = c + [-r, r] + i [-r, r], evaluates, and forms Y and C. False
// when the evaluation is not finite, f'(c) is too wide to invert or |C| >= 1.
bool prepareKrawczyk(const SternBrocotPath& path, acb_srcptr centre, mag_srcptr halfWidth,
                     slong prec, KrawczykBox& box);

// The same with tr W and tr W' at the centre (an exact point) already
// evaluated at prec: one evaluation, over the square.
bool prepareKrawczykAt(const SternBrocotPath& path, acb_srcptr centre, acb_srcptr value,
                       acb_srcptr derivative, mag_srcptr halfWidth, slong prec, KrawczykBox& box,
                       Evaluation evaluation = Evaluation::arb);

// The same for wide squares: f' over X from a Taylor form about the centre
// of order N = 3,
//     f'(c + d) in c1 + 2 c2 d + ... + (N-1) c_(N-1) d^(N-2) + N c_N(X) d^(N-1),
// d in X - c, with c_k = f^(k)(c)/k! at the point and c_N over X, by the
// integral form of the remainder of f' = g of order N - 1,
// d^(N-1) int_0^1 (1 - s)^(N-2)/(N-2)! g^(N-1)(c + s d) ds, whose weights
// integrate to 1/(N-1)!, so the integral lies in the convex ball
// g^(N-1)(X)/(N-1)! = N c_N(X). The plain ball f'(X) of the recursion loses
// the dependence between its factors and comes out hundreds of times wider
// than f' varies; the Taylor form leaves that loss only in the last term,
// times |d|^(N-1). The narrower of the two is used. (Order 5 let squares
// some five times wider pass than order 3 near the cusps of small p/q while
// the run powers lost bits near parabolic neighbours; with the parabolic
// form of ball_trace.hpp order 3 builds the tubes with about as many
// squares at half the cost of each: the default run's identity 14% less
// CPU, -cusp 1/1000 45% less, than order 5.)
// Two evaluations (point to order N - 1, square to order N).
bool prepareKrawczykTaylor(const SternBrocotPath& path, acb_srcptr centre, mag_srcptr halfWidth,
                           slong prec, KrawczykBox& box, Evaluation evaluation = Evaluation::arb);

// The steps every preparation shares, for a function g of its own (tr W in
// w, or the chart's G): X = c + [-r, r] + i [-r, r] and X - c about
// box.centre; Y, the midpoint of the inverse of the midpoint of
// box.derivativeAtCentre (false when that is zero or not finite); and
// C = 1 - Y g'(X) from a ball holding g' over X, true when |C| < 1.
void setKrawczykSquare(KrawczykBox& box, mag_srcptr halfWidth, slong prec);
bool setKrawczykPreconditioner(KrawczykBox& box, slong prec);
bool krawczykContracts(KrawczykBox& box, acb_srcptr derivativeOverSquare, slong prec);

// K(targets) for a prepared box; targets is a real ball (a point or an
// interval).
void krawczykSet(const KrawczykBox& box, arb_srcptr targets, slong prec, acb_ptr result);

// Whether K(targets) lies in the interior of X (the proof above); result
// holds K(targets).
bool krawczykHolds(const KrawczykBox& box, arb_srcptr targets, slong prec, acb_ptr result);

}  // namespace corvane::certify
