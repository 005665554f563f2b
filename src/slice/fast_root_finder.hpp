#pragma once

// The fast root finder: the reference's results, bit for bit, in less time.
//
// It runs the very loop of findRoot (root_finder.hpp) with two changes that
// leave every returned bit as it was:
// - Each Newton step evaluates the iterate and its four difference points in
//   one walk of five lanes along the fraction's precomputed Stern-Brocot path
//   (farey_word_trace.hpp), with the same operations in the same order as the
//   five separate reference walks.
// - Cycle skipping. The next iterate is a function of the current one alone,
//   so once an iterate repeats an earlier one exactly (z_count = z_i, same
//   bits), the iterates repeat with period count - i up to the cap, and every
//   later stop test repeats one that failed. The reference then returns the
//   iterate at its cap, z_{i + (maxIterations - i) mod period}, which is
//   already in the history; the fast solve returns it at once. Solves that end
//   this way are the common case from q of about 20 on, where the value
//   tolerance is beyond reach (in the default run 1153 of 1965 cusp solves,
//   each entering its cycle within 25 steps instead of running 100).
// - The stop test compares squared moduli with the squared tolerances where
//   that decides it for certain, and takes the exact modulus only in a narrow
//   band about them (modulus_bound.hpp), so its answers are the reference's.
// NaN never counts as a repeat (it ends the solve at the stop test anyway),
// and with maxIterations <= 0 the start is returned as the reference does.
// The tests compare both finders value by value on long walks, on an exact
// two-cycle family at every cap, and whole runs file by file.

#include <vector>

#include "slice/complex.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/modulus_bound.hpp"
#include "slice/root_finder.hpp"

namespace corvane {

// The bits of estimateDerivative, with the four points walked together.
Complex estimateDerivativeFast(const FareyWordTrace& f, Complex z, double h);

// The bits of findRoot for every input, faster: each Newton step evaluates the
// new iterate and its difference points together along the precomputed path,
// and a solve whose iterates have fallen into an exact cycle returns at once
// the cycle member that findRoot reaches at its iteration cap.
Complex findRootFast(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings);

// findRootFast's loop as resumable state, for callers that evaluate f
// themselves, several solves at once (interleaved_solves.hpp): begin, then
// while it asks for values, evaluate f - its target at points() and hand them
// to advance. findRootFast is exactly this loop with evaluateFastBatch, so
// both give the same bits.
class FastRootSolve {
public:
    // Starts a solve; true when f is wanted at points(), false when the
    // root is known already (no step allowed: the start).
    bool begin(Complex start, const RootFinderSettings& settings);
    // The values of f at points(), lane by lane; true when f is wanted at
    // the new points(), false when root() is the solve's result.
    bool advance(const NewtonLanes& values);
    const NewtonLanes& points() const { return points_; }
    Complex root() const { return z_; }

private:
    RootFinderSettings settings_;
    ModulusBound valueBound_{0.0};
    ModulusBound stepBound_{0.0};
    // The iterates so far, z_0 = start first; kept between solves so that
    // solving allocates only when a solve runs longer than every earlier one.
    std::vector<Complex> history_;
    Complex z_;
    Complex zPrev_;
    int count_ = 0;
    NewtonLanes points_;
};

}  // namespace corvane
