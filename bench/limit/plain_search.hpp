#pragma once

// The yardstick of the limit search's cost a node: the same depth-first
// search over the reduced words, in the same circular order, with the same
// special points, cut-off, window pruning (the extents of the branches b and B
// measured first at the coarse cut-off) and joining of the branches' vertices
// into pieces, but with plain double matrices multiplied letter by letter:
// no rounding bounds, no closed forms for the parabolic chains. What it costs
// a node is what the arithmetic of a node costs; corvane-limit's search
// against it shows the price of its rounding bounds.
//
// Its vertices are not corvane-limit's bits (the chains multiplied out round
// differently from the closed forms) and it states no bound; their number is
// the same to within a few in a million.

#include <cstddef>
#include <vector>

#include "limit/limit_search.hpp"
#include "slice/complex.hpp"

namespace corvane::limit::bench {

struct PlainLimitSet {
    std::vector<Complex> vertices;
    std::vector<std::size_t> pieceStarts;
    long long nodes = 0;
};

// The request's mu, cusp, epsilon, window and levmax; one thread.
PlainLimitSet plainLimitSet(const LimitSetRequest& request);

}  // namespace corvane::limit::bench
