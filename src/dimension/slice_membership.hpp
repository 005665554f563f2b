#pragma once

// Whether a parameter lies in the slice, by the boundary's chain of cusps.
//
// The boundary is the closure of the cusps, periodic with period 2 in Re mu;
// over one period it runs from the cusp of 0/1, 2i, through the cusps of the
// Farey sequence to that of 1/1, 2 + 2i. A parameter is taken to lie outside
// when it lies on or below the chain of segments joining the cusps of the Farey
// sequence of order `order` (or has Im mu <= 0: the slice here is the upper
// one; its mirror image conj(mu) below the real axis has the same groups up
// to the reflection z -> conj(z)). Between two cusps of order Q the
// boundary strays from the segment by about the square of the gap, so a
// point just above the chain may still lie outside; there the estimate's
// own guard (the pieces do not shrink, or outgrow the limit) refuses it.

#include <complex>
#include <vector>

namespace corvane::dimension {

class SliceBoundary {
public:
    explicit SliceBoundary(int order = 40);
    // The height of the chain of cusps at Re mu (periodic with period 2).
    double heightAt(double re) const;
    bool contains(std::complex<double> mu) const;
    // The cusps of one period, 0/1 first, 1/1 last.
    const std::vector<std::complex<double>>& cusps() const { return cusps_; }

private:
    std::vector<std::complex<double>> cusps_;
};

}  // namespace corvane::dimension
