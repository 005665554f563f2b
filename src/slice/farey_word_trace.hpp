#pragma once

#include "slice/complex.hpp"
#include "slice/fraction.hpp"
#include "slice/slice_family.hpp"

namespace corvane {

// The trace of W_{p/q} from the base traces of W_{0/1}, W_{1/0} and W_{1/1},
// by the trace recursion along the Stern-Brocot tree. Accepts p >= 0, q >= 1;
// with p < 0 or q < 1 the walk would never reach p/q, so callers must refuse
// such fractions before they get here.
Complex traceOfFareyWord(const Fraction& fraction, Complex t01, Complex t10, Complex t11);

// trace(W_{p/q})(mu) - target, the function whose zeros the root finder seeks.
class FareyWordTrace {
public:
    FareyWordTrace(const Fraction& fraction, Complex target, const SliceFamily* family)
        : family_(family), fraction_(fraction), target_(target) {}

    Complex evaluate(Complex mu) const;

    const SliceFamily* family() const { return family_; }
    const Fraction& fraction() const { return fraction_; }
    Complex target() const { return target_; }

private:
    const SliceFamily* family_;
    Fraction fraction_;
    Complex target_;
};

}  // namespace corvane
