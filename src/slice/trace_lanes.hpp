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

// One run of the trace recursion on every lane: next = c * cur - prev, then
// prev <- cur and cur <- next. Each lane performs the plain walk's operations
// in the plain walk's order (the full complex product, then the difference),
// so its bits are those of the plain walk. Working on local copies tells the
// compiler that the three operands do not overlap.
template <int N>
inline void walkRun(const TraceLanes<N>& constant, TraceLanes<N>& previous, TraceLanes<N>& current,
                    int turns) {
    const TraceLanes<N> c = constant;
    TraceLanes<N> prev = previous;
    TraceLanes<N> cur = current;
    for (int step = 0; step < turns; ++step) {
        for (int k = 0; k < N; ++k) {
            const double nextRe = (c.re[k] * cur.re[k] - c.im[k] * cur.im[k]) - prev.re[k];
            const double nextIm = (c.re[k] * cur.im[k] + c.im[k] * cur.re[k]) - prev.im[k];
            prev.re[k] = cur.re[k];
            prev.im[k] = cur.im[k];
            cur.re[k] = nextRe;
            cur.im[k] = nextIm;
        }
    }
    previous = prev;
    current = cur;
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
