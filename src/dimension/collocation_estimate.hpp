#pragma once

// delta(mu) by collocation of the induced transfer operator: the default
// method, to 12 digits and more in seconds where it applies.
//
// The theorems. Sullivan: for a geometrically finite Kleinian group (every
// group of the slice's interior and every cusp group) the Hausdorff
// dimension of the limit set is the critical exponent of the Poincare
// series. Mauldin and Urbanski (Bowen's formula for conformal iterated
// function systems with infinitely many maps): for the induced system of
// collocation_system.hpp, whose branches are conformal contractions of
// discs with summable derivatives for s > 1/2, the dimension of its limit
// set is the s where the leading eigenvalue of L_s is 1, and that limit set
// is the group's less countably many points (those whose orbits end in a
// parabolic chain), so the s is delta. Bandtlow and Jenkinson: when every
// branch maps a neighbourhood of its disc into its target's, L_s on the
// discs' holomorphic functions is nuclear and its collocation at N points of
// each disc's circle has leading eigenvalue within C theta^N of L_s's,
// theta the ratio by which the images sit inside (1 / (1 + eta));
// the eigenvalue is simple and isolated (Ruelle-Perron-Frobenius), its
// derivative in s non-zero (it is minus the Lyapunov exponent), so the s
// solving lambda_N(s) = 1 lies within C' theta^N of delta.
//
// The solve. lambda_N(s) by the power iteration (collocation_operator.hpp)
// to a relative change below 1e-15; log lambda_N(s) = 0 by the secant method
// from the previous resolution's root, to steps below 1e-15.
//
// The error estimate. Resolutions N = 8, 12, 16, ... give delta_N. Where
// the errors fall geometrically, |e_{N+4}| <= q |e_N| with q <= 1/2, the
// error of delta_N is at most q / (1 - q) <= 1 times the last change
// |delta_N - delta_{N-4}|; the estimate is taken in that regime only, seen
// in the changes themselves (the last at most half the one before, or both
// at the solve's floor), and the error stated is twice the last change plus
// 5e-15 for the solve (the values at 0/1 scatter by 7e-16 at the floor).
// The resolutions go on until the error is below the target; an estimate
// stands while every later value lies within its error (where the changes
// stop falling, at a cusp whose pieces leave little room, the last estimate
// so held is the one given, its error above the target, and the caller says
// so), and is withdrawn when one does not.
// Where the changes do not fall so by the largest resolution (48 nodes),
// no collocation value is given. At the cusp of 0/1 the changes fell by
// factors 25 to 140 for each four nodes, so the true error was a small part
// of the stated one (the tests hold it against the published digits).
//
// Where it stops holding. The induced maps must contract a neighbourhood of
// the pieces: at a parameter close to a cusp whose word is not induced (the
// parameter given by -mu near the boundary) the discs cannot be found, the
// system is refused and the caller falls back to the eigenvalue method; far
// up the pieces pinch likewise. The geometric regime is checked, not
// assumed: a resolution ladder that stops falling is refused in the same way.
// The rate theta is not computed from the discs (the images' room only
// bounds it), so the estimate, like any from two resolutions, rests on the
// regime observed holding one step further.

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "slice/fraction.hpp"

namespace corvane::dimension {

struct CollocationRequest {
    std::complex<double> mu;
    std::optional<Fraction> cusp;
    double target = 1e-12;  // stop once the stated error is below
    int threads = 0;
    int largestNodes = 48;
};

struct CollocationLevel {
    int nodes = 0;
    double delta = 0.0;
};

struct CollocationEstimate {
    bool applied = false;  // false: `why` says what failed
    std::string why;
    double delta = 0.0, error = 0.0;
    bool reached = false;  // the error is below the target
    std::size_t pieces = 0;
    int depth = 0;
    double eta = 0.0;
    std::vector<CollocationLevel> levels;
    std::size_t used = 0;  // the level of the estimate (it and the one before)
};

CollocationEstimate estimateByCollocation(const CollocationRequest& request);

}  // namespace corvane::dimension
