#pragma once

// The trace recursion along a Stern-Brocot path, for several points at once.
//
// Along a run of turns in one direction the recursion is
//     next = c * cur - prev,   then prev <- cur, cur <- next,
// with c fixed for the run: c is tR on a right run (prev is tL) and tL on a
// left run (prev is tR). At the end of a run the old prev is the next run's
// c and the old c its prev, so a change of direction only swaps the roles of
// the two, and the walk needs no copy at all.
//
// The work is a dependent chain per lane, cur -> product -> difference ->
// difference, so the time of a step is the latency of one multiplication and
// two subtractions; the lanes are independent and share those cycles. To
// stay at that bound the chain must not pass through memory.
//
// The lanes come in vectors of two doubles (SSE2, every x86-64) or of four
// (AVX, where the processor has it). Five lanes in vectors of four are two
// vectors a trace, so all three traces fit in the 16 vector registers with
// room for the products (walkPathLanesInRegisters): right and left runs are
// then two loops with the roles of tL and tR fixed in each, and a step is
// eight multiplications and eight additions on registers alone. Five lanes
// in vectors of two are three vectors a trace, and the three traces do not
// fit: walkPathLanes holds cur in registers and keeps c and prev in memory,
// read as operands off the chain (prev is written one step before it is
// read, c long before), with a compiler barrier after each step; left to
// itself the compiler holds all three in registers, runs out of them and
// spills cur. Vector arithmetic rounds each lane as the scalar operation
// would, so the width and the walk do not change a bit.
//
// Each lane performs the reference walk's operations in its order (the full
// complex product c * cur, then the difference), so its bits are those of the
// reference walk.
//
// Where it stops working: nothing is scaled, so traces beyond about 1e154
// overflow to infinity and then NaN, exactly where the reference walk's do.
// The lanes are GCC/Clang vector types; a compiler without them does not
// build this file.

#include <utility>

#include "slice/stern_brocot_path.hpp"

namespace corvane {

// Two lanes of doubles, one vector register on every target with vectors.
typedef double LanePair __attribute__((vector_size(16)));
// Four lanes, one register where AVX is enabled (by the build or by a
// function's target attribute); only such code may use it.
typedef double LaneQuad __attribute__((vector_size(32)));

// V vectors of complex numbers, real and imaginary parts apart.
template <int V, typename Lanes = LanePair>
struct LaneSet {
    Lanes re[V];
    Lanes im[V];
};

// One step of every lane: next = c * m - prev, then prev <- m, m <- next.
template <int V, typename Lanes>
[[gnu::always_inline]] inline void stepLanes(const Lanes (&cRe)[V], const Lanes (&cIm)[V],
                                             Lanes (&prevRe)[V], Lanes (&prevIm)[V],
                                             Lanes (&mRe)[V], Lanes (&mIm)[V]) {
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
        const Lanes nextRe = (cRe[k] * mRe[k] - cIm[k] * mIm[k]) - prevRe[k];
        const Lanes nextIm = (cRe[k] * mIm[k] + cIm[k] * mRe[k]) - prevIm[k];
        prevRe[k] = mRe[k];
        prevIm[k] = mIm[k];
        mRe[k] = nextRe;
        mIm[k] = nextIm;
    }
}

// Walks every lane along the path from (tL, tR, tM) = (t01, t10, t11); on
// return cur holds the traces of W_{p/q}. tL and tR are used as scratch.
template <int V, typename Lanes>
[[gnu::always_inline]] inline void walkPathLanes(const SternBrocotPath& path,
                                                 LaneSet<V, Lanes>& tL, LaneSet<V, Lanes>& tR,
                                                 LaneSet<V, Lanes>& cur) {
    Lanes mRe[V], mIm[V];
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
        mRe[k] = cur.re[k];
        mIm[k] = cur.im[k];
    }
    LaneSet<V, Lanes>* c = &tR;  // run 0 turns right
    LaneSet<V, Lanes>* prev = &tL;
    for (int i = 0; i < path.runCount(); ++i) {
        if (i > 0) std::swap(c, prev);
        for (int turns = path.run(i); turns > 0; --turns) {
            stepLanes(c->re, c->im, prev->re, prev->im, mRe, mIm);
            __asm__ __volatile__("" ::: "memory");
        }
    }
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
        cur.re[k] = mRe[k];
        cur.im[k] = mIm[k];
    }
}

// The same walk with all three traces in registers, for lane sets small
// enough to leave room for the products (two vectors of four: 12 of the 16
// registers). Right and left runs are separate loops, so the roles of tL and
// tR are fixed in each and a change of direction moves nothing. On return
// cur holds the traces of W_{p/q}; tL and tR are left as they were.
template <int V, typename Lanes>
[[gnu::always_inline]] inline void walkPathLanesInRegisters(const SternBrocotPath& path,
                                                            LaneSet<V, Lanes>& tL,
                                                            LaneSet<V, Lanes>& tR,
                                                            LaneSet<V, Lanes>& cur) {
    Lanes lRe[V], lIm[V], rRe[V], rIm[V], mRe[V], mIm[V];
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
        lRe[k] = tL.re[k];
        lIm[k] = tL.im[k];
        rRe[k] = tR.re[k];
        rIm[k] = tR.im[k];
        mRe[k] = cur.re[k];
        mIm[k] = cur.im[k];
    }
    const int runs = path.runCount();
    for (int i = 0; i < runs; ++i) {
        for (int turns = path.run(i); turns > 0; --turns) stepLanes(rRe, rIm, lRe, lIm, mRe, mIm);
        if (++i == runs) break;
        for (int turns = path.run(i); turns > 0; --turns) stepLanes(lRe, lIm, rRe, rIm, mRe, mIm);
    }
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
        cur.re[k] = mRe[k];
        cur.im[k] = mIm[k];
    }
}

}  // namespace corvane
