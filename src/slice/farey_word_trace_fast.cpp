#include <cmath>

#include "slice/farey_word_trace.hpp"
#include "slice/trace_lanes.hpp"

namespace corvane {

namespace {

// Traces minus target of N points. The family's virtual calls all happen here,
// once per point and before the walk, so the walk itself is plain arithmetic.
template <int N>
void evaluateLanes(const SliceFamily& family, const SternBrocotPath& path, Complex target,
                   const Complex* mu, Complex* values) {
    TraceLanes<N> tL, tR, tM;
    for (int k = 0; k < N; ++k) {
        const Complex t01 = family.trace01(mu[k]);
        const Complex t10 = family.trace10(mu[k]);
        const Complex t11 = family.trace11(mu[k]);
        tL.re[k] = t01.re;
        tL.im[k] = t01.im;
        tR.re[k] = t10.re;
        tR.im[k] = t10.im;
        tM.re[k] = t11.re;
        tM.im[k] = t11.im;
    }
    switch (path.kind()) {
        case SternBrocotPath::Kind::base01:
            tM = tL;
            break;
        case SternBrocotPath::Kind::base11:
            break;
        case SternBrocotPath::Kind::walk:
            walkPath(path, tL, tR, tM);
            break;
        case SternBrocotPath::Kind::unusable:
            for (int k = 0; k < N; ++k) values[k] = Complex{NAN, NAN};
            return;
    }
    for (int k = 0; k < N; ++k) values[k] = Complex{tM.re[k], tM.im[k]} - target;
}

}  // namespace

Complex FareyWordTrace::evaluateFast(Complex mu) const {
    Complex value;
    evaluateLanes<1>(*family_, path_, target_, &mu, &value);
    return value;
}

NewtonLanes FareyWordTrace::evaluateFastBatch(const NewtonLanes& mu) const {
    NewtonLanes values;
    evaluateLanes<newtonLanes>(*family_, path_, target_, mu.data(), values.data());
    return values;
}

}  // namespace corvane
