#include "dimension/dimension_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "dimension/chart_group.hpp"
#include "dimension/partition_tree.hpp"
#include "dimension/transfer_operator.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::dimension {

namespace {

constexpr int cutCount = 4;

// Runs body(begin, end) over contiguous blocks of [0, n), one per thread;
// every row is computed by one thread in a fixed order, so the result does
// not depend on the thread count.
template <class Body>
void inBlocks(std::size_t n, int threads, std::size_t rowsPerThread, const Body& body) {
    rowsPerThread = std::max<std::size_t>(1, rowsPerThread);
    threads = std::max(1, std::min<int>(threads, static_cast<int>(n / rowsPerThread) + 1));
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part) {
        workers.emplace_back([&, part] { body(n * part / threads, n * (part + 1) / threads, part); });
    }
    body(0, n / threads, 0);
    for (std::thread& w : workers) w.join();
}

}  // namespace

double spectralRadius(const TransferOperator& op, double s, int threads,
                      std::vector<double>& h, std::size_t rowsPerThread) {
    const std::size_t n = op.size();
    const TransferWeights w = transferWeights(op, s, threads);
    if (h.size() != n) h.assign(n, 1.0);
    std::vector<double> next(n);
    const int parts = std::max(1, threads);
    std::vector<double> lows(parts), highs(parts), tops(parts);
    double low = 0.0, high = 0.0;
    for (int iteration = 0; iteration < 5000; ++iteration) {
        std::fill(lows.begin(), lows.end(), INFINITY);
        std::fill(highs.begin(), highs.end(), 0.0);
        std::fill(tops.begin(), tops.end(), 0.0);
        inBlocks(n, threads, rowsPerThread, [&](std::size_t begin, std::size_t end, int part) {
            double lo = INFINITY, hi = 0.0, top = 0.0;
            for (std::size_t j = begin; j < end; ++j) {
                double sum = 0.0;
                for (std::size_t e = op.rowStart[j]; e < op.rowStart[j + 1]; ++e) {
                    sum += w.entry[e] * h[op.column[e]];
                }
                for (std::size_t t = op.tailStart[j]; t < op.tailStart[j + 1]; ++t) {
                    sum += w.tail[t] * h[op.tails[t].column];
                }
                next[j] = sum;
                const double ratio = sum / h[j];
                lo = std::min(lo, ratio);
                hi = std::max(hi, ratio);
                top = std::max(top, sum);
            }
            lows[part] = lo, highs[part] = hi, tops[part] = top;
        });
        low = *std::min_element(lows.begin(), lows.end());
        high = *std::max_element(highs.begin(), highs.end());
        const double top = *std::max_element(tops.begin(), tops.end());
        for (std::size_t j = 0; j < n; ++j) h[j] = next[j] / top;
        if (high - low <= 1e-13 * high) break;
    }
    return 0.5 * (low + high);
}

double solveUnitRadius(const TransferOperator& op, double s0, double s1, int threads,
                       std::size_t rowsPerThread) {
    std::vector<double> h;
    double f0 = std::log(spectralRadius(op, s0, threads, h, rowsPerThread));
    double f1 = std::log(spectralRadius(op, s1, threads, h, rowsPerThread));
    for (int step = 0; step < 40 && std::fabs(s1 - s0) > 1e-14 && f1 != f0; ++step) {
        double s2 = s1 - f1 * (s1 - s0) / (f1 - f0);
        // log rho falls with s by at least the smallest log |k'|^-1 > 0;
        // keep the step within the dimension's range.
        s2 = std::clamp(s2, 0.5, 2.0);
        s0 = s1, f0 = f1;
        s1 = s2;
        f1 = std::log(spectralRadius(op, s1, threads, h, rowsPerThread));
    }
    return s1;
}

double epsilonForDigits(int digits) {
    return std::pow(std::pow(10.0, -digits) / 0.27, 1.0 / 1.32);
}

DimensionEstimate estimateDimension(const DimensionRequest& request) {
    DimensionEstimate estimate;
    const int threads = effectiveThreads(request.threads);
    const ChartGroup group = chartGroup(request.mu, request.cusp);
    double s0 = 1.25, s1 = 1.35;
    for (int cut = 0; cut < cutCount; ++cut) {
        DimensionCut result;
        result.epsilon = request.epsilon * std::ldexp(1.0, cutCount - 1 - cut);
        const PartitionTree tree =
            buildPartitionTree(group, result.epsilon, request.depthGuard, request.maxLeaves);
        result.pieces = tree.leaves.size();
        result.guarded = tree.guarded;
        if (tree.stopped || tree.guarded > 0) {
            estimate.failed = true;
            estimate.why = tree.stopped ? "the pieces outgrew the limit of " +
                                              std::to_string(request.maxLeaves)
                                        : std::to_string(tree.guarded) +
                                              " pieces reached the depth guard";
            estimate.cuts.push_back(result);
            return estimate;
        }
        const TransferOperator op = buildTransferOperator(group, tree, threads);
        result.delta = solveUnitRadius(op, s0, s1, threads, request.rowsPerThread);
        if (!(result.delta > 0.5 && result.delta < 2.0)) {
            // The spectral radius stayed on one side of 1 over the whole
            // range: a parabolic element that is not induced (a cusp given
            // as -mu), or a group that is not discrete.
            estimate.failed = true;
            estimate.why = "the spectral radius does not reach 1 for 1/2 < s < 2";
            estimate.cuts.push_back(result);
            return estimate;
        }
        s0 = result.delta, s1 = result.delta + 1e-4;
        estimate.cuts.push_back(result);
        if (request.progress) request.progress(cut, result.pieces);
    }
    // Each change scaled down by the factor 2 per halving that the error is
    // taken to fall by at least; the largest of them, twice.
    double change = 0.0;
    for (int cut = 1; cut < cutCount; ++cut) {
        const double step = std::fabs(estimate.cuts[cut].delta - estimate.cuts[cut - 1].delta);
        change = std::max(change, std::ldexp(step, cut + 1 - cutCount));
    }
    estimate.delta = estimate.cuts.back().delta;
    estimate.error = 2.0 * change;
    // The solve's own resolution: rho to 1e-13, s to about 1e-13 beside it.
    estimate.error += 1e-12;
    return estimate;
}

}  // namespace corvane::dimension
