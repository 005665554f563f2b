#pragma once

// Several chains of root solves on one core at once, in the lanes of
// AVX-512 vectors.
//
// Why. A solve's trace walk is a dependent chain per lane, a complex product
// then a difference (trace_lanes.hpp), so a step takes the latency of a
// multiplication and two subtractions however few lanes it carries; the five
// Newton lanes of one solve leave most of the core's floating-point issue
// slots empty. Independent chains of solves (the segments of the boundary
// walk, boundary_segments.hpp) fill them: three chains of five lanes are 15
// of the 16 lanes of two 8-wide vectors, and their three traces (c, prev,
// cur, re and im) 12 of the 32 vector registers.
//
// How. Each chain keeps the fast root finder's loop as resumable state
// (FastRootSolve), so it stops at its walk's end and goes on with its next
// Newton step, or its next solve, while the others walk on. The chains'
// paths differ, so a step's roles of c and prev differ from lane to lane:
// after each step, prev takes cur (a turn in the same direction) or c takes
// cur and prev takes c (a change of direction), chosen per lane by a mask
// precomputed from each path's runs. The lanes step together until the
// nearest walk ends; that chain's values are read out, and its lanes reloaded
// with its next walk (masked moves; a chain with no more solves leaves its
// lanes zero, which stay zero). Walks without a step (p = 0 or p = q, and the
// unusable fractions) are evaluated by the one-chain kernel on the way.
//
// The bits. Every lane makes the reference walk's operations in its order
// (the full product c * cur, then the difference), and the masked moves only
// move bits; the build forbids contraction into fused multiply-adds, and a
// test searches the binaries for such instructions. So every root is the one
// findRootFast returns: the tests compare every cusp of order-2000 walks
// byte for byte.
//
// Where it runs. On processors with AVX-512F (asked at run time, so one
// binary runs everywhere); elsewhere, or when switched off (the environment
// variable CORVANE_NO_AVX512 set and not "0", or setInterleavedSolves), the
// chains are solved one after another by findRootFast.

#include "slice/complex.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/root_finder.hpp"

namespace corvane {

// A chain of solves, each usually started from the root of the one before.
class SolveChain {
public:
    virtual ~SolveChain() = default;
    // The chain's next solve: its trace (which must live until solved is
    // called) and its start; false when the chain has no more.
    virtual bool next(const FareyWordTrace*& trace, Complex& start) = 0;
    // The root of the solve that next gave last.
    virtual void solved(Complex root) = 0;
};

// The chains a core walks together.
inline constexpr int interleavedChainCount = 3;

// Whether solveChains walks chains together: AVX-512F is there and the
// kernel is not switched off.
bool interleavedSolvesAvailable();
// Switches the vector kernel off (false) or back on where available, for
// tests and measurements.
void setInterleavedSolves(bool enabled);

// Runs every chain to its end, each solve with findRootFast's bits; up to
// interleavedChainCount chains at a time together where available.
void solveChains(SolveChain* const* chains, int count, const RootFinderSettings& settings);

}  // namespace corvane
