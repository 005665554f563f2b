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

TrackedMatrix timesLetterTracked(const TrackedMatrix& t, Letter k, Complex nu, double nuBound);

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

}  // namespace corvane::limit
