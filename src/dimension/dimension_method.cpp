/*
 * Chooses between the two estimators and brings their answers into one result. Collocation goes
 * first unless McMullen's method was asked for; only the automatic method passes on to McMullen's
 * when collocation does not apply. Both full estimates stay in the result, and methodDescription
 * reads its counts from the one that gave the value.
 */
#include "dimension/dimension_method.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::dimension {

double collocationTarget(int digits) {
    // delta lies in [1, 2]: N significant digits are N - 1 decimals, which
    // an error below 2 10^-N keeps.
    return 2.0 * std::pow(10.0, -digits);
}

DimensionResult computeDimension(const DimensionRequest& request, DimensionMethod method,
                                 int digits) {
    DimensionResult result;
    if (method != DimensionMethod::mcmullen) {
        CollocationRequest c;
        c.mu = request.mu;
        c.cusp = request.cusp;
        c.threads = request.threads;
        // Digits of 0 or less mean the default; 4 digits give a target of 2e-4.
        c.target = collocationTarget(digits > 0 ? digits : collocationDefaultDigits);
        result.byCollocation = estimateByCollocation(c);
        if (result.byCollocation.applied) {
            result.collocation = true;
            result.delta = result.byCollocation.delta;
            result.error = result.byCollocation.error;
            result.reached = result.byCollocation.reached;
            return result;
        }
        if (method == DimensionMethod::collocation) {
            result.failed = true;
            result.why = "the collocation cannot be applied: " + result.byCollocation.why;
            return result;
        }
        result.fallback = result.byCollocation.why;
    }
    const int asked = digits > 0 ? digits : mcmullenDefaultDigits;
    // The copy keeps the parameter, threads and progress callback; only epsilon is replaced.
    DimensionRequest m = request;
    // The cut is capped but the wish is remembered: 9 digits asked are computed as 6, and reached
    // below becomes false.
    m.epsilon = epsilonForDigits(std::min(asked, mcmullenMostDigits));
    result.byMcMullen = estimateDimension(m);
    if (result.byMcMullen.failed) {
        result.failed = true;
        result.why = result.byMcMullen.why;
        return result;
    }
    result.delta = result.byMcMullen.delta;
    result.error = result.byMcMullen.error;
    result.reached = asked <= mcmullenMostDigits;
    return result;
}

std::string methodDescription(const DimensionResult& result) {
    if (result.collocation) {
        // The two node counts are those of level used and the one before it, so used must be at
        // least 1 here.
        const auto& levels = result.byCollocation.levels;
        const std::size_t used = result.byCollocation.used;
        return "collocation on " + std::to_string(result.byCollocation.pieces) + " discs with " +
               std::to_string(levels[used - 1].nodes) + " and " + std::to_string(levels[used].nodes) +
               " nodes";
    }
    std::string text = "McMullen's eigenvalue method on ";
    const auto& cuts = result.byMcMullen.cuts;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        // Three cuts read "a, b and c"; a single cut gets no separator.
        if (i > 0) text += i + 1 == cuts.size() ? " and " : ", ";
        text += std::to_string(cuts[i].pieces);
    }
    return text + " pieces";
}

}  // namespace corvane::dimension
