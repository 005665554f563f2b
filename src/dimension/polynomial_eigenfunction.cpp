/*
 * Finds the leading eigenvector by power iteration on polynomials, one per leaf. A first pass
 * turns the terms of each row into Taylor series at the leaf's centre, packed into one flat array;
 * neither the maps nor s change afterwards, so the rounds only combine these series with the
 * current coefficients. In a round the workers read the old coefficients and write disjoint blocks
 * of a second array; after they join, the result is scaled, compared with the old coefficients and
 * copied back.
 */
#include "dimension/polynomial_eigenfunction.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

#include "dimension/hurwitz_tail.hpp"

namespace corvane::dimension {

namespace {

// One term of a leaf's row at its centre: A_a[n] = (P Z^a)[n], or a tail's
// weight there.
struct TermSeries {
    int target = 0;
    bool tail = false;
    bool anti = false;
    double weight = 0.0;
    // An index and not a pointer, because the store is still growing, and may move, while the
    // terms are built.
    std::size_t offset = 0;  // of A in the series store, side * side values
    // Points into the caller's tails, which must stay alive and unmoved during the call; null for
    // a branch, and for a tail that enters by its centre weight alone.
    const TailExpansion* expansion = nullptr;
};

// C(n, k) for small n.
double choose(int n, int k) {
    double b = 1.0;
    for (int i = 0; i < k; ++i) b = b * (n - i) / (i + 1);
    return b;
}

// The truncated product out = a b of two series of `side` coefficients.
void multiply(Point* out, const Point* a, const Point* b, int side) {
    // Powers from side on are dropped. The output must not overlap an input, since out[0] is
    // written before a[0] and b[0] are last read.
    for (int n = 0; n < side; ++n) {
        Point sum{0.0, 0.0};
        for (int i = 0; i <= n; ++i) sum += a[i] * b[n - i];
        out[n] = sum;
    }
}

}  // namespace

PolynomialFunction polynomialEigenfunction(const GasketTree& tree, double s, int order,
                                           const std::vector<double>& start,
                                           const std::vector<std::vector<TailExpansion>>& tails,
                                           int threads, const PolynomialFunction* warm) {
    const std::size_t leaves = tree.leaves.size();
    const int side = order + 1;
    std::vector<std::size_t> rowStart(1, 0);
    std::vector<TermSeries> terms;
    std::vector<Point> store;
    std::vector<Point> p(side), z(side);
    const bool expanded = tails.size() == leaves;
    for (std::size_t i = 0; i < leaves; ++i) {
        const Point centre = tree.leaves[i].disk.centre;
        std::size_t tailCount = 0;
        for (const GasketTerm& term : tree.terms[i]) {
            TermSeries t;
            t.target = term.column;  // the target's leaf (a leaf below it, should it have none)
            const GasketMap map = termMap(tree, static_cast<int>(i), term);
            // A reversing branch is holomorphic in conj(x), so its series is taken about the
            // conjugate centre; the swap of n and l in the rounds turns it back into powers of y.
            const Point xi = map.anti ? std::conj(centre) : centre;
            t.anti = map.anti;
            const Point q = map.m.c * xi + map.m.d;
            if (term.tail) {
                // |u + m v| for m >= m0: u, v from the first power's row and
                // the next one's.
                GasketTerm next = term;
                next.m = term.m + 1;
                const GasketMap after = termMap(tree, static_cast<int>(i), next);
                // The denominator is linear in the power m, so one step's difference is v, and q
                // already holds the value at the first power.
                const Point v = after.m.c * xi + after.m.d - q;
                t.tail = true;
                // The sum starts at 0 because q = u + m0 v has absorbed the first power. std::norm
                // is the squared modulus, so its power -s gives |v|^(-2s).
                t.weight = std::pow(std::norm(v), -s) * chainTail(s, q / v, 0);
                if (expanded && tailCount < tails[i].size()) t.expansion = &tails[i][tailCount];
                ++tailCount;
                terms.push_back(t);
                continue;
            }
            // P[n] = q^-s binom(-s, n) (c / q)^n; Z[0] = M(xi_p) - p_t,
            // Z[n] = (-c)^(n-1) q^-(n+1).
            const Point w = map.m.c / q;
            // The branch that std::pow picks for the complex power does not matter: the series
            // enter as A_a conj(A_b), where a constant phase of P cancels.
            Point power = std::pow(q, -s);
            double binomial = 1.0;
            for (int n = 0; n < side; ++n) {
                p[n] = power * binomial;
                power *= w;
                binomial *= (-s - n) / (n + 1.0);
            }
            z[0] = (map.m.a * xi + map.m.b) / q - tree.leaves[t.target].disk.centre;
            // M'(xi_p) = (ad - bc) / q^2, so the 1 in the numerator requires maps of determinant
            // one.
            Point zn = 1.0 / (q * q);
            for (int n = 1; n < side; ++n) {
                z[n] = zn;
                zn *= -map.m.c / q;
            }
            t.offset = store.size();
            store.resize(store.size() + side * side);
            std::copy(p.begin(), p.end(), store.begin() + t.offset);
            for (int a = 1; a < side; ++a) {
                multiply(&store[t.offset + a * side], &store[t.offset + (a - 1) * side], z.data(), side);
            }
            terms.push_back(t);
        }
        rowStart.push_back(terms.size());
    }
    PolynomialFunction f;
    f.order = order;
    f.coefficients.assign(leaves * side * side, Point{0.0, 0.0});
    // A warm start of another order or size is passed over in favour of start, whose values must
    // be positive, as the ratios below divide by them.
    if (warm != nullptr && warm->order == order && warm->coefficients.size() == f.coefficients.size()) {
        f.coefficients = warm->coefficients;
    } else {
        for (std::size_t i = 0; i < leaves; ++i) f.coefficient(i, 0, 0) = start[i];
    }
    std::vector<Point> next(f.coefficients.size());
    threads = std::max(1, std::min<int>(threads, static_cast<int>(leaves / 256) + 1));
    // Starting from the converged constant eigenvector, the values move
    // little and the higher coefficients settle at the rate the branches
    // contract (some 80 rounds to 1e-14). Each leaf's new coefficients
    // depend only on the old ones: the same bits on any number of threads.
    for (int iteration = 0; iteration < 600; ++iteration) {
        std::vector<double> tops(threads, 0.0), lows(threads, INFINITY), highs(threads, 0.0);
        auto work = [&](int part) {
            std::vector<Point> wb(side * side), K(side * side), sum(side), omegaPower(side),
                conjugatePower(side);
            const std::size_t begin = leaves * part / threads, end = leaves * (part + 1) / threads;
            for (std::size_t i = begin; i < end; ++i) {
                Point* out = &next[i * side * side];
                std::fill(out, out + side * side, Point{0.0, 0.0});
                for (std::size_t e = rowStart[i]; e < rowStart[i + 1]; ++e) {
                    const TermSeries& t = terms[e];
                    if (t.tail && t.expansion == nullptr) {
                        out[0] += t.weight * f.coefficient(t.target, 0, 0);
                        continue;
                    }
                    if (t.tail) {
                        const TailExpansion& x = *t.expansion;
                        // Re-centres the target's polynomial by omega: with y = omega + t, y^a
                        // conj(y)^b is expanded in powers of t and conj(t), and K holds the
                        // coefficients. A lone F_20 y^2 gives K_00 = omega^2 F_20, K_10 = 2 omega
                        // F_20 and K_20 = F_20.
                        omegaPower[0] = conjugatePower[0] = 1.0;
                        for (int n = 1; n < side; ++n) {
                            omegaPower[n] = omegaPower[n - 1] * x.omega;
                            conjugatePower[n] = conjugatePower[n - 1] * std::conj(x.omega);
                        }
                        for (int alpha = 0; alpha < side; ++alpha) {
                            for (int beta = 0; alpha + beta < side; ++beta) {
                                Point k{0.0, 0.0};
                                for (int a = alpha; a < side; ++a) {
                                    for (int b = beta; a + b < side; ++b) {
                                        k += f.coefficient(x.target, a, b) * omegaPower[a - alpha] *
                                             conjugatePower[b - beta] * (choose(a, alpha) * choose(b, beta));
                                    }
                                }
                                K[alpha * side + beta] = k;
                            }
                        }
                        for (int beta = 0; beta < side; ++beta) {
                            for (int jj = 0; jj < side; ++jj) {
                                // The sum over alpha and j is finished first, because H_{beta jj}
                                // depends on neither; the product with its conjugate is then
                                // formed once per pair beta, jj.
                                std::fill(sum.begin(), sum.end(), Point{0.0, 0.0});
                                for (int alpha = 0; alpha + beta < side; ++alpha) {
                                    for (int j = 0; j < side; ++j) {
                                        const Point weight =
                                            K[alpha * side + beta] * x.c[((alpha * side + j) * side + beta) * side + jj];
                                        const Point* h = &x.h[(alpha * side + j) * side];
                                        for (int n = 0; n < side; ++n) sum[n] += weight * h[n];
                                    }
                                }
                                const Point* h = &x.h[(beta * side + jj) * side];
                                for (int n = 0; n < side; ++n) {
                                    for (int l = 0; n + l < side; ++l) {
                                        out[x.anti ? l * side + n : n * side + l] += sum[n] * std::conj(h[l]);
                                    }
                                }
                            }
                        }
                        continue;
                    }
                    const Point* A = &store[t.offset];
                    // W_b = sum_{a <= k - b} F_ab A_a.
                    for (int b = 0; b < side; ++b) {
                        // Summing over a first leaves triple loops here and below, where the
                        // direct sum over a, b, n and l would need four.
                        Point* W = &wb[b * side];
                        std::fill(W, W + side, Point{0.0, 0.0});
                        for (int a = 0; a + b < side; ++a) {
                            const Point F = f.coefficient(t.target, a, b);
                            for (int n = 0; n < side; ++n) W[n] += F * A[a * side + n];
                        }
                    }
                    for (int b = 0; b < side; ++b) {
                        for (int n = 0; n < side; ++n) {
                            for (int l = 0; n + l < side; ++l) {
                                const Point g = wb[b * side + n] * std::conj(A[b * side + l]);
                                // With u = conj(y), u^n conj(u)^l is y^l conj(y)^n, hence the
                                // exchanged indices.
                                out[t.anti ? l * side + n : n * side + l] += g;
                            }
                        }
                    }
                }
                // Exactly Hermitian, as the truth is.
                for (int n = 0; n < side; ++n) {
                    // Rounding would otherwise leave small imaginary parts that the next round
                    // feeds on; with F_ba = conj(F_ab) the polynomial stays real at each point.
                    out[n * side + n] = out[n * side + n].real();
                    for (int l = n + 1; n + l < side; ++l) {
                        const Point mean = 0.5 * (out[n * side + l] + std::conj(out[l * side + n]));
                        out[n * side + l] = mean;
                        out[l * side + n] = std::conj(mean);
                    }
                }
                const double value = out[0].real();
                tops[part] = std::max(tops[part], value);
                // f still holds the old coefficients, so these are growth factors of the centre
                // values; they agree on all leaves once f is an eigenvector.
                lows[part] = std::min(lows[part], value / f.coefficient(i, 0, 0).real());
                highs[part] = std::max(highs[part], value / f.coefficient(i, 0, 0).real());
            }
        };
        std::vector<std::thread> workers;
        for (int part = 1; part < threads; ++part) workers.emplace_back(work, part);
        work(0);
        for (std::thread& t : workers) t.join();
        // Dividing by the largest centre value keeps the scale fixed: that value becomes 1 after
        // each round, so the iteration neither overflows nor fades to zero.
        const double top = *std::max_element(tops.begin(), tops.end());
        const double low = *std::min_element(lows.begin(), lows.end());
        const double high = *std::max_element(highs.begin(), highs.end());
        double move = 0.0;
        for (std::size_t i = 0; i < leaves; ++i) {
            const double radius = tree.leaves[i].disk.radius;
            double change = 0.0;
            for (int a = 0; a < side; ++a) {
                for (int b = 0; a + b < side; ++b) {
                    Point& F = f.coefficients[(i * side + a) * side + b];
                    const Point updated = next[(i * side + a) * side + b] / top;
                    // On the disc |y| is at most the radius, so the weighted sum bounds how far
                    // the leaf's polynomial moved anywhere on it.
                    change += std::abs(updated - F) * std::pow(radius, a + b);
                    F = updated;
                }
            }
            move = std::max(move, change / f.coefficient(i, 0, 0).real());
        }
        f.lambda = 0.5 * (low + high);
        // At least seven rounds are run, and after 600 the last iterate is returned as it stands.
        if (iteration > 5 && move <= 1e-14) break;
    }
    return f;
}

}  // namespace corvane::dimension
