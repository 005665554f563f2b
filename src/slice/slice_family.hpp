#pragma once

#include "slice/complex.hpp"

namespace corvane {

// A one-parameter family of two-generator groups, seen through the traces of
// its three Farey base words. No virtual destructor: families are never
// deleted through this interface.
class SliceFamily {
public:
    virtual Complex trace01(Complex mu) const = 0;
    virtual Complex trace10(Complex mu) const = 0;
    virtual Complex trace11(Complex mu) const = 0;
    virtual Complex startValue() const = 0;

protected:
    SliceFamily() = default;
    SliceFamily(const SliceFamily&) = default;
    SliceFamily& operator=(const SliceFamily&) = default;
    ~SliceFamily() = default;
};

// The Maskit slice. The arithmetic is written out as full complex operations
// because it decides the sign of zero parts, which later bits depend on.
class MaskitFamily final : public SliceFamily {
public:
    Complex trace01(Complex mu) const override { return (-mu) * I; }
    Complex trace10(Complex) const override { return {2.0, 0.0}; }
    Complex trace11(Complex mu) const override { return (-mu) * I + (I + I); }
    Complex startValue() const override { return startCusp; }

    // The cusp of 0/1: there -i mu = 2, the trace of a parabolic W_{0/1}.
    static constexpr Complex startCusp{0.0, 2.0};
};

}  // namespace corvane
