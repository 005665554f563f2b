/*
 * Builds, for a fixed s, a function affine on each leaf by power iteration on the transfer
 * operator. A first pass turns the tree's terms into one flat array of coefficients taken at the
 * leaf centres, so that the iterations only multiply and add. Each iteration reads the current
 * values and gradients, writes new ones to separate buffers on several threads, and after the join
 * rescales them and measures the change on the calling thread.
 */
#include "dimension/affine_eigenfunction.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "dimension/hurwitz_tail.hpp"

namespace corvane::dimension {

namespace {

// One explicit term at its leaf's centre, or a tail's weight there.
struct TermCoefficients {
    int target = 0;
    bool tail = false;
    bool anti = false;
    double weight = 0.0;           // |P|^2, or the tail's weight
    Point value, a1, a2, a3;       // Q conj P, 2 conj(P) P', Q' conj P, conj(Q) P'
};

}  // namespace

AffineFunction affineEigenfunction(const GasketTree& tree, double s, const std::vector<double>& start,
                                   int threads) {
    const std::size_t n = tree.leaves.size();
    // Leaf i owns the terms from rowStart[i] up to, not including, rowStart[i + 1]: leaves with 2,
    // 0 and 3 terms give 0, 2, 2, 5.
    std::vector<std::size_t> rowStart(1, 0);
    std::vector<TermCoefficients> terms;
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = tree.leaves[i].disk.centre;
        for (const GasketTerm& term : tree.terms[i]) {
            TermCoefficients t;
            t.target = term.column;  // the target's leaf (a leaf below it, should it have none)
            const GasketMap map = termMap(tree, static_cast<int>(i), term);
            const Point xi = map.anti ? std::conj(p) : p;
            t.anti = map.anti;
            const Point q = map.m.c * xi + map.m.d;
            if (term.tail) {
                // |u + m v| for m >= m0: u, v from the first power's row and
                // the next one's.
                GasketTerm next = term;
                next.m = term.m + 1;
                const GasketMap after = termMap(tree, static_cast<int>(i), next);
                const Point v = after.m.c * xi + after.m.d - q;
                t.tail = true;
                // The row is linear in the power, so the j-th term after the first has |q + j
                // v|^(-2s) = |v|^(-2s) |q / v + j|^(-2s), and the factor in v comes out of the
                // sum.
                t.weight = std::pow(std::norm(v), -s) * chainTail(s, q / v, 0);
                terms.push_back(t);
                continue;
            }
            // The branch of the power does not matter: each product below pairs P, Q or a
            // derivative with a conjugate of another, so a constant phase cancels.
            const Point pw = std::pow(q, -s);
            const Point dp = -s * map.m.c / q * pw;
            const Point m0 = (map.m.a * xi + map.m.b) / q;
            const Point dm = 1.0 / (q * q);
            const Point pt = tree.leaves[t.target].disk.centre;
            const Point qq = (m0 - pt) * pw;
            const Point dq = dm * pw + (m0 - pt) * dp;
            t.weight = std::norm(pw);
            t.value = qq * std::conj(pw);
            t.a1 = 2.0 * std::conj(pw) * dp;
            t.a2 = dq * std::conj(pw);
            t.a3 = std::conj(qq) * dp;
            terms.push_back(t);
        }
        rowStart.push_back(terms.size());
    }
    AffineFunction f;
    f.a = start;
    f.b.assign(n, Point{0.0, 0.0});
    std::vector<double> a(n);
    std::vector<Point> b(n);
    threads = std::max(1, std::min<int>(threads, static_cast<int>(n / 2000) + 1));
    // Starting from the converged constant eigenvector, the values move
    // little and the gradients settle at the rate the branches contract.
    for (int iteration = 0; iteration < 600; ++iteration) {
        std::vector<double> tops(threads, 0.0), lows(threads, INFINITY), highs(threads, 0.0),
            moves(threads, 0.0);
        auto work = [&](int part) {
            // The ranges meet without gap or overlap: n = 4001 gives 3 threads and the bounds 0,
            // 1333, 2667, 4001. Each thread writes only its own entries of a, b and the four
            // arrays, and f stays unchanged until the join.
            const std::size_t begin = n * part / threads, end = n * (part + 1) / threads;
            for (std::size_t i = begin; i < end; ++i) {
                double value = 0.0;
                Point gradient{0.0, 0.0};
                for (std::size_t e = rowStart[i]; e < rowStart[i + 1]; ++e) {
                    const TermCoefficients& t = terms[e];
                    const double at = f.a[t.target];
                    if (t.tail) {
                        value += at * t.weight;
                        continue;
                    }
                    const Point bt = f.b[t.target];
                    value += at * t.weight + (bt * t.value).real();
                    const Point g = at * t.a1 + bt * t.a2 + std::conj(bt) * t.a3;
                    gradient += t.anti ? std::conj(g) : g;
                }
                a[i] = value;
                b[i] = gradient;
                tops[part] = std::max(tops[part], value);
                // The division needs f.a[i] nonzero, so the start vector must be positive.
                lows[part] = std::min(lows[part], value / f.a[i]);
                highs[part] = std::max(highs[part], value / f.a[i]);
            }
        };
        std::vector<std::thread> workers;
        for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
        work(0);
        for (std::thread& t : workers) t.join();
        const double top = *std::max_element(tops.begin(), tops.end());
        const double low = *std::min_element(lows.begin(), lows.end());
        const double high = *std::max_element(highs.begin(), highs.end());
        double move = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // Dividing values and gradients by the same top keeps the function's shape and makes
            // the largest value 1.
            const double na = a[i] / top;
            const Point nb = b[i] / top;
            move = std::max(move, (std::fabs(na - f.a[i]) + std::abs(nb - f.b[i]) * tree.leaves[i].disk.radius) / na);
            f.a[i] = na;
            f.b[i] = nb;
        }
        f.lambda = 0.5 * (low + high);
        // The earliest exit is after the seventh pass; after 600 passes the last iterate is
        // returned even if it still moves.
        if (iteration > 5 && move <= 1e-13) break;
    }
    return f;
}

}  // namespace corvane::dimension
