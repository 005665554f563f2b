#pragma once

// Which root: the proof that a root of tr W_{p/q} = t lies on the pleating
// ray of p/q, and that a root of tr W_{p/q} = 2 is the cusp.
//
// The theorem used (Keen and Series, "Pleating coordinates for the Maskit
// embedding of the Teichmueller space of punctured tori", Topology 32,
// 1993): the positive pleating ray of p/q is a non-singular branch of the
// real locus of P = tr W_{p/q} on which P runs monotonically through
// (2, infinity); it is asymptotic to the vertical line Re mu = 2p/q as
// Im mu -> infinity, and its end where P = 2 is the cusp of p/q. For reduced
// p/q, P is a polynomial of degree q.
//
// Far out. With w = mu - 2p/q and u = 1/w, P = (-i)^q w^q (1 + E(u)), where
// E is a polynomial with E(0) = 0: by induction along the recursion
// t = tA tB - tC (the word subtracted has denominator |qB - qA| <= q - 2, so
// it leaves the top two coefficients alone), the coefficient of mu^q is
// (-i)^q and that of mu^(q-1) is -2p (-i)^q, so the q roots of P = t always
// average 2p/q and (1 + E) has no term in u. (Checked also against exact
// integer coefficients for every q <= 60.) 1 + E(u) = tau(u) is the rescaled
// trace of ball_trace.hpp. By the maximum principle sup |E| over the disc
// |u| <= 1/R is its sup over the circle, which n = 4q + 8 small squares
// cover; ball evaluations on them give eps >= |E| on the disc (one square
// over the whole disc would overestimate many times over). R is the first of
// 2 (5/4)^j for which eps <= 1/2. With eps <= 1/2 and t > t* = R^q (1 + eps):
// - every root of P = t has |w| > R: on |w| <= R, |P| <= R^q (1 + eps) < t
//   by the maximum principle;
// - in each open sector D_k = { |w| > R, |arg(-i w) - 2 pi k / q| < pi / q }
//   P - t has exactly one root: compare with g = (-i w)^q - t by Rouche's
//   theorem; on the sector's edges (-i w)^q = -|w|^q, so
//   |g| = |w|^q + t > eps |w|^q >= |P - t - g|; on |w| = R,
//   |g| >= t - R^q > eps R^q; on a far arc |g| ~ |w|^q > eps |w|^q; and g
//   has the one root i t^(1/q) e^(2 pi i k / q) there.
// So for t > t* the q roots are simple, one in each sector, and stay in
// their sectors as t grows; the only one that rises along Re mu = 2p/q is
// the one in D_0 (arg w near pi/2), and it is the point of the ray at t.
//
// The tube. From t_0 = 2^e >= 2 R^q (> t*, checked in ball arithmetic) down
// to t = 2 the ray is followed in
// boxes (in the chart below far up, in w near the cusp): for consecutive intervals T_k = [t_{k+1}, t_k], the Krawczyk test of
// krawczyk_box.hpp on a square X_k with the targets T_k proves that for
// every t in T_k exactly one root r_k(t) of P = t lies in X_k, depending
// continuously on t. The first box's K(t_0) lies in D_0, so r_0(t_0) is the
// ray's point. Consecutive boxes share the root at their common t: K_k(t_{k+1})
// lies in X_{k+1} (or K_{k+1}(t_{k+1}) in X_k), so r_k(t_{k+1}) is a root in
// the other square, where the root is unique. The roots r_k join into one
// continuous branch of simple roots from t_0 down to 2. The ray is another
// such branch through r_0(t_0); the set where two continuous branches of
// simple roots agree is open (implicit function theorem) and closed, so they
// agree on [2, t_0], and r(2) is the cusp. Below 2 the tube goes on down to
// t = 0 in the same way: the branch of the real locus that continues the ray
// through the cusp with the trace falling, along which corvane's negative ray
// runs.
//
// The chart far up. Where |w| is large, P = (-i w)^q tau(u) is nearly a
// q-th power, and squares in w must stay below the roots' spacing
// 2 pi |w| / q. In zeta = Log(-i w) (one to one on |Im zeta| < pi, so
// w = i e^zeta, u = -i e^(-zeta)) put, for a real theta and an integer m
// chosen per square,
//     G(zeta) = zeta + (Log(tau(u) e^(-i theta)) + i theta - 2 pi i m) / q,
// analytic on a square X where Re(tau(u) e^(-i theta)) > 0 (checked in ball
// arithmetic over X), with e^(q G) = (-i w)^q tau = P. So G = ln(t) / q
// implies P = t, and G' = 1 - u tau'(u) / (q tau(u)) is near 1: squares of
// half-width 0.02 to 0.1 in zeta pass the Krawczyk test far up (at most 0.4
// is tried), where squares in w pass at about 0.1 |w| / q, that is 0.1 / q
// in zeta. A chart square proves, for every t in T_k, exactly one root of
// G = ln(t)/q in X_k (the root of P = t with that value of G; P = t may have
// others in X_k, with G = (ln t + 2 pi i j)/q, j != 0), simple for P since
// P' = q G' P / w != 0. Links:
// - chart to chart: K_k(s) lies in X_{k+1} as well as in X_k (or K_{k+1}(s)
//   in both) and the two G agree at its centre: on the convex X_k and
//   X_{k+1} both are analytic with e^(qG) = P, so q (G_{k+1} - G_k) is a continuous function
//   with values in 2 pi i Z on the convex intersection, hence constant, and
//   |Im| < pi at one point makes it 0; the root of G_k = s in the
//   intersection is then the root of G_{k+1} = s;
// - chart to w: 2p/q + i e^(K_k(s)) lies in the next square in w, where the root of
//   P = t is unique; or the next square's K(t), a ball B holding a root of
//   P = t, lies in X_k with |Im q G_k(B)| < pi: q G_k = ln t + 2 pi i j
//   there, so j = 0 and it is the root of G_k = s.
// A ray point whose t falls in a chart square is on the ray when its root's
// ball lies in X_k with |Im q G_k| < pi there, by the same argument. G' over
// X comes from Taylor forms of tau and tau' in u (order 3: the coefficients
// at the centre of U = -i e^(-X), the last over U), since the plain ball of
// the rescaled recursion over U is many times too wide. The chart gives way
// to squares in w when its squares shrink below 0.1 / q (nearer the zeros
// of P, where G' varies on the scale of their distance), and always at t = 4,
// so that the cusp's square is one in w. Above t = 2^400 it goes on down to
// squares of 10^-4 / q: there the traces in w lie beyond the range of the
// discs of doubles and would be evaluated in Arb's balls, while the
// chart's rescaled trace stays in doubles (for q near 1000 the chart used
// to end above t = 10^308, and the squares in w below it cost two thirds of
// the tube). Which kind of square is taken is a matter of cost only: each
// is proved, and linked to the next, as below.
//
// Boxes in w. The roots of P = t near |w| lie about 2 pi |w| / q apart, and
// f' changes by about e^(q h / |w|) over a square of half-width h, so h
// starts at 0.2 |w| / q, is never above |w| / (2q), and adapts: a box that
// passes lets the next grow by 5%, one that fails shrinks by 15%. Each
// interval is chosen so that the root moves about one half-width:
// Delta t = h |f'(c)|, with c predicted from the last root by one linear
// step. f' over a square comes from the Taylor form of krawczyk_box.hpp (the
// plain ball of the recursion is hundreds of times too wide there), in the
// discs of doubles of double_ball.hpp: the squares are wide, and the values
// at their centres mostly need no more. Where the rounding of the centre's
// values takes more than 1/32 of what the test allows (the long runs of a
// word blow it up near the cusps of large q: some 40% of the squares of
// 499/1000 below t = 10^16 before the parabolic run powers of
// ball_trace.hpp, far fewer since), a failed square is tried again with the
// centre's values in Arb's balls at 64 bits and the square's in doubles.
// The chart's squares follow the same rule in zeta (with a step of 1.5
// half-widths), all in doubles.
//
// Where it stops working: a critical point of P on or next to the branch
// (squares shrink without end; after 80 failures in a row, a factor of
// 4e-13, the tube gives up), a word so long that the evaluation over a
// square loses its 64 bits, an E too large for every R up to 2^20, or more
// than 400000 boxes. Each of these is reported, never taken for a proof.
// The number of boxes grows with q, mostly in w near the cusp, where the
// zeros and critical points of P come close to the ray (26 for 3/7, 249
// for 3/34, 548 for 1/80, 1131 for 77/200, 1441 for 1/200, 6635 for
// 499/1000, 8024 for 1/1000, with the Taylor form of order 3 and the
// parabolic run powers of ball_trace.hpp; before those, 398,870 squares of
// 1/1000 lay between t = 1e308 and 3.7e21 alone, the balls of its run of
// 999 turns being some 2^40 too wide there), which
// is what identity costs.

#include <memory>
#include <string>
#include <vector>

#include "certify/arb_ball.hpp"
#include "slice/fraction.hpp"

namespace corvane::certify {

struct KrawczykBox;

class RayTube {
public:
    // Builds the tube of the reduced fraction (0 < p < q, or q = 1) from far
    // up the ray down to t = 2, and on down to t = 0 when withNegative. False
    // with failure() set when a step cannot be proved.
    bool build(const Fraction& reduced, bool withNegative);

    const std::string& failure() const { return failure_; }
    std::size_t boxCount() const { return boxes_.size(); }
    // Krawczyk tests made, passed or not.
    std::size_t attempts() const { return attempts_; }

    enum class Verdict { onTheBranch, anotherRoot, unknown };
    // For an exact target t and a ball holding a root of P = t: whether that
    // root is the tube's, one that is proven another, or neither is shown.
    // t >= 2 asks about the positive ray, t in [0, 2] about the branch below
    // the cusp (built with withNegative).
    Verdict classify(arf_srcptr t, acb_srcptr root) const;

    // A ball holding the root r(2), the cusp: K(2) of the last box of the
    // positive part.
    void cuspEnclosure(acb_ptr result) const;

    // The square of the box whose interval holds t = 2 at its lower end.
    acb_srcptr cuspSquare() const;

private:
    struct Box {
        Acb square;     // in w, or in zeta for a chart box
        Arf low, high;  // the targets [low, high] of the trace
        bool chart = false;
        Arf theta;      // a chart box's G
        slong turn = 0;
    };
    struct Walk;
    bool followDown(Walk& walk, arf_srcptr floor);
    bool followDownChart(Walk& walk, arf_srcptr floor);
    bool prepareChartBox(acb_srcptr centre, arf_srcptr theta, slong turn, double halfWidth,
                         KrawczykBox& box) const;

    Fraction fraction_{0, 1};
    bool linear_ = false;  // q = 1: P is linear, every root is the one
    std::string failure_;
    std::vector<std::unique_ptr<Box>> boxes_;  // t falling from tStart_
    std::size_t cuspBox_ = 0;                  // the last box of the positive part
    Acb cuspK_;
    Arf tStart_;
    Arf radius_;  // R
    std::size_t attempts_ = 0;
};

// The end-game's radius R (the first of 2 (5/4)^j with sup |E| <= 1/2 on
// |u| <= 1/R) and t_0 = 2^e > 2 R^q; false if no R up to 2^20 will do.
bool endGameRadius(const Fraction& reduced, arf_ptr radius, arf_ptr tStart);

// Whether the ball mu lies in D_0 of the reduced fraction with the radius R:
// |w| > R and arg w within pi/q of pi/2 (for q = 2 the upper half plane).
bool inRaySector(const Fraction& reduced, arf_srcptr radius, acb_srcptr mu, slong prec);

}  // namespace corvane::certify
