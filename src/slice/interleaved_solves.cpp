// The kernel of interleaved_solves.hpp: three chains of solves in the lanes
// of two AVX-512 vectors.

#include "slice/interleaved_solves.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "slice/fast_root_finder.hpp"
#include "slice/stern_brocot_path.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVANE_WIDE_LANES 1
#endif

namespace corvane {

namespace {

std::atomic<bool>& enabledSetting() {
    static std::atomic<bool> enabled{[] {
        const char* off = std::getenv("CORVANE_NO_AVX512");
        return off == nullptr || *off == '\0' || std::strcmp(off, "0") == 0;
    }()};
    return enabled;
}

// One chain after another, by the one-chain kernel.
void solveOneByOne(SolveChain* const* chains, int count, const RootFinderSettings& settings) {
    for (int k = 0; k < count; ++k) {
        const FareyWordTrace* trace = nullptr;
        Complex start;
        while (chains[k]->next(trace, start)) {
            chains[k]->solved(findRootFast(*trace, start, settings));
        }
    }
}

#ifdef CORVANE_WIDE_LANES

constexpr int slotCount = interleavedChainCount;
constexpr int laneCount = 16;
static_assert(slotCount * newtonLanes <= laneCount);

// The lanes between two stretches of steps: chain k in lanes 5k .. 5k+4.
struct alignas(64) LaneState {
    double cRe[laneCount], cIm[laneCount];
    double pRe[laneCount], pIm[laneCount];
    double mRe[laneCount], mIm[laneCount];
};

// Steps every lane `steps` times: next = c * cur - prev, then (prev, c) =
// (cur, c) where the slot's mask bit is clear and (c, cur) where it is set,
// and cur = next. swaps[k][s] is slot k's mask after step s.
[[gnu::target("avx512f")]] void stepTogether(LaneState& st, const std::uint16_t* s0,
                                             const std::uint16_t* s1, const std::uint16_t* s2,
                                             std::int64_t steps) {
    __m512d cR0 = _mm512_load_pd(st.cRe), cR1 = _mm512_load_pd(st.cRe + 8);
    __m512d cI0 = _mm512_load_pd(st.cIm), cI1 = _mm512_load_pd(st.cIm + 8);
    __m512d pR0 = _mm512_load_pd(st.pRe), pR1 = _mm512_load_pd(st.pRe + 8);
    __m512d pI0 = _mm512_load_pd(st.pIm), pI1 = _mm512_load_pd(st.pIm + 8);
    __m512d mR0 = _mm512_load_pd(st.mRe), mR1 = _mm512_load_pd(st.mRe + 8);
    __m512d mI0 = _mm512_load_pd(st.mIm), mI1 = _mm512_load_pd(st.mIm + 8);
    for (std::int64_t s = 0; s < steps; ++s) {
        const unsigned swap = static_cast<unsigned>(s0[s] | s1[s] | s2[s]);
        const __mmask8 low = static_cast<__mmask8>(swap & 0xFFu);
        const __mmask8 high = static_cast<__mmask8>(swap >> 8);
        // The reference's order: (c.re m.re - c.im m.im) - p.re and
        // (c.re m.im + c.im m.re) - p.im.
        const __m512d nR0 = _mm512_sub_pd(
            _mm512_sub_pd(_mm512_mul_pd(cR0, mR0), _mm512_mul_pd(cI0, mI0)), pR0);
        const __m512d nI0 = _mm512_sub_pd(
            _mm512_add_pd(_mm512_mul_pd(cR0, mI0), _mm512_mul_pd(cI0, mR0)), pI0);
        const __m512d nR1 = _mm512_sub_pd(
            _mm512_sub_pd(_mm512_mul_pd(cR1, mR1), _mm512_mul_pd(cI1, mI1)), pR1);
        const __m512d nI1 = _mm512_sub_pd(
            _mm512_add_pd(_mm512_mul_pd(cR1, mI1), _mm512_mul_pd(cI1, mR1)), pI1);
        pR0 = _mm512_mask_mov_pd(mR0, low, cR0);
        pI0 = _mm512_mask_mov_pd(mI0, low, cI0);
        cR0 = _mm512_mask_mov_pd(cR0, low, mR0);
        cI0 = _mm512_mask_mov_pd(cI0, low, mI0);
        pR1 = _mm512_mask_mov_pd(mR1, high, cR1);
        pI1 = _mm512_mask_mov_pd(mI1, high, cI1);
        cR1 = _mm512_mask_mov_pd(cR1, high, mR1);
        cI1 = _mm512_mask_mov_pd(cI1, high, mI1);
        mR0 = nR0;
        mI0 = nI0;
        mR1 = nR1;
        mI1 = nI1;
    }
    _mm512_store_pd(st.cRe, cR0), _mm512_store_pd(st.cRe + 8, cR1);
    _mm512_store_pd(st.cIm, cI0), _mm512_store_pd(st.cIm + 8, cI1);
    _mm512_store_pd(st.pRe, pR0), _mm512_store_pd(st.pRe + 8, pR1);
    _mm512_store_pd(st.pIm, pI0), _mm512_store_pd(st.pIm + 8, pI1);
    _mm512_store_pd(st.mRe, mR0), _mm512_store_pd(st.mRe + 8, mR1);
    _mm512_store_pd(st.mIm, mI0), _mm512_store_pd(st.mIm + 8, mI1);
}

// A chain in its slot: the solve in progress and its walk.
struct Slot {
    SolveChain* chain = nullptr;  // null: the slot is idle
    const FareyWordTrace* trace = nullptr;
    bool solving = false;         // a solve is under way (points() wanted)
    FastRootSolve solve;
    // The walk's steps (0: a base trace or an unusable fraction), the
    // swap mask after each step, and whether c and prev start swapped.
    std::int64_t depth = 0;
    std::int64_t position = 0;
    std::vector<std::uint16_t> swaps;
    bool startSwapped = false;
};

// The swaps of a path for the lanes in laneMask: run 0 turns right with
// c = t10 and prev = t01; each later run swaps them before its first step
// (an empty run passes its swap on, so two cancel).
void takePath(Slot& slot, std::uint16_t laneMask) {
    const SternBrocotPath& path = slot.trace->path();
    slot.swaps.clear();
    slot.depth = 0;
    if (path.kind() != SternBrocotPath::Kind::walk) return;
    bool pending = false;
    bool first = true;
    for (int i = 0; i < path.runCount(); ++i) {
        if (i > 0) pending = !pending;
        for (int t = path.run(i); t > 0; --t) {
            if (first) {
                slot.startSwapped = pending;
                first = false;
            } else {
                slot.swaps.push_back(pending ? laneMask : 0);
            }
            pending = false;
        }
    }
    slot.swaps.push_back(0);
    slot.depth = static_cast<std::int64_t>(slot.swaps.size());
}

void loadLanes(LaneState& st, const Slot& slot, int k) {
    const NewtonLanes& points = slot.solve.points();
    for (int j = 0; j < newtonLanes; ++j) {
        const int lane = k * newtonLanes + j;
        const FareyWordTrace::BaseTraces base =
            slot.trace->baseTracesAt(points[static_cast<std::size_t>(j)]);
        const Complex c = slot.startSwapped ? base.t01 : base.t10;
        const Complex p = slot.startSwapped ? base.t10 : base.t01;
        st.cRe[lane] = c.re;
        st.cIm[lane] = c.im;
        st.pRe[lane] = p.re;
        st.pIm[lane] = p.im;
        st.mRe[lane] = base.t11.re;
        st.mIm[lane] = base.t11.im;
    }
}

void clearLanes(LaneState& st, int k) {
    for (int j = 0; j < newtonLanes; ++j) {
        const int lane = k * newtonLanes + j;
        st.cRe[lane] = st.cIm[lane] = st.pRe[lane] = st.pIm[lane] = 0.0;
        st.mRe[lane] = st.mIm[lane] = 0.0;
    }
}

void solveTogether(SolveChain* const* chains, int count, const RootFinderSettings& settings) {
    LaneState st{};
    Slot slots[slotCount];
    int nextChain = 0;
    // Brings slot k to a walk to make (true) or to idle (false), making the
    // solves' steps that need no walk on the way.
    auto prepare = [&](int k) {
        Slot& slot = slots[k];
        for (;;) {
            if (!slot.solving) {
                if (slot.chain == nullptr) {
                    if (nextChain >= count) return false;
                    slot.chain = chains[nextChain++];
                }
                Complex start;
                if (!slot.chain->next(slot.trace, start)) {
                    slot.chain = nullptr;
                    continue;
                }
                takePath(slot, static_cast<std::uint16_t>(((1u << newtonLanes) - 1u)
                                                          << (k * newtonLanes)));
                if (!slot.solve.begin(start, settings)) {
                    slot.chain->solved(slot.solve.root());
                    continue;
                }
                slot.solving = true;
            }
            if (slot.depth == 0) {
                if (!slot.solve.advance(slot.trace->evaluateFastBatch(slot.solve.points()))) {
                    slot.solving = false;
                    slot.chain->solved(slot.solve.root());
                }
                continue;
            }
            loadLanes(st, slot, k);
            slot.position = 0;
            return true;
        }
    };
    bool active[slotCount];
    for (int k = 0; k < slotCount; ++k) active[k] = prepare(k);
    // An idle slot's masks: zeros as long as any walk.
    std::vector<std::uint16_t> zeros;
    for (;;) {
        std::int64_t steps = INT64_MAX;
        std::int64_t longest = 0;
        for (int k = 0; k < slotCount; ++k) {
            if (!active[k]) continue;
            steps = std::min(steps, slots[k].depth - slots[k].position);
            longest = std::max(longest, slots[k].depth);
        }
        if (longest == 0) break;
        if (zeros.size() < static_cast<std::size_t>(longest)) {
            zeros.assign(static_cast<std::size_t>(longest), 0);
        }
        const std::uint16_t* masks[slotCount];
        for (int k = 0; k < slotCount; ++k) {
            masks[k] = active[k] ? slots[k].swaps.data() + slots[k].position : zeros.data();
        }
        stepTogether(st, masks[0], masks[1], masks[2], steps);
        for (int k = 0; k < slotCount; ++k) {
            if (!active[k]) continue;
            Slot& slot = slots[k];
            slot.position += steps;
            if (slot.position < slot.depth) continue;
            NewtonLanes values;
            for (int j = 0; j < newtonLanes; ++j) {
                const int lane = k * newtonLanes + j;
                values[static_cast<std::size_t>(j)] =
                    Complex{st.mRe[lane], st.mIm[lane]} - slot.trace->target();
            }
            if (!slot.solve.advance(values)) {
                slot.solving = false;
                slot.chain->solved(slot.solve.root());
            }
            active[k] = prepare(k);
            if (!active[k]) clearLanes(st, k);
        }
    }
}

#endif

}  // namespace

bool interleavedSolvesAvailable() {
#ifdef CORVANE_WIDE_LANES
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return wide && enabledSetting().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void setInterleavedSolves(bool enabled) {
    enabledSetting().store(enabled, std::memory_order_relaxed);
}

void solveChains(SolveChain* const* chains, int count, const RootFinderSettings& settings) {
#ifdef CORVANE_WIDE_LANES
    if (count > 1 && interleavedSolvesAvailable()) {
        solveTogether(chains, count, settings);
        return;
    }
#endif
    solveOneByOne(chains, count, settings);
}

}  // namespace corvane
