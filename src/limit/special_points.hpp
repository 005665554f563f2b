#pragma once

// The special points of the depth-first search: for each last letter k, the
// infinite continuations whose images mark a branch's ends and inner points.
//
// A reduced word w ending in k stands for the branch of all infinite reduced
// words that begin with w; its limit points form w(L_k), where L_k holds the
// limit points of the infinite words that do not begin with the inverse of k.
// A periodic continuation v v v ... (v cyclically reduced, not beginning with
// the inverse of k) ends at w(z_v), z_v the attracting fixed point of v, a
// limit point of the group: the branch's special points are these images.
//
// Which continuations:
// - The first and the last in circular order: always taking the first turn
//   gives v = (k+1)(k+2)(k+3)k, always the last v = (k-1)(k-2)(k-3)k, cyclic
//   permutations of the commutator abAB and of its inverse. The commutator
//   of this family is parabolic for every mu (tr [a, b] = -2, an identity in
//   mu), so both words of a pair such as abAB and baBA fix the same single
//   point; hence the last point of a branch is the first point of the next
//   branch in circular order, exactly, and the segments drawn between the
//   special points of consecutive branches join into one curve. Solving
//   K(z) = z for K = abAB, z -> mu + 2 + (z - mu)/(1 - 2(z - mu)), gives
//   (z - mu - 1)^2 = 0: the fixed point mu + 1, and conjugating,
//   bABa, AbaB -> mu - 1; ABab, BAba -> -1; BabA, aBAb -> 1; abAB, baBA -> mu + 1.
// - The middle: v = k, the attracting fixed point of the generator itself
//   (infinity for a and A, whose fixed point is the parabolic one at infinity).
// - At a cusp group, where W_{p/q} is parabolic: every cyclic permutation of
//   W_{p/q} and of its inverse that may follow k. The curve touches itself at
//   the parabolic fixed points, and a branch whose three points above lie
//   close together may still hold a long loop through one of them; with these
//   points in the test, such a branch is divided until the loop is resolved.
// A branch's vertices are its special points in this order; those of the
// parabolic words are left out where they lie within epsilon of the vertex
// before (they serve the cut-off, and the curve passes within epsilon of
// them anyway), so a cusp group's curve has about as many vertices as any.
// The points are sorted in the circular order of their continuations (the
// order of turns k+1, k, k-1 after each letter), so a branch's special
// points, joined in order, follow the curve from its first end to its last.
//
// Each point comes with a bound on its own rounding: the commutator's fixed
// points are exact or one rounding of mu +- 1; the others are computed in long
// double from the word's matrix (a ball product: every entry with a bound on
// its rounding) and then rounded to double, and their bound is proven after
// the fact: for the fixed-point polynomial f(z) = c z^2 + (d - a) z - b of
// the word, c (z - z1)(z - z2), the residual |f(z~)| / |c| bounds the product
// of the distances to the two fixed points, so the nearer one lies within
// its square root, and within rho / (D - sqrt(rho)) when the other is known
// to lie D away. Either fixed point is a limit point.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "group/mobius.hpp"
#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane::limit {

struct SpecialPoint {
    std::string continuation;  // v: the branch's point is w(z_v)
    bool atInfinity = false;   // z_v is infinity (v = a or A)
    Complex point;             // z_v as a double
    double radius = 0.0;       // the fixed point of v lies within this of point
    bool parabolicWord = false; // v is a cyclic permutation of W_{p/q} or its inverse
};

struct SpecialPoints {
    // afterLetter[k]: the special continuations of a word ending in k, in
    // circular order.
    std::array<std::vector<SpecialPoint>, 4> afterLetter;
    // Over the finite points of afterLetter[k]: the largest |z| (as
    // |re| + |im|, modulusBound) and the largest radius (the vertex bounds'
    // test of a whole branch, tracked_matrix.hpp).
    std::array<double, 4> largestPoint{}, largestRadius{};
};

// The special points of the group at mu; with a cusp, W_{p/q} is taken to be
// parabolic there and its words join the list.
SpecialPoints specialPoints(Complex mu, const std::optional<Fraction>& cusp);

// Whether v1 v1 v1 ... comes before v2 v2 v2 ... in circular order after a
// word ending in `last` (both continuations must be allowed after it).
bool precedesInCircularOrder(Letter last, const std::string& v1, const std::string& v2);

// The attracting fixed point of the word's matrix at mu, computed in long
// double, rounded to double, with its proven radius (infinity for a power of a).
SpecialPoint fixedPointOfWord(const std::string& word, Complex mu);

}  // namespace corvane::limit
