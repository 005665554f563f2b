#pragma once

// The transfer operator of the free group's shift, on the leaves of the
// partition tree, with the parabolic chains induced.
//
// The shift sigma removes an infinite word's first letter k (applies k^-1);
// its inverse branches are the letters k that may come before a word, and its
// transfer operator is
//   (L_s h)(z) = sum_k |k'(z)|^s h(k z),   k not the inverse of z's first letter.
// Bowen's formula: the pressure of -s log |sigma'| vanishes at s = delta,
// the Hausdorff dimension of the limit set; for the transfer operator this
// is its leading eigenvalue being 1. (Sullivan: for a geometrically finite
// group delta is the critical exponent of the Poincare series; Bowen's
// formula holds for the induced system below, which is uniformly expanding
// with summable branches, by Mauldin and Urbanski's theory of infinite
// conformal iterated function systems.)
//
// Discretised as McMullen's eigenvalue method: h is taken constant on each
// leaf, with its value at the leaf's node; row j of the matrix holds, for
// each k, the weight |k'(z_j)|^s in the column of the leaf that holds
// k z_j (found by descending the tree along the word k w_j l l l ...).
//
// Inducing. Near the fixed point p of a parabolic pattern P the shift is
// neutral (|P'(p)| = 1) and h is singular; every image k z_j that falls into
// P's chain region (its word begins with P P P ... for chainLength letters)
// is followed instead back out of the region, in closed form: the words
// leading there are c_n k w_j with c_n the n letters that continue the
// pattern backwards, and each leaves it by a letter e that does not continue
// it. Writing n = m L + r (L the pattern's length), c_n = R_r P'^m with
// P' the pattern's period as matrices and R_r its first r letters, and the
// branch e c_n k has the derivative 1 / |u + m v|^2 at z_j (hurwitz_tail.hpp).
// Its image lies in the chain towards e(p'), outside every chain region, in
// a leaf that the tree finds for each m until the leaf no longer depends on
// m; from there on all of the tail falls in that leaf, and its weight
// sum_{m >= M} |u + m v|^(-2s) is taken in closed form. This is the first
// return to the complement of the chain regions: its pressure vanishes at
// the same s (the induced system's Bowen parameter is delta: the induced
// branches are the original ones composed, and the points that never return
// are the countably many parabolic fixed points, of dimension zero).

#include <complex>
#include <cstddef>
#include <vector>

#include "dimension/chart_group.hpp"
#include "dimension/partition_tree.hpp"

namespace corvane::dimension {

struct TransferOperator {
    // Entries whose weight is exp(s logWeight), row by row.
    std::vector<std::size_t> rowStart;  // leaves + 1
    std::vector<int> column;
    std::vector<double> logWeight;
    // Chain tails: weight |v|^(-2s) chainTail(s, beta, start).
    struct Tail {
        int row, column;
        double logScale;  // -log |v|^2
        std::complex<double> beta;
        int start;
    };
    std::vector<Tail> tails;  // sorted by row
    std::vector<std::size_t> tailStart;  // leaves + 1
    std::size_t size() const { return rowStart.size() - 1; }
};

TransferOperator buildTransferOperator(const ChartGroup& group, const PartitionTree& tree,
                                       int threads);

// The operator's matrix at s, as weights in the order of the entries.
struct TransferWeights {
    std::vector<double> entry, tail;
};
TransferWeights transferWeights(const TransferOperator& op, double s, int threads);

}  // namespace corvane::dimension
