/*
 * Turns the induced system at one value of s into dense matrices and finds the leading eigenvalue
 * of the operator they make. collocationOperator first fixes the order of the terms, row piece by
 * row piece, then fills the kernels in that order on the workers; tailQuadrature replaces each
 * infinite family by a few weighted terms of the same form. leadingEigenvalue reads only the
 * finished operator and walks the same row ranges. The matrices depend on s, so each new s needs a
 * new operator, while the vector h can be carried from one to the next.
 */
#include "dimension/collocation_operator.hpp"

#include <algorithm>
#include <cmath>

#include "dimension/hurwitz_tail.hpp"

namespace corvane::dimension {

namespace {

// The direct terms of a tail weight before the closed form takes over.
constexpr int directTailTerms = 256;

// K of one map from disc `from` into disc `to` at s, N nodes.
void kernel(const Matrix& g, const Disc& from, const Disc& to, double s, int n, double* re,
            double* im, double* hre, double* him) {
    // The power (c z + d)^-s is split at the disc's centre into |q0|^-s and the principal power of
    // 1 + c (z - z0) / q0. With the pole outside the disc that second base has positive real part,
    // so the power does not cross its cut. The phase of q0^-s is left out: it has modulus 1 and
    // cancels between K and its conjugate transpose.
    const Point q0 = g.c * from.centre + g.d;
    const double scale = std::pow(std::abs(q0), -s);
    std::vector<Point> roots(n);
    for (int k = 0; k < n; ++k) roots[k] = std::polar(1.0, 2.0 * M_PI * k / n);
    for (int p = 0; p < n; ++p) {
        const Point z = from.centre + from.radius * roots[p];
        const Point factor = scale * std::pow(1.0 + g.c * (z - from.centre) / q0, -s);
        // The image is measured in the target disc's own coordinate, where its circle is the unit
        // circle and the nodes are the N-th roots of unity.
        const Point xi = (g(z) - to.centre) / to.radius;
        // l_k(xi) = (xi^N - 1) w_k / (N (xi - w_k)), |xi| < 1.
        Point power{1.0, 0.0};
        for (int e = 0; e < n; ++e) power *= xi;
        const Point common = factor * (power - 1.0) / static_cast<double>(n);
        for (int k = 0; k < n; ++k) {
            // The quotient has no case for xi on a root, so the map must land strictly inside the
            // target's circle.
            const Point value = common * roots[k] / (xi - roots[k]);
            re[p * n + k] = value.real();
            im[p * n + k] = value.imag();
            // The conjugate transpose is stored as well, with p and k exchanged, so that the
            // second product of the power iteration can also run along rows in memory.
            hre[k * n + p] = value.real();
            him[k * n + p] = -value.imag();
        }
    }
}

// The monomial coefficients of the Lagrange basis at the points x.
std::vector<std::vector<long double>> lagrangeCoefficients(const std::vector<long double>& x) {
    // Each basis polynomial is built by multiplying in one factor (x - x_j) at a time, c[i][e]
    // being the coefficient of x^e. For the points 0 and 1 and i = 0 the factor gives {-1, 1}, the
    // denominator is -1, and the result {1, -1} is 1 - x. The points must be distinct, or a
    // denominator vanishes.
    const std::size_t q = x.size();
    std::vector<std::vector<long double>> c(q);
    for (std::size_t i = 0; i < q; ++i) {
        std::vector<long double> poly{1.0L};
        long double denominator = 1.0L;
        for (std::size_t j = 0; j < q; ++j) {
            if (j == i) continue;
            std::vector<long double> next(poly.size() + 1, 0.0L);
            for (std::size_t e = 0; e < poly.size(); ++e) {
                next[e + 1] += poly[e];
                next[e] -= x[j] * poly[e];
            }
            poly = next;
            denominator *= x[i] - x[j];
        }
        for (long double& e : poly) e /= denominator;
        c[i] = poly;
    }
    return c;
}

}  // namespace

// Each weight is a sum in two parts: the first 256 terms with l_q evaluated directly, then all
// later terms through the moments of x = t / width. start + shift must be positive, which the loop
// that sets a family's start provides.
std::vector<std::pair<double, double>> tailQuadrature(double s, int start, double shift,
                                                      int points) {
    // This is the t of the tail's first map, so x = t / width runs over (0, 1], from the limit m =
    // infinity up to 1 at m = start.
    const long double width = 1.0L / (start + shift);
    std::vector<long double> tau(points);
    for (int q = 0; q < points; ++q) {
        // These Chebyshev points lie strictly between 0 and 1, so the caller can take 1 / t. With
        // two points they are about 0.854 and 0.146.
        tau[q] = 0.5L * (1.0L + std::cos(static_cast<long double>(M_PI) * (2 * q + 1) / (2 * points)));
    }
    const auto coefficients = lagrangeCoefficients(tau);
    std::vector<long double> w(points, 0.0L);
    // Barycentric weights of the points (the direct terms' values of l_q,
    // stable where the monomial coefficients are not).
    std::vector<long double> bary(points, 1.0L);
    for (int q = 0; q < points; ++q) {
        for (int r = 0; r < points; ++r) {
            if (r != q) bary[q] /= tau[q] - tau[r];
        }
    }
    for (int m = start; m < start + directTailTerms; ++m) {
        const long double a = m + static_cast<long double>(shift);
        const long double x = 1.0L / (a * width);
        const long double power = std::pow(static_cast<double>(a), -2.0 * s);
        long double node = 1.0L;
        for (int r = 0; r < points; ++r) node *= x - tau[r];
        for (int q = 0; q < points; ++q) w[q] += power * node * bary[q] / (x - tau[q]);
    }
    // The rest: sum_{m >= start + direct} (m + x0)^(-2s) (t / width)^e.
    const double a = start + directTailTerms + shift;
    std::vector<long double> moments(points);
    for (int e = 0; e < points; ++e) {
        // Since t = 1 / (m + x0), the factor (t / width)^e only raises the exponent by e and
        // leaves width^-e in front. The sum for e = 0 converges only when 2s > 1.
        moments[e] = std::pow(width, -static_cast<long double>(e)) * hurwitzZeta(2.0 * s + e, a);
    }
    std::vector<std::pair<double, double>> nodes(points);
    for (int q = 0; q < points; ++q) {
        // The monomial form is used only where x is small, which keeps the high powers small
        // against their large coefficients: with start + shift = 10 the remaining terms have x at
        // most 10 / 266, about 0.038.
        for (int e = 0; e < points; ++e) w[q] += coefficients[q][e] * moments[e];
        nodes[q] = {static_cast<double>(tau[q] * width), static_cast<double>(w[q])};
    }
    return nodes;
}

// The layout is settled before any kernel is computed, so every row knows its range of terms and
// the workers can fill the rows independently.
CollocationOperator collocationOperator(const CollocationSystem& system, double s, int nodes,
                                        int tailNodes, BlockWorkers& workers) {
    const std::size_t pieces = system.pieces.size();
    // Each piece's branches, then its families' quadrature points, in the
    // system's order; the tails' weights are found on the workers.
    std::vector<std::vector<const CollocationBranch*>> branches(pieces);
    std::vector<std::vector<const CollocationFamily*>> families(pieces);
    for (const CollocationBranch& b : system.branches) branches[b.from].push_back(&b);
    for (const CollocationFamily& f : system.families) families[f.from].push_back(&f);
    CollocationOperator op;
    op.nodes = nodes;
    op.pieces = pieces;
    op.rowStart.push_back(0);
    for (std::size_t j = 0; j < pieces; ++j) {
        for (const CollocationBranch* b : branches[j]) op.target.push_back(b->to);
        // A family takes tailNodes consecutive terms with one target. A row with 5 branches and 2
        // families at 12 points has 5 + 24 = 29 terms.
        for (const CollocationFamily* f : families[j]) op.target.insert(op.target.end(), tailNodes, f->to);
        op.rowStart.push_back(op.target.size());
    }
    const std::size_t nn = static_cast<std::size_t>(nodes) * nodes;
    const std::size_t terms = op.target.size();
    // A plain branch keeps weight 1, its derivative factor being already in K; only the tail terms
    // are given another weight below.
    op.weight.assign(terms, 1.0);
    op.kRe.resize(terms * nn), op.kIm.resize(terms * nn), op.hRe.resize(terms * nn), op.hIm.resize(terms * nn);
    workers.run(pieces, [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) {
            // The terms must be visited in the order in which op.target was filled, or a kernel
            // would be paired with the wrong target piece.
            std::size_t index = op.rowStart[j];
            auto add = [&](const Matrix& map, int to) {
                const std::size_t at = index * nn;
                kernel(map, system.discs[j], system.discs[to], s, nodes, &op.kRe[at], &op.kIm[at],
                       &op.hRe[at], &op.hIm[at]);
                ++index;
            };
            for (const CollocationBranch* b : branches[j]) add(b->map, b->to);
            for (const CollocationFamily* f : families[j]) {
                for (const auto& [t, w] : tailQuadrature(s, f->start, f->shift, tailNodes)) {
                    // W_q already contains (m + x0)^(-2s), and K brings its own decay of that kind
                    // through (c z + d)^-s. The factor (1 / t)^(2s) takes one of the two out
                    // again. It is set before add, which moves index on.
                    op.weight[index] = w * std::pow(1.0 / t, 2.0 * s);
                    add(familyMap(f->m0, f->m1, 1.0 / t - f->shift), f->to);
                }
            }
        }
    });
    return op;
}

// Each round applies the operator once, takes the Rayleigh quotient as the eigenvalue and scales
// the image to length 1 as the next h.
double leadingEigenvalue(const CollocationOperator& op, std::vector<double>& h,
                         BlockWorkers& workers) {
    const int n = op.nodes;
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    const std::size_t block = 2 * nn;
    // An h of the right size is taken as the starting vector, so a call at a nearby s begins near
    // its answer. Any other size, empty included, starts from the constant function 1.
    if (h.size() != op.pieces * block) {
        h.assign(op.pieces * block, 0.0);
        for (std::size_t j = 0; j < op.pieces; ++j) {
            std::fill(h.begin() + j * block, h.begin() + j * block + nn, 1.0);  // h = 1
        }
    }
    std::vector<double> next(h.size());
    double lambda = 0.0, previous = -1.0;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        workers.run(op.pieces, [&](std::size_t begin, std::size_t end) {
            // Each thread keeps its scratch matrix between rounds. The resize follows a change of
            // n, and the old contents are cleared before each term.
            thread_local std::vector<double> tRe, tIm;
            tRe.resize(nn), tIm.resize(nn);
            for (std::size_t j = begin; j < end; ++j) {
                double* outRe = &next[j * block];
                double* outIm = outRe + nn;
                std::fill(outRe, outRe + block, 0.0);
                for (std::size_t e = op.rowStart[j]; e < op.rowStart[j + 1]; ++e) {
                    const double* kr = &op.kRe[e * nn];
                    const double* ki = &op.kIm[e * nn];
                    const double* hr = &op.hRe[e * nn];
                    const double* hi = &op.hIm[e * nn];
                    // The rows read h and write next, so each row sees the previous round's values
                    // whatever order the workers take.
                    const double* xr = &h[static_cast<std::size_t>(op.target[e]) * block];
                    const double* xi = xr + nn;
                    // T = K X
                    std::fill(tRe.begin(), tRe.end(), 0.0);
                    std::fill(tIm.begin(), tIm.end(), 0.0);
                    for (int p = 0; p < n; ++p) {
                        double* tr = &tRe[p * n];
                        double* ti = &tIm[p * n];
                        for (int k = 0; k < n; ++k) {
                            const double a = kr[p * n + k], b = ki[p * n + k];
                            const double* rr = xr + k * n;
                            const double* ri = xi + k * n;
                            for (int q = 0; q < n; ++q) {
                                tr[q] += a * rr[q] - b * ri[q];
                                ti[q] += a * ri[q] + b * rr[q];
                            }
                        }
                    }
                    // out += w T K^*, Hermitian: the upper triangle only
                    const double w = op.weight[e];
                    for (int p = 0; p < n; ++p) {
                        double* orr = outRe + p * n;
                        double* oi = outIm + p * n;
                        for (int k = 0; k < n; ++k) {
                            const double a = w * tRe[p * n + k], b = w * tIm[p * n + k];
                            const double* rr = hr + k * n;
                            const double* ri = hi + k * n;
                            for (int q = p; q < n; ++q) {
                                orr[q] += a * rr[q] - b * ri[q];
                                oi[q] += a * ri[q] + b * rr[q];
                            }
                        }
                    }
                }
                for (int p = 0; p < n; ++p) {
                    // The lower triangle is copied from the upper and the diagonal made real, so
                    // rounding cannot carry the iterate away from the Hermitian matrices.
                    outIm[p * n + p] = 0.0;
                    for (int q = p + 1; q < n; ++q) {
                        outRe[q * n + p] = outRe[p * n + q];
                        outIm[q * n + p] = -outIm[p * n + q];
                    }
                }
            }
        });
        double dot = 0.0, norm = 0.0, own = 0.0;
        for (std::size_t i = 0; i < h.size(); ++i) {
            dot += next[i] * h[i];
            own += h[i] * h[i];
            norm += next[i] * next[i];
        }
        lambda = dot / own;
        const double scale = 1.0 / std::sqrt(norm);
        for (std::size_t i = 0; i < h.size(); ++i) h[i] = next[i] * scale;
        // previous starts at -1 and at least five rounds are made, so an early standstill does not
        // end the iteration. h has already been replaced here, so the caller receives the newest
        // vector; after 2000 rounds the last quotient is returned as it is.
        if (std::fabs(lambda - previous) <= 1e-15 * lambda && iteration > 3) break;
        previous = lambda;
    }
    return lambda;
}

}  // namespace corvane::dimension
