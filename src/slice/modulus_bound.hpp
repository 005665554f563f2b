#pragma once

// Comparing the modulus of complex numbers with a fixed bound, with the answer
// the exact modulus abs(w) gives, but mostly without computing it.
//
// s = re*re + im*im, rounded, is within a factor 1 +- 3u (u = 2^-53) of
// |w|^2 as long as nothing overflows or underflows, and abs(w) is within one
// unit in the last place of |w|. So where s lies outside a band of relative
// width 2^-40 about bound^2, far wider than these errors, the comparison of
// s with bound^2 already decides abs(w) against bound; only inside the band
// is abs(w) computed. The bound must lie between 2^-500 and 2^500, so that
// bound^2 and its band are normal numbers: then an underflow in s loses less
// than 2^-1073, which cannot move s across the band, and an overflow makes s
// infinite only for |w| beyond 2^511, far above the bound. A NaN part makes s
// NaN, which fails both comparisons with the band and so takes the exact path
// too. Outside that range of bounds (0, negative, NaN, infinite, tiny or huge)
// every comparison is exact.

#include "slice/complex.hpp"

namespace corvane {

// Compares abs(w) with the bound, deciding as the exact modulus does.
class ModulusBound {
public:
    explicit ModulusBound(double bound);

    // abs(w) > bound
    bool exceededBy(Complex w) const {
        const double s = w.re * w.re + w.im * w.im;
        if (s > highSquare_) return true;
        if (s < lowSquare_) return false;
        return abs(w) > bound_;
    }
    // bound > abs(w)
    bool exceeds(Complex w) const {
        const double s = w.re * w.re + w.im * w.im;
        if (s < lowSquare_) return true;
        if (s > highSquare_) return false;
        return abs(w) < bound_;
    }

private:
    double bound_;
    // The band about bound^2; NaN when the bound is out of range, so that
    // every comparison with it fails and the exact path is taken.
    double lowSquare_;
    double highSquare_;
};

}  // namespace corvane
