// The proof's driver (dimension_bounds.hpp): McMullen's value on the
// pieces, then s moved to each side until the check in balls passes. Which s
// are tried is no part of the claim; only the checks that passed are.

#include <cmath>
#include <vector>

#include "dimension/dimension_bounds.hpp"
#include "dimension/dimension_estimate.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::dimension {

namespace {

// The power iteration's rows per thread (dimension_estimate.hpp).
constexpr std::size_t rowsPerThread = 2000000;

}  // namespace

ProofRequest proofRequestForDigits(int digits) {
    ProofRequest request;
    if (digits <= 2) {
        request.epsilon = 0.1;
        request.firstTail = 32;
    } else if (digits == 3) {
        request.epsilon = 0.03;
        request.firstTail = 64;
    } else {
        request.epsilon = 0.01;
        request.firstTail = 128;
    }
    return request;
}

ProvenEnclosure proveGasketDimension(const ProofRequest& request) {
    ProvenEnclosure result;
    if (!proofAvailable()) {
        result.why = "this build has no ball arithmetic (it was made without the Arb library)";
        return result;
    }
    const int threads = effectiveThreads(request.threads);
    const GasketTree tree = buildGasketTree(request.epsilon, request.chainLength, request.maxLeaves, request.firstTail);
    result.pieces = tree.leaves.size();
    if (tree.stopped) {
        result.why = "the pieces outgrew the limit of " + std::to_string(request.maxLeaves);
        return result;
    }
    const TransferOperator op = gasketOperator(tree);
    const double estimate = solveUnitRadius(op, 1.25, 1.35, threads, rowsPerThread);
    result.estimate = estimate;
    std::vector<double> h;
    const double rho = spectralRadius(op, estimate, threads, h, rowsPerThread);
    std::vector<double> g = h;
    const double step = 1e-4;
    // -d log rho / ds, the rate at which a change in s moves the ratios.
    const double slope = -(std::log(spectralRadius(op, estimate + step, threads, g, rowsPerThread)) -
                           std::log(rho)) / step;
    if (!(slope > 0.0)) {
        result.why = "the spectral radius does not fall with s";
        return result;
    }
    const std::vector<double> reach =
        request.affine ? leafReaches(tree, threads) : std::vector<double>{};
    auto check = [&](double s, const std::vector<double>& v) {
        if (!request.affine) return checkBounds(tree, s, v, threads);
        if (request.order >= 2) {
            const auto tails = chainTailExpansions(tree, s, request.order, reach, threads);
            return checkPolynomialBounds(
                tree, s, polynomialEigenfunction(tree, s, request.order, v, tails, threads), reach, threads);
        }
        return checkAffineBounds(tree, s, affineEigenfunction(tree, s, v, threads), reach, threads);
    };
    const BoundsCheck first = check(estimate, h);
    if (first.failed || !(first.upperRatio > 0.0 && first.lowerRatio > 0.0 && std::isfinite(first.upperRatio))) {
        result.why = "the sums could not be bounded on every piece";
        return result;
    }
    // Each side: s moved by the ratio's logarithm over the slope, with a
    // margin, until the check passes (at most six tries).
    auto side = [&](bool upperSide, double ratio, double& s) {
        s = estimate;
        for (int attempt = 0; attempt < 6; ++attempt) {
            s += (1.02 + 0.1 * attempt) * std::log(ratio) / slope;
            if (!(s > 0.5 && s < 2.0)) return false;
            std::vector<double> f = h;
            spectralRadius(op, s, threads, f, rowsPerThread);
            const BoundsCheck result = check(s, f);
            if (result.failed) return false;
            if (upperSide ? result.upperHolds : result.lowerHolds) return true;
            ratio = upperSide ? result.upperRatio : result.lowerRatio;
            if (!(ratio > 0.0) || !std::isfinite(ratio)) return false;
        }
        return false;
    };
    double upper = 0.0, lower = 0.0;
    if (!side(true, first.upperRatio, upper)) {
        result.why = "the upper check L_s f <= f did not pass";
        return result;
    }
    if (!side(false, first.lowerRatio, lower)) {
        result.why = "the lower check L_s f >= f did not pass";
        return result;
    }
    result.lower = lower;
    result.upper = upper;
    result.proven = lower <= upper;
    if (!result.proven) result.why = "the two bounds cross";  // would contradict the theorem
    return result;
}

}  // namespace corvane::dimension
