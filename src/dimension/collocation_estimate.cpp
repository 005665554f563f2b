#include "dimension/collocation_estimate.hpp"

#include <algorithm>
#include <cmath>

#include "dimension/block_workers.hpp"
#include "dimension/chart_group.hpp"
#include "dimension/collocation_operator.hpp"
#include "dimension/collocation_system.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::dimension {

namespace {

// The points of the tails' quadrature (their error, below the Bernstein
// bound 26^-12 of the summand's interpolant, is far under the solve's).
constexpr int tailPoints = 12;
constexpr double solveFloor = 5e-15;
constexpr int firstNodes = 8, nodeStep = 4;
// The pieces' depths tried, from the shallowest while each deeper one is
// cheaper by the convergence rate its room promises, terms / log(1 + eta)^3
// (N grows like 1 / log(1 + eta)), until one is refused after another was
// built.
constexpr int shallowest = 4, deepest = 6;
// The work of one resolution, terms times N^3, beyond which the ladder
// stops (at the cusp of 0/1 the 24 nodes that give 12 digits cost 5e7, 48
// nodes 4e8; a system of a thousand pieces reaches it near 16 nodes).
constexpr double largestWork = 4e8;

// H of each piece at `nodes` points from its interpolant at the old count.
std::vector<double> prolong(const std::vector<double>& h, std::size_t pieces, int from, int to) {
    std::vector<Point> p(static_cast<std::size_t>(to) * from);  // P[new][old]
    for (int a = 0; a < to; ++a) {
        const Point xi = std::polar(1.0, 2.0 * M_PI * a / to);
        int same = -1;
        for (int k = 0; k < from; ++k) {
            if (std::abs(xi - std::polar(1.0, 2.0 * M_PI * k / from)) < 1e-12) same = k;
        }
        Point power{1.0, 0.0};
        for (int e = 0; e < from; ++e) power *= xi;
        for (int k = 0; k < from; ++k) {
            const Point root = std::polar(1.0, 2.0 * M_PI * k / from);
            p[a * from + k] = same >= 0 ? Point{k == same ? 1.0 : 0.0, 0.0}
                                        : (power - 1.0) * root / (static_cast<double>(from) * (xi - root));
        }
    }
    const std::size_t oldBlock = 2 * static_cast<std::size_t>(from) * from;
    const std::size_t newBlock = 2 * static_cast<std::size_t>(to) * to;
    std::vector<double> out(pieces * newBlock);
    std::vector<Point> x(static_cast<std::size_t>(from) * from), t(static_cast<std::size_t>(to) * from);
    for (std::size_t j = 0; j < pieces; ++j) {
        const double* old = &h[j * oldBlock];
        for (int i = 0; i < from * from; ++i) x[i] = {old[i], old[from * from + i]};
        for (int a = 0; a < to; ++a) {
            for (int q = 0; q < from; ++q) {
                Point sum{0.0, 0.0};
                for (int k = 0; k < from; ++k) sum += p[a * from + k] * x[k * from + q];
                t[a * from + q] = sum;
            }
        }
        double* target = &out[j * newBlock];
        for (int a = 0; a < to; ++a) {
            for (int b = 0; b < to; ++b) {
                Point sum{0.0, 0.0};
                for (int q = 0; q < from; ++q) sum += t[a * from + q] * std::conj(p[b * from + q]);
                target[a * to + b] = sum.real();
                target[to * to + a * to + b] = sum.imag();
            }
        }
    }
    return out;
}

// The s with leading eigenvalue 1 at `nodes` points, by the secant method.
double solveAt(const CollocationSystem& system, int nodes, double s0, double s1,
               std::vector<double>& h, BlockWorkers& workers) {
    auto f = [&](double s) {
        const CollocationOperator op = collocationOperator(system, s, nodes, tailPoints, workers);
        return std::log(leadingEigenvalue(op, h, workers));
    };
    double f0 = f(s0), f1 = f(s1);
    for (int step = 0; step < 40 && f1 != 0.0 && f1 != f0 && std::fabs(s1 - s0) > 1e-15; ++step) {
        const double s2 = std::clamp(s1 - f1 * (s1 - s0) / (f1 - f0), 0.5, 2.0);
        s0 = s1, f0 = f1;
        s1 = s2;
        f1 = f(s1);
    }
    return s1;
}

}  // namespace

CollocationEstimate estimateByCollocation(const CollocationRequest& request) {
    CollocationEstimate estimate;
    const ChartGroup group = chartGroup(request.mu, request.cusp);
    std::optional<CollocationSystem> system;
    std::string why;
    auto cost = [](const CollocationSystem& c) {
        const double rate = std::log1p(c.eta);
        return static_cast<double>(c.branches.size() + tailPoints * c.families.size()) /
               (rate * rate * rate);
    };
    for (int depth = shallowest; depth <= deepest; ++depth) {
        std::string reason;
        std::optional<CollocationSystem> built = buildCollocationSystem(group, depth, reason);
        if (!built) {
            if (why.empty()) why = reason;
            if (system) break;
            continue;
        }
        if (system && !(cost(*built) < cost(*system))) break;  // deeper costs more
        system = std::move(built);
        estimate.depth = depth;
    }
    if (!system) {
        estimate.why = why;
        return estimate;
    }
    estimate.pieces = system->pieces.size();
    estimate.eta = system->eta;
    BlockWorkers workers(effectiveThreads(request.threads));
    std::vector<double> h;
    double s0 = 1.25, s1 = 1.35;
    const double terms = static_cast<double>(system->branches.size() + tailPoints * system->families.size());
    for (int nodes = firstNodes; nodes <= request.largestNodes; nodes += nodeStep) {
        if (terms * nodes * nodes * nodes > largestWork) break;
        if (!h.empty()) h = prolong(h, system->pieces.size(), nodes - nodeStep, nodes);
        const double delta = solveAt(*system, nodes, s0, s1, h, workers);
        if (!(delta > 0.5 && delta < 2.0)) {
            estimate.why = "the leading eigenvalue does not reach 1 for 1/2 < s < 2";
            return estimate;
        }
        estimate.levels.push_back({nodes, delta});
        s0 = delta, s1 = delta + 1e-9;
        const std::size_t count = estimate.levels.size();
        if (count < 3) continue;
        const double last = std::fabs(estimate.levels[count - 1].delta - estimate.levels[count - 2].delta);
        const double before = std::fabs(estimate.levels[count - 2].delta - estimate.levels[count - 3].delta);
        const bool floor = last <= solveFloor && before <= solveFloor;
        // An estimate made earlier stands while every later value lies
        // within its error; one that does not is withdrawn.
        if (estimate.applied && !(std::fabs(delta - estimate.delta) <= estimate.error)) {
            estimate.applied = false;
        }
        if (!(last <= 0.5 * before || floor)) continue;  // out of the regime, or never in it
        const double error = 2.0 * (floor ? std::max(last, before) : last) + solveFloor;
        if (estimate.applied && !(error < estimate.error)) continue;
        estimate.applied = true;
        estimate.delta = delta;
        estimate.error = error;
        estimate.used = count - 1;
        if (estimate.error <= request.target) {
            estimate.reached = true;
            return estimate;
        }
    }
    if (!estimate.applied) {
        estimate.why = "the values at " + std::to_string(firstNodes) + " to " +
                       std::to_string(estimate.levels.empty() ? firstNodes : estimate.levels.back().nodes) +
                       " nodes do not settle into geometric convergence";
    }
    return estimate;
}

}  // namespace corvane::dimension
