// The fast evaluation of the word traces (farey_word_trace.hpp, "The fast
// path"): up to five points walked together as lanes of vectors along the
// fraction's precomputed Stern-Brocot path (trace_lanes.hpp).
//
// Why it is built so: a step of the walk is one complex product and one
// difference that depends on the step before, so a single point's walk is a
// chain of dependent operations; five independent points in vector lanes use
// the slots the chain leaves idle. Every lane makes the reference's
// operations in the reference's order, so each lane's bits are those of
// FareyWordTrace::evaluate. The vectors are pairs everywhere, quads where the
// processor has AVX (picked at run time, so one binary runs everywhere); AVX
// without FMA has no fused operation, so both widths give the same bits.
//
// Failure modes: a compiler that contracts a product and a sum into a fused
// multiply-add would change last bits (the build forbids it, and a test
// searches the binaries for such instructions); an unusable path (p < 0 or
// q < 1) gives NaN in every lane instead of a walk without end.

#include <cmath>

#include "slice/farey_word_trace.hpp"
#include "slice/trace_lanes.hpp"

// Quad lanes need a target attribute for AVX and the processor query.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_QUAD_LANES 1
#endif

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

// One vector of lanes from the per-lane numbers, built in registers: storing
// the lanes apart and then loading the vector whole would stall.
// (The vector is written through a reference: returning one wider than the
// base target's registers would change the calling convention.)
template <typename Lanes, typename Part>
[[gnu::always_inline]] inline void gather(Lanes& vector, const BaseTraces* lanes, Part part) {
    if constexpr (sizeof(Lanes) == 2 * sizeof(double)) {
        vector = Lanes{part(lanes[0]), part(lanes[1])};
    } else {
        static_assert(sizeof(Lanes) == 4 * sizeof(double));
        vector = Lanes{part(lanes[0]), part(lanes[1]), part(lanes[2]), part(lanes[3])};
    }
}

// Traces minus target of N points, walked as V vectors of lanes; the lanes
// beyond N repeat the last point's base traces, so that they hold ordinary
// numbers.
template <typename Lanes, int V, int N>
[[gnu::always_inline]] inline void evaluateLanes(const SliceFamily& family,
                                                 const MaskitFamily* maskit,
                                                 const SternBrocotPath& path, Complex target,
                                                 const Complex* mu, Complex* values) {
    constexpr int width = sizeof(Lanes) / sizeof(double);
    static_assert(N <= width * V && N > width * (V - 1));
    if (path.kind() == SternBrocotPath::Kind::unusable) {
        for (int k = 0; k < N; ++k) values[k] = Complex{NAN, NAN};
        return;
    }
    BaseTraces base[width * V];
#pragma GCC unroll 8
    for (int k = 0; k < width * V; ++k) {
        base[k] = k < N ? baseTraces(family, maskit, mu[k]) : base[N - 1];
    }
    LaneSet<V, Lanes> tL, tR, tM;
#pragma GCC unroll 8
    for (int k = 0; k < V; ++k) {
        const BaseTraces* lanes = base + width * k;
        gather(tL.re[k], lanes, [](const BaseTraces& t) { return t.t01.re; });
        gather(tL.im[k], lanes, [](const BaseTraces& t) { return t.t01.im; });
        gather(tR.re[k], lanes, [](const BaseTraces& t) { return t.t10.re; });
        gather(tR.im[k], lanes, [](const BaseTraces& t) { return t.t10.im; });
        gather(tM.re[k], lanes, [](const BaseTraces& t) { return t.t11.re; });
        gather(tM.im[k], lanes, [](const BaseTraces& t) { return t.t11.im; });
    }
    switch (path.kind()) {
        case SternBrocotPath::Kind::base01:
            tM = tL;
            break;
        case SternBrocotPath::Kind::base11:
        case SternBrocotPath::Kind::unusable:
            break;
        case SternBrocotPath::Kind::walk:
            // Three traces of at most two vectors each (12 registers) leave
            // room for the products among the 16; three vectors each do not.
            if constexpr (V <= 2) {
                walkPathLanesInRegisters(path, tL, tR, tM);
            } else {
                walkPathLanes(path, tL, tR, tM);
            }
            break;
    }
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) {
        values[k] = Complex{tM.re[k / width][k % width], tM.im[k / width][k % width]} - target;
    }
}

// The Newton lanes in vectors of two: every x86-64 and most other targets.
void evaluateNewtonPairs(const SliceFamily& family, const MaskitFamily* maskit,
                         const SternBrocotPath& path, Complex target, const Complex* mu,
                         Complex* values) {
    evaluateLanes<LanePair, (newtonLanes + 1) / 2, newtonLanes>(family, maskit, path, target, mu,
                                                                values);
}

#ifdef CORVANE_QUAD_LANES
// The same in vectors of four, for processors with AVX: the same operations
// on the same lanes, so the same bits, in fewer instructions. AVX alone has
// no fused multiply-add, so nothing here can be contracted.
[[gnu::target("avx")]] void evaluateNewtonQuads(const SliceFamily& family,
                                                const MaskitFamily* maskit,
                                                const SternBrocotPath& path, Complex target,
                                                const Complex* mu, Complex* values) {
    evaluateLanes<LaneQuad, (newtonLanes + 3) / 4, newtonLanes>(family, maskit, path, target, mu,
                                                                values);
}
#endif

}  // namespace

Complex FareyWordTrace::evaluateFast(Complex mu) const {
    Complex value;
    evaluateLanes<LanePair, 1, 1>(*family_, maskit_, path_, target_, &mu, &value);
    return value;
}

bool laneWidthAvailable(LaneWidth width) {
    if (width == LaneWidth::pairs) return true;
#ifdef CORVANE_QUAD_LANES
    // The processor's and the operating system's support (the upper halves
    // of the registers must be saved on a context switch), asked once.
    static const bool quads = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return quads;
#else
    return false;
#endif
}

NewtonLanes FareyWordTrace::evaluateFastBatch(const NewtonLanes& mu) const {
    // Asking for quads gives pairs where there are none.
    return evaluateFastBatch(mu, LaneWidth::quads);
}

NewtonLanes FareyWordTrace::evaluateFastBatch(const NewtonLanes& mu, LaneWidth width) const {
    NewtonLanes values;
#ifdef CORVANE_QUAD_LANES
    if (width == LaneWidth::quads && laneWidthAvailable(LaneWidth::quads)) {
        evaluateNewtonQuads(*family_, maskit_, path_, target_, mu.data(), values.data());
        return values;
    }
#else
    (void)width;
#endif
    evaluateNewtonPairs(*family_, maskit_, path_, target_, mu.data(), values.data());
    return values;
}

}  // namespace corvane
