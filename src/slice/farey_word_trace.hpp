#pragma once

// The trace of the Farey word W_{p/q} as a function of mu.
//
// The Farey words are built down the Stern-Brocot tree: for Farey neighbours
// a/b < c/d (bc - ad = 1) the word of their mediant (a + c)/(b + d) is the
// product W_{a/b} W_{c/d}, starting from W_{0/1}, W_{1/0} and W_{1/1}
// (slice_family.hpp). Traces follow without any matrix, by the identity
//   tr(XY) = tr X tr Y - tr(X^-1 Y)   for X, Y in SL(2, C).
// The walk keeps the current fraction M = L (+) R between its neighbours L and
// R, with the traces tL, tM, tR of their words. Since W_M = W_L W_R:
//   going left,  M' = L (+) M:  tr W_{M'} = tL tM - tr(W_L^-1 W_M) = tL tM - tR,
//   going right, M' = M (+) R:  tr W_{M'} = tM tR - tr(W_M^-1 W_R) = tR tM - tL,
// the last because W_M^-1 W_R = W_R^-1 W_L^-1 W_R has the trace of W_L^-1,
// which in SL(2, C) is that of W_L. Each step is one complex product and one
// difference; the walk from 1/1 to p/q takes the sum of the partial quotients
// of p/q, less one, steps: q - 1 for 1/q and (q - 1)/q, 19 for 377/1000. It
// stops when M equals p/q by cross-multiplication, so 2/4 ends at 1/2 and a
// fraction not in lowest terms has the trace of its reduced form. With the
// Maskit family tr W_{1/2} = -mu^2 + 2 mu - 2, which is 2 at 1 + sqrt(3) i.
//
// Where it stops working: the trace is a polynomial of degree q in mu whose
// derivative at the cusps grows like q^3 (the largest is about 1e2 for q up to
// 10, 5e4 up to 80, 1e8 up to 1000). Neighbouring doubles near a cusp lie
// about 2^-52 |mu| apart, so the computed trace there cannot come closer to
// its target than about |T'(mu)| 2^-52 |mu|, and the walk's own rounding adds
// to that; this decides how the root finder ends (root_finder.hpp). A fraction with p < 0 or q < 1 is never reached by the
// walk; callers refuse such fractions, and the fast evaluation returns NaN
// for them instead of walking for ever. NaN or infinite base traces flow
// through the arithmetic into the result unchecked.
//
// The fast path: the reference, evaluate, walks with a cross-multiplication
// per step and calls the family at each point. evaluateFast and
// evaluateFastBatch take the turns from a SternBrocotPath worked out once per
// fraction (runs of equal turns from the continued fraction), take the base
// traces before the walk (the Maskit family's inline, without a virtual
// call), and walk up to five points (the iterate and the four
// difference points of a Newton step) as lanes side by side. Each lane makes
// the reference's operations in the reference's order, so the bits are the
// same; the tests compare them on every fraction of long walks and on
// special values (signed zeros, NaN, infinities). The five lanes go in
// vectors of two (three vectors), or of four (two vectors) where the
// processor has AVX: the walk's time is the latency of its dependent chain,
// and fewer instructions per step let the processor keep closer to it. AVX
// without FMA has no fused operation, so both widths give the same bits; the
// wider is picked at run time, so one binary runs everywhere.

#include <array>

#include "slice/complex.hpp"
#include "slice/fraction.hpp"
#include "slice/slice_family.hpp"
#include "slice/stern_brocot_path.hpp"

namespace corvane {

// The trace of W_{p/q} from the base traces of W_{0/1}, W_{1/0} and W_{1/1},
// by the trace recursion along the Stern-Brocot tree. Accepts p >= 0, q >= 1;
// with p < 0 or q < 1 the walk would never reach p/q, so callers must refuse
// such fractions before they get here.
Complex traceOfFareyWord(const Fraction& fraction, Complex t01, Complex t10, Complex t11);

// The points of one Newton step that the root finder evaluates together: the
// iterate and its four difference points.
inline constexpr int newtonLanes = 5;
using NewtonLanes = std::array<Complex, newtonLanes>;

// The vector width the Newton lanes are walked in. Quads need AVX; where the
// processor (or the build's target) has none, asking for them gives pairs.
enum class LaneWidth { pairs, quads };
bool laneWidthAvailable(LaneWidth width);

// trace(W_{p/q})(mu) - target, the function whose zeros the root finder seeks.
class FareyWordTrace {
public:
    FareyWordTrace(const Fraction& fraction, Complex target, const SliceFamily* family)
        : family_(family),
          fraction_(fraction),
          target_(target),
          path_(fraction),
          maskit_(dynamic_cast<const MaskitFamily*>(family)) {}

    // The reference: the family's base traces, then the cross-multiplying walk.
    Complex evaluate(Complex mu) const;

    // The same bits as evaluate, by a walk along the precomputed path. A
    // fraction that evaluate could never finish (p < 0 or q < 1, other than
    // 0/q and q/q) gives NaN in both parts.
    Complex evaluateFast(Complex mu) const;
    // evaluateFast at each point, the points walked together as lanes.
    // The widest lanes available are used; the width never changes a bit.
    NewtonLanes evaluateFastBatch(const NewtonLanes& mu) const;
    NewtonLanes evaluateFastBatch(const NewtonLanes& mu, LaneWidth width) const;

    // The pieces of the fast walk, for kernels that walk several traces'
    // lanes together (interleaved_solves.hpp): the precomputed path, and the
    // base traces of W_{0/1}, W_{1/0}, W_{1/1} at mu as the fast walk takes
    // them.
    const SternBrocotPath& path() const { return path_; }
    struct BaseTraces {
        Complex t01, t10, t11;
    };
    // Inline, the Maskit family's without a virtual call: a kernel takes
    // five of them a walk.
    BaseTraces baseTracesAt(Complex mu) const {
        if (maskit_ != nullptr) {
            return {maskit_->MaskitFamily::trace01(mu), maskit_->MaskitFamily::trace10(mu),
                    maskit_->MaskitFamily::trace11(mu)};
        }
        return {family_->trace01(mu), family_->trace10(mu), family_->trace11(mu)};
    }

    const SliceFamily* family() const { return family_; }
    const Fraction& fraction() const { return fraction_; }
    Complex target() const { return target_; }

private:
    const SliceFamily* family_;
    Fraction fraction_;
    Complex target_;
    SternBrocotPath path_;
    // The family again when it is the Maskit family, whose base traces the
    // fast walk then computes inline; null for any other family.
    const MaskitFamily* maskit_;
};

}  // namespace corvane
