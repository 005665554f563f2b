#pragma once

// delta(mu), the Hausdorff dimension of the limit set, as an estimate with
// its error.
//
// The theorems. Sullivan (1979, 1984): for a geometrically finite Kleinian
// group, and every group of the slice's interior and every cusp group is one,
// the Hausdorff dimension of the limit set equals the critical exponent of
// its Poincare series sum_g |g'(z)|^s. Bowen's formula in the form of
// Mauldin and Urbanski for infinite conformal systems: for the induced
// system of transfer_operator.hpp (the first return of the free group's
// shift to the complement of the parabolic chain regions; its branches are
// conformal, uniformly contracting and their derivatives summable for
// s > 1/2), the dimension of its limit set is the zero of the pressure, the
// s where the transfer operator's leading eigenvalue is 1; its limit set is
// the group's less countably many points, so its dimension is delta.
//
// The discretisation (McMullen, Amer. J. Math. 120, 1998): h constant on the
// pieces of a tree cut at size epsilon; the matrix's spectral radius rho(s)
// is enclosed by the Collatz-Wielandt bounds min_j (A h)_j / h_j <= rho <=
// max_j (A h)_j / h_j of the power iteration's vector, and s solves
// log rho(s) = 0 by the secant method (log rho is convex and decreasing).
// The result converges to delta as epsilon -> 0, the parabolic chains
// taken in closed form.
//
// The error estimate. The estimate is the value at the finest of four cuts,
// epsilon, 2, 4 and 8 epsilon. The discretisation error falls roughly like
// epsilon^1.2 but not smoothly: as epsilon halves, pieces split in jumps. At
// the cusp of 0/1, where delta is known to 130 digits (Vytnova and Wormell,
// 2024), the error, always from above, went 8.5e-5, 8.7e-5, 1.6e-5, 1.5e-5,
// 3.6e-6, 1.3e-6 for epsilon = 2.8e-2 halved five times: steps of about 5
// with halvings between them where it hardly changed.
// So no extrapolation is made; the error stated is twice the largest of the
// three changes between consecutive cuts, each scaled down by 2 for every
// halving that follows it (the last change as it is, the one before halved,
// the first quartered): where the error falls at least by half per halving
// on the whole, the remaining error is at most the change that the coarser
// cuts show, and a single small last change (a lucky split) does not shrink
// the stated error. The tests hold it against the published value at 0/1
// and against a second, finer resolution elsewhere. It is an estimate, not a
// bound: it stops holding
// where the pieces do not yet resolve the limit set (epsilon larger than its
// smallest features: near the boundary of the slice, where a word is nearly
// parabolic and the pieces along its chains shrink slowly, the cut must be
// finer than the distance to the cusp), and where the parabolic chains'
// closed form is not the group's (a parameter given as a cusp whose word is
// not parabolic there). Far up (Im mu of 20 and more) it is weaker: at
// 1 + 20i the value stayed put for six halvings of epsilon and then moved by
// 1.3e-3, more than the error the coarser cuts stated.

#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "slice/fraction.hpp"

namespace corvane::dimension {

struct DimensionRequest {
    std::complex<double> mu;
    std::optional<Fraction> cusp;  // W_{p/q} parabolic at mu
    double epsilon = 4e-4;         // the finest cut
    int threads = 0;               // 0: every CPU the process may use
    std::size_t maxLeaves = 20000000;
    // The power iteration takes a thread for each this many rows (below,
    // the threads' start-up and the shared machine's scheduling cost more
    // than they save; measured, a matrix of 300 thousand rows took 1.8 s
    // on one thread and 5.6 s on 12). The tests lower it to run the
    // threaded iteration on small matrices.
    std::size_t rowsPerThread = 2000000;
    int depthGuard = 1000000;
    // Called after each cut is solved: its index (0 to 3) and pieces.
    std::function<void(int cut, std::size_t pieces)> progress;
};

struct DimensionCut {
    double epsilon = 0.0;
    std::size_t pieces = 0;
    double delta = 0.0;
    long long guarded = 0;
};

struct DimensionEstimate {
    double delta = 0.0;
    double error = 0.0;
    std::vector<DimensionCut> cuts;  // coarsest first
    // Not finished: the pieces outgrew maxLeaves, or branches reached the
    // depth guard (the group is not discrete there, or too nearly parabolic).
    bool failed = false;
    std::string why;
};

// The spectral radius of the operator's matrix at s (the midpoint of the
// Collatz-Wielandt bounds, which meet to 1e-13), for tests and the solver.
struct PartitionTree;
struct TransferOperator;
double spectralRadius(const TransferOperator& op, double s, int threads,
                      std::vector<double>& vector, std::size_t rowsPerThread);
// The s where it is 1, from the two starting values.
double solveUnitRadius(const TransferOperator& op, double s0, double s1, int threads,
                       std::size_t rowsPerThread);

DimensionEstimate estimateDimension(const DimensionRequest& request);

// The epsilon of the finest cut that asks for about `digits` correct digits // (the finest cut epsilon = (10^-N / 0.27)^(1 / 1.32); the error stated at
// the cusp of 0/1 is then about 5 10^-N).
double epsilonForDigits(int digits);

}  // namespace corvane::dimension
