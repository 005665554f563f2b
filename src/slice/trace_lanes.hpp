#pragma once

#include "slice/stern_brocot_path.hpp"

namespace corvane {

// The traces of N independent points, real and imaginary parts in separate
// arrays so that the compiler can turn the per-lane loops into vector code.
template <int N>
struct TraceLanes {
    double re[N];
    double im[N];
};

// One run of turns in the same direction on every lane: next = c * cur - prev,
// then prev <- cur and cur <- next, with c fixed. Each lane performs the plain
// walk's operations in the plain walk's order (the full complex product, then
// the difference), so its bits are those of the plain walk.
//
// Two local sets of lanes, a and b, take the roles of prev and cur in turn,
// two steps per pass, and each step overwrites the older set, so no lane is
// moved between steps. Plain local arrays with the loops written out here
// (rather than structs or a helper taking pointers) are what lets the compiler
// keep the lanes in vector registers.
template <int N>
inline void walkRun(const TraceLanes<N>& c, TraceLanes<N>& previous, TraceLanes<N>& current, int turns) {
    double aRe[N], aIm[N], bRe[N], bIm[N];
    for (int k = 0; k < N; ++k) {
        aRe[k] = previous.re[k];
        aIm[k] = previous.im[k];
        bRe[k] = current.re[k];
        bIm[k] = current.im[k];
    }
    int step = 0;
    for (; step + 1 < turns; step += 2) {
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) {
            aRe[k] = (c.re[k] * bRe[k] - c.im[k] * bIm[k]) - aRe[k];
            aIm[k] = (c.re[k] * bIm[k] + c.im[k] * bRe[k]) - aIm[k];
        }
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) {
            bRe[k] = (c.re[k] * aRe[k] - c.im[k] * aIm[k]) - bRe[k];
            bIm[k] = (c.re[k] * aIm[k] + c.im[k] * aRe[k]) - bIm[k];
        }
    }
    if (step < turns) {
        for (int k = 0; k < N; ++k) {
            const double nextRe = (c.re[k] * bRe[k] - c.im[k] * bIm[k]) - aRe[k];
            const double nextIm = (c.re[k] * bIm[k] + c.im[k] * bRe[k]) - aIm[k];
            aRe[k] = bRe[k];
            aIm[k] = bIm[k];
            bRe[k] = nextRe;
            bIm[k] = nextIm;
        }
    }
    for (int k = 0; k < N; ++k) {
        previous.re[k] = aRe[k];
        previous.im[k] = aIm[k];
        current.re[k] = bRe[k];
        current.im[k] = bIm[k];
    }
}

// Walks every lane along the path from (tL, tR, tM) = (t01, t10, t11); on
// return tM holds the traces of W_{p/q}. A right turn is tM <- tR*tM - tL with
// tL <- tM (tR stays); a left turn is tM <- tL*tM - tR with tR <- tM (tL stays).
template <int N>
inline void walkPath(const SternBrocotPath& path, TraceLanes<N>& tL, TraceLanes<N>& tR,
                     TraceLanes<N>& tM) {
    for (int i = 0; i < path.runCount(); ++i) {
        if (i % 2 == 0) {
            walkRun(tR, tL, tM, path.run(i));
        } else {
            walkRun(tL, tR, tM, path.run(i));
        }
    }
}

}  // namespace corvane
