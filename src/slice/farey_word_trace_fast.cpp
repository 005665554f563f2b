#include <cmath>

#include "slice/farey_word_trace.hpp"
#include "slice/trace_lanes.hpp"

namespace corvane {

namespace {

// The base traces of one point, from the Maskit family's own inline
// operations when the family is that one (the same operations a virtual call
// would run, without the call), otherwise through the interface.
struct BaseTraces {
    Complex t01, t10, t11;
};

[[gnu::always_inline]] inline BaseTraces baseTraces(const SliceFamily& family,
                                                    const MaskitFamily* maskit, Complex mu) {
    if (maskit != nullptr) {
        return {maskit->MaskitFamily::trace01(mu), maskit->MaskitFamily::trace10(mu),
                maskit->MaskitFamily::trace11(mu)};
    }
    return {family.trace01(mu), family.trace10(mu), family.trace11(mu)};
}

// Traces minus target of N points, walked as 2V lanes; the lanes beyond N
// repeat the last point's base traces, so that they hold ordinary numbers.
template <int V, int N>
void evaluateLanes(const SliceFamily& family, const MaskitFamily* maskit,
                   const SternBrocotPath& path, Complex target, const Complex* mu,
                   Complex* values) {
    static_assert(N <= 2 * V && N > 2 * (V - 1));
    if (path.kind() == SternBrocotPath::Kind::unusable) {
        for (int k = 0; k < N; ++k) values[k] = Complex{NAN, NAN};
        return;
    }
    // The lanes are built from pairs of numbers in registers: storing the two
    // halves of a vector apart and then loading it whole would stall.
    LaneSet<V> tL, tR, tM;
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
        const BaseTraces a = baseTraces(family, maskit, mu[2 * k]);
        const BaseTraces b = 2 * k + 1 < N ? baseTraces(family, maskit, mu[2 * k + 1]) : a;
        tL.re[k] = LanePair{a.t01.re, b.t01.re};
        tL.im[k] = LanePair{a.t01.im, b.t01.im};
        tR.re[k] = LanePair{a.t10.re, b.t10.re};
        tR.im[k] = LanePair{a.t10.im, b.t10.im};
        tM.re[k] = LanePair{a.t11.re, b.t11.re};
        tM.im[k] = LanePair{a.t11.im, b.t11.im};
    }
    switch (path.kind()) {
        case SternBrocotPath::Kind::base01:
            tM = tL;
            break;
        case SternBrocotPath::Kind::base11:
        case SternBrocotPath::Kind::unusable:
            break;
        case SternBrocotPath::Kind::walk:
            walkPathLanes(path, tL, tR, tM);
            break;
    }
    for (int k = 0; k < N; ++k) {
        values[k] = Complex{tM.re[k / 2][k % 2], tM.im[k / 2][k % 2]} - target;
    }
}

}  // namespace

Complex FareyWordTrace::evaluateFast(Complex mu) const {
    Complex value;
    evaluateLanes<1, 1>(*family_, maskit_, path_, target_, &mu, &value);
    return value;
}

NewtonLanes FareyWordTrace::evaluateFastBatch(const NewtonLanes& mu) const {
    NewtonLanes values;
    evaluateLanes<(newtonLanes + 1) / 2, newtonLanes>(*family_, maskit_, path_, target_, mu.data(),
                                                      values.data());
    return values;
}

}  // namespace corvane
