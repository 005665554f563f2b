#pragma once

// The induced system of the free group's shift as the collocation needs it:
// a Markov partition of the limit set into a few pieces (cylinders of
// reduced words), a disc around each piece, and the inverse branches of the
// induced map from piece to piece, every branch mapping its piece's disc
// strictly inside its target's disc.
//
// The pieces. A parabolic pattern P (chart_group.hpp; every cyclic
// permutation is a pattern of its own) has a chain prefix: the first c
// letters of P P P ..., c the same for the whole cyclic class, at least 2,
// at least |P| and two longer than the longest beginning that P P P ...
// shares with another pattern's periodic word (Fine and Wilf bound it), so
// that no chain region holds another and a word leaving one chain (a letter
// followed by the chain's periodic word) begins no other. The words beginning with a chain prefix form
// the chain regions, which the induced system jumps over. The pieces are the
// shortest words, of at least `baseDepth` letters, that neither begin with a
// chain prefix nor are a proper beginning of one. This tree is Markov: if w
// is a piece and k w begins no chain region, the piece holding k w is a
// beginning of k w (a deeper one would make w a proper beginning of the
// shifted chain prefix, which the construction excludes), so k maps the
// cylinder of w into the cylinder of one piece. The builder checks it for
// every branch all the same and refuses the group where it fails.
//
// The branches. For a piece w and a letter k that may precede it, either
// k w lies in a piece (the branch is k), or k w begins P's chain prefix;
// then the words that leave the chain are e c_n k w, c_n the n letters that
// continue P P P ... backwards, e a letter that does not (the first return
// to the pieces, as transfer_operator.hpp derives: with n = m L + r the maps
// are E R_r (I + m N) T, entries linear in m). For m below a settling index
// the target depends on m and each map is a branch; from there on every map
// lands in one piece and the tail sum over m is taken by the collocation's
// quadrature in t = 1 / (m + x0) (collocation_operator.hpp), for which the
// family keeps its two matrices.
//
// The discs. The collocation needs discs D_w around the pieces with
// g(D_w) inside D_target for every branch, with room to spare: the
// approximation converges like the ratio by which the images sit inside
// (Bandtlow and Jenkinson's estimate for analytic composition operators).
// They are found by iterating D_u <- (1 + eta) hull(g(D_w) over the branches
// into u), from the discs of the pieces' sample points; the fixed point holds
// every image with the ratio 1 / (1 + eta). For each eta tried (from 1 down),
// the iteration must settle with every branch's pole outside its disc;
// otherwise, where the induced maps are not contractions of a neighbourhood
// of the pieces (near the slice's boundary, where a word not induced is
// nearly parabolic; far up, where the pieces pinch), the system is refused
// with the reason and the caller falls back to the eigenvalue method.

#include <optional>
#include <string>
#include <vector>

#include "dimension/chart_group.hpp"
#include "slice/fraction.hpp"

namespace corvane::dimension {

struct Disc {
    Point centre;
    double radius = 0.0;
};

// One map of a piece's disc into its target's: (m0 + m m1) for the real
// m given (m1 zero for a plain letter).
struct CollocationBranch {
    int from = 0, to = 0;
    Matrix map;
};

// The settled tail of an induced family: the maps m0 + m m1 for m >= start,
// all into one piece.
struct CollocationFamily {
    int from = 0, to = 0;
    Matrix m0, m1;
    int start = 0;
    double shift = 0.0;   // x0: the tail is summed in t = 1 / (m + x0)
    double spread = 0.0;  // max |beta - x0| over the disc, beta = u / v
};

struct CollocationSystem {
    std::vector<std::string> pieces;  // the words, as letters "abAB"
    std::vector<Disc> discs;
    double eta = 0.0;                  // the room: images lie within 1 / (1 + eta)
    std::vector<CollocationBranch> branches;  // sorted by `from`
    std::vector<CollocationFamily> families;  // sorted by `from`
};

// The system at the group, or the reason it cannot be built.
std::optional<CollocationSystem> buildCollocationSystem(const ChartGroup& group, int baseDepth,
                                                        std::string& why);

// The image of a disc under a Moebius map whose pole lies outside it.
Disc imageDisc(const Matrix& g, const Disc& d);
// The Moebius map m0 + m m1 at a real m.
Matrix familyMap(const Matrix& m0, const Matrix& m1, double m);

}  // namespace corvane::dimension
