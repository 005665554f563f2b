// The proof's driver (dimension_bounds.hpp): McMullen's value on the
// pieces, then the s at which the discretised operator's eigenvalue is 1,
// then s moved to each side until the check in balls passes. Which s are
// tried is no part of the claim; only the checks that passed are.

#include <algorithm>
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
    // The degree by measurement on 1.8 thousand pieces (epsilon 0.1;
    // bench/dimension_proof_runs.sh): widths 7e-3, 4e-4, 2e-5, 2e-6, 7e-8,
    // 4e-9, 2e-10, 1.4e-11, 9e-13 and 5e-14 for degree 1 to 10. Finer pieces
    // cost more than a higher degree for the same width (11 thousand pieces
    // at degree 4 gave 3.5e-9 in twice the time and memory of degree 6 here).
    static constexpr int degree[] = {1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 10};  // digits 2 .. 13
    ProofRequest request;
    request.epsilon = 0.1;
    request.order = degree[std::clamp(digits, 2, 13) - 2];
    request.firstTail = 32;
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
        request.order >= 1 ? leafReaches(tree, threads) : std::vector<double>{};
    // The constant eigenvector at s, the start of the polynomial one.
    auto constant = [&](double s) {
        std::vector<double> v = h;
        spectralRadius(op, s, threads, v, rowsPerThread);
        return v;
    };
    // Each from the last one made (s moves little between them).
    PolynomialFunction last;
    auto polynomial = [&](double s) {
        last = polynomialEigenfunction(tree, s, request.order, constant(s),
                                       chainTailExpansions(tree, s, request.order, reach, threads),
                                       threads, last.coefficients.empty() ? nullptr : &last);
        return last;
    };
    auto check = [&](double s) {
        if (request.order < 1) return checkBounds(tree, s, constant(s), threads);
        return checkPolynomialBounds(tree, s, polynomial(s), reach, threads);
    };
    // The centre: where the discretised operator's eigenvalue is 1 (a
    // secant on its logarithm from McMullen's value), far closer to delta
    // than McMullen's value on the same pieces once f has degree 1 or more.
    double centre = estimate;
    if (request.order >= 1) {
        double s0 = estimate, l0 = std::log(polynomial(s0).lambda);
        double s1 = s0 - l0 / slope;
        // Until the step is below 1e-13 (the eigenvalue's own rounding is
        // about 1e-15; the margins are 1e-11 and more).
        for (int round = 0; round < 4 && std::fabs(s1 - s0) > 1e-13; ++round) {
            const double l1 = std::log(polynomial(s1).lambda);
            if (!std::isfinite(l1) || l1 == l0) break;
            const double s2 = s1 - l1 * (s1 - s0) / (l1 - l0);
            s0 = s1, l0 = l1, s1 = s2;
        }
        centre = std::isfinite(s1) && s1 > 0.5 && s1 < 2.0 ? s1 : estimate;
    }
    const BoundsCheck first = check(centre);
    if (first.failed || !(first.upperRatio > 0.0 && first.lowerRatio > 0.0 && std::isfinite(first.upperRatio))) {
        result.why = "the sums could not be bounded on every piece";
        return result;
    }
    // Each side: s moved by the ratio's logarithm over the slope, with a
    // margin, until the check passes (at most six tries).
    auto side = [&](bool upperSide, double ratio, double& s) {
        s = centre;
        for (int attempt = 0; attempt < 6; ++attempt) {
            s += (1.02 + 0.1 * attempt) * std::log(ratio) / slope;
            if (!(s > 0.5 && s < 2.0)) return false;
            const BoundsCheck result = check(s);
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
