#pragma once

// A word's matrix in double with a bound on the distance of each entry from
// the exact matrix of the word at mu, and the bound this puts on a vertex.
//
// The bound is carried step by step: multiplying the computed M (within Phi
// of the exact, entry by entry) by a generator G on the right gives a matrix
// within Phi |G| + rounding of the exact M G (the rounding bound of
// mobius.hpp). Products along one word cancel (a word's entries grow far less
// than the product of its letters' sizes), and along the chains that converge
// to a parabolic fixed point (the powers of a conjugate of the commutator, or
// of a) |G| products grow exponentially while the word grows linearly; so
// those chains are not multiplied out letter by letter. Their periods are
// parabolic: a commutator conjugate U has trace -2, so U = -J with
// (J - I)^2 = 0 and U^m = (-1)^m (I - m (U + I)); a^m = [[1, 2m], [0, 1]].
// The matrix of the m-th period of a chain is its base's matrix times that
// closed form, whose own bound grows only linearly in m.
//
// The vertex M(z): with N = a z + b and D = c z + d of the computed matrix,
// the exact matrix gives a numerator and denominator within
// dN = Phi11 |z| + Phi12 and dD = Phi21 |z| + Phi22, so its image lies within
// (dN + |v| dD) / (|D| - dD) of the computed one; the rounding of N, D and
// the division adds (rN + |v| rD) / |D| + 16 u |v| (rN, rD under 4 u of the
// sums of the terms' moduli, 16 u for the division by Smith's method); the
// fixed point's own radius r moves the image by at most
// r / (|D| - dD - (|c| + Phi21) r)^2, the derivative's largest value near z.
// A second bound, left-relative, holds beside it, for the stretches that are
// multiplied out although they cancel (parts of the chains of a parabolic
// word at a cusp group that no closed form covers): the computed matrix is
// (I + E) times the exact one, E_n = E_{n-1} + F_n M_n^{-1} with F_n the
// n-th product's rounding, so ||E|| grows by ||F_n|| ||M_n|| a step, only
// polynomially along a chain; the image then lies within
// e (1 + |v|)^2 / (1 - e (1 + |v|)) of the exact one, e = ||E||. Each vertex
// takes the smaller of the two matrix terms.
// The sum is raised by 1 % for what is of second order, including the
// rounding of the bounds themselves (below 2 u per step over fewer than 2^40
// steps).
//
// What it costs. The bound is the search's only addition to a plain search's
// arithmetic, so it is made cheap without being changed: a product by a
// letter forms its entry and left-relative bounds written out for that
// letter (timesLetterTracked: the zeros and ones of |G| and of the rounding
// left out, the moduli of M's entries formed once and used for both), and
// the vertex bound, of which the search reports only the largest, is formed
// only for the vertices of a branch that a cheap test cannot hold below the
// largest so far (BranchBound: one test a branch, made before its images are
// known; about 2 % of the branches fail it). The vertices and the stated
// bound are the same doubles as when every bound is formed in full
// (tests/limit/limit_bits_test.cpp holds them to the bits of a run of the
// search before it was made cheap). The norm-wise alternatives (one number a
// branch, ||Phi G|| <= ||Phi|| ||G||, or only the left-relative bound) are
// cheaper still but far looser: the left-relative bound alone states
// 9.6e-4 at 1 + 1.9i, eps 1e-4, where the entry bounds give 2.8e-8, and
// ||G|| = 3 a letter where |a|^m grows like m.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "group/mobius.hpp"

namespace corvane::limit {

struct EntryBounds {
    double b11 = 0.0, b12 = 0.0, b21 = 0.0, b22 = 0.0;
};

struct TrackedMatrix {
    Mobius m;
    EntryBounds error;     // |m - exact| entry by entry
    double relative = 0.0; // ||E|| with m = (I + E) exact, the largest row sum of moduli
};

// t times the generator of letter k (nu = -i mu, nuBound >= |nu|): the
// product as timesLetter forms it, the entry bounds Phi |G| + F and the
// left-relative bound e + ||F adj(M G)||, F the product's rounding bound
// (roundingOfTimesLetter). Written out for each letter, with the zeros and
// ones of |G| and of F left out: the same numbers, bit for bit, as the
// general products of nonnegative matrices would give wherever those are
// finite, for about a third of their operations. The moduli of M G that
// ||F adj(M G)|| needs are those of M's entries (M G's entries that F leaves
// alone are M's, or M's times i).
inline TrackedMatrix timesLetterTracked(const TrackedMatrix& t, Letter k, Complex nu,
                                        double nuBound) {
    constexpr double r = 4.0 * (DBL_EPSILON / 2.0);  // as roundingOfTimesLetter
    const double a = modulusBound(t.m.a), b = modulusBound(t.m.b), c = modulusBound(t.m.c),
                 d = modulusBound(t.m.d);
    const EntryBounds& x = t.error;
    TrackedMatrix out;
    out.m = timesLetter(t.m, k, nu);
    switch (k & 3) {
        case letterA:
        case letterAInverse: {  // |G| = [[1, 2], [0, 1]]; F in the right column
            const double r12 = r * (2.0 * a + b), r22 = r * (2.0 * c + d);
            out.error = {x.b11, (x.b11 * 2.0 + x.b12) + r12, x.b21, (x.b21 * 2.0 + x.b22) + r22};
            out.relative = t.relative + std::max(r12 * (c + a), r22 * (c + a));
            break;
        }
        case letterB: {  // |G| = [[nu, 1], [1, 0]]; F in the left column
            const double r11 = r * (a * nuBound + b), r21 = r * (c * nuBound + d);
            out.error = {(x.b11 * nuBound + x.b12) + r11, x.b11, (x.b21 * nuBound + x.b22) + r21,
                         x.b21};
            out.relative = t.relative + std::max(r11 * (c + a), r21 * (c + a));
            break;
        }
        default: {  // B: |G| = [[0, 1], [1, nu]]; F in the right column
            const double r12 = r * (a + b * nuBound), r22 = r * (c + d * nuBound);
            out.error = {x.b12, (x.b11 + x.b12 * nuBound) + r12, x.b22,
                         (x.b21 + x.b22 * nuBound) + r22};
            out.relative = t.relative + std::max(r12 * (d + b), r22 * (d + b));
            break;
        }
    }
    return out;
}

// The period of a parabolic chain: the translation a (step 2) or A (step -2),
// a commutator conjugate U given by T = U + I within tRadius, or (at a cusp
// group) a cyclic permutation U of W_{p/q} or of its inverse, whose trace t is
// 2 only to within the rounding of the cusp. For the last, Cayley-Hamilton
// (U^2 = t U - I) gives U^m = S_m U - S_{m-1} I with S_0 = 0, S_1 = 1,
// S_{k+1} = t S_k - S_{k-1}, that is S_m = sum_k C(m+k, 2k+1) (t - 2)^k; the
// sum is taken in long double while its terms, which fall by a factor
// |t - 2| m^2 / ((2k+2)(2k+3)) at least, matter, and its error is bounded from
// the rest of that geometric series and from t's own radius (the derivative
// of S_m in t is at most C(m+1, 3) / (1 - ratio)). Beyond |t - 2| m^2 = 1 the
// series is no help: timesPeriodPower then returns infinite bounds, and the
// caller multiplies the chain out.
struct ParabolicPeriod {
    enum Kind { translation, commutator, nearParabolic } kind = commutator;
    double step = 0.0;
    Mobius t;              // T = U + I (commutator), or U itself (nearParabolic)
    EntryBounds tRadius;
    long double trace = 0; // nearParabolic: the real and imaginary parts of tr U
    long double traceIm = 0;
    long double traceRadius = 0;
};

// The period of the chain of words (k+1)(k+2)(k+3)k ... (first) or
// (k-1)(k-2)(k-3)k ... (last) after a word ending in k.
ParabolicPeriod commutatorPeriod(const std::string& period, Complex mu);
ParabolicPeriod translationPeriod(Letter k);  // a or A
ParabolicPeriod nearParabolicPeriod(const std::string& period, Complex mu);

// base times the m-th power of the period, m >= 1.
TrackedMatrix timesPeriodPower(const TrackedMatrix& base, const ParabolicPeriod& p, long long m);

// The bound on |v - exact image| for the vertex v computed as t.m(z) (or
// t.m(infinity)), z within zRadius of the exact fixed point.
double vertexErrorBound(const TrackedMatrix& t, Complex z, double zRadius, bool atInfinity,
                        Complex v);

// Which vertices of an ended branch (all images under t) may raise the
// largest bound found so far, floor: the search keeps only the largest
// vertexErrorBound, and nearly every vertex's lies below it, so it is formed
// only where this test cannot show so; the largest is then the same double as
// when every one is formed.
//
// Why the test holds. For a finite point, every denominator of the bound
// (|D| - rD - dD, |D| - rD, the lower bound on |c w + d| about z) is at least
// L = |D| - rD - dD - (|c| + Phi21) r, with |D| = max(|re|, |im|) of the
// computed c z + d (as the bound forms it), r the point's radius: the bound
// is below 1.01 (16 u |v| + (dN + |v| dD + rN + |v| rD) / L + r / L^2); at
// infinity, with L = |c| - Phi21, below 1.01 (16 u |v| + (Phi11 + |v| Phi21) / L).
// Raised by 1e-7 for the rounding of the bound's own evaluation (a few dozen
// units of 2^-53), each is at most floor when |v| is at most the limit solved
// for here; with the largest |z| and radius and the smallest |D| over a
// branch's points, one limit holds for all of them (each numerator grows and
// each denominator falls with these). Every step of the limit is rounded
// towards a smaller limit (factors 1 -+ 1e-12), so no vertex passes that the
// exact inequality would not pass. It stops helping (the bound is formed)
// where L is not positive: entry bounds as large as the denominator, the
// stretches at a cusp where only the left-relative bound is finite.
class BranchBound {
public:
    explicit BranchBound(const TrackedMatrix& t)
        : t_(t),
          ua_(modulusBound(t.m.a)),
          ub_(modulusBound(t.m.b)),
          uc_(modulusBound(t.m.c)),
          ud_(modulusBound(t.m.d)) {}

    // The test on |v| (as |re| + |im|): |v| perQ + fixed <= allowed, the
    // inequality above multiplied out by L^2 (by L at infinity), its three
    // numbers formed before the vertices are (they do not need them), each
    // rounded the safe way (perQ and fixed up, allowed down, by factors of
    // 1 -+ 1e-12, beyond their few roundings of 2^-53), and the test itself
    // rounded up; allowed is -1 where no test can be made (L not positive, or
    // a number not finite), and then no vertex passes.
    struct Test {
        double perQ = 0, fixed = 0, allowed = -1;
        bool passes(double q) const { return (q * perQ * up + fixed) * up <= allowed; }
    };
    // For the branch's finite points (from the largest |z| and radius and
    // the smallest |D| over them) and for its points at infinity.
    struct Tests {
        Test finite, infinite;
    };
    [[gnu::always_inline]] Tests tests(double floor, double az, double zRadius,
                                       double denominator) const {
        constexpr double unit = DBL_EPSILON / 2;
        constexpr double margin = 1.01 * (1 + 1e-7);
        constexpr double smallest = 1e-100;
        const EntryBounds& f = t_.error;
        Tests out;
        const double den = std::max(std::fabs(t_.m.c.re), std::fabs(t_.m.c.im)) - f.b21;
        if (den > smallest) {
            const Test t{(f.b21 + 16 * unit * den) * up, f.b11, floor * den * down / margin * down};
            if (t.allowed < INFINITY && t.perQ < INFINITY && t.fixed < INFINITY) out.infinite = t;
        }
        const double rN = 4 * unit * (ua_ * az + ub_);
        const double rD = 4 * unit * (uc_ * az + ud_);
        const double dN = f.b11 * az + f.b12, dD = f.b21 * az + f.b22;
        const double least = ((denominator - rD) - dD) - (uc_ + f.b21) * zRadius;
        if (least > smallest) {
            const Test t{((dD + rD) + 16 * unit * least) * least * up,
                         ((dN + rN) * least + zRadius) * up,
                         floor * least * least * down / margin * down};
            if (t.allowed < INFINITY && t.perQ < INFINITY && t.fixed < INFINITY) out.finite = t;
        }
        return out;
    }

private:
    static constexpr double down = 1 - 1e-12, up = 1 + 1e-12;
    const TrackedMatrix& t_;
    double ua_, ub_, uc_, ud_;
};

}  // namespace corvane::limit
