// Stands in for dimension_bounds.cpp in a build without Arb: no proof is
// made, and the program says so.

#include "dimension/dimension_bounds.hpp"

namespace corvane::dimension {

bool proofAvailable() { return false; }

BoundsCheck checkBounds(const GasketTree&, double, const std::vector<double>&, int) { return {}; }

std::vector<double> leafReaches(const GasketTree& tree, int) {
    return std::vector<double>(tree.leaves.size(), 0.0);
}

BoundsCheck checkPolynomialBounds(const GasketTree&, double, const PolynomialFunction&,
                                  const std::vector<double>&, int) {
    return {};
}

std::vector<std::vector<TailExpansion>> chainTailExpansions(const GasketTree&, double, int,
                                                            const std::vector<double>&, int) {
    return {};
}

}  // namespace corvane::dimension
