/*
 * Computes one period of boundary cusps once, in the constructor, and answers each query by linear
 * interpolation between the two cusps around the wrapped real part. The queries do a binary
 * search, so the cusps must stay in order of rising real part.
 */
#include "dimension/slice_membership.hpp"

#include <algorithm>
#include <cmath>

#include "boundary/run_setup.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "slice/slice_family.hpp"

namespace corvane::dimension {

SliceBoundary::SliceBoundary(int order) {
    static const MaskitFamily family;
    NullDevice device;
    SliceComputation computation(&family);
    applyRunSetup(computation);
    computation.qmax = order;
    computation.rayqmax = 0;
    computation.device = &device;
    computation.computeBoundary(runStartFraction, runEndFraction, family.startValue());
    for (const BoundaryPoint& point : computation.points) {
        cusps_.emplace_back(point.mu.re, point.mu.im);
    }
    cusps_.emplace_back(2.0, 2.0);  // 1/1, never walked
}

double SliceBoundary::heightAt(double re) const {
    // std::fmod keeps the sign of its argument, so -0.5 stays -0.5 and is then lifted to 1.5.
    double x = std::fmod(re, 2.0);
    if (x < 0.0) x += 2.0;
    // The cusps' real parts rise along the walk; find the segment over x.
    const auto after = std::lower_bound(
        cusps_.begin(), cusps_.end(), x,
        [](const std::complex<double>& c, double value) { return c.real() < value; });
    // The list is never empty, since the constructor appends 1/1, so front() and back() are valid.
    if (after == cusps_.begin()) return cusps_.front().imag();
    if (after == cusps_.end()) return cusps_.back().imag();
    const auto before = after - 1;
    const double span = after->real() - before->real();
    const double t = span > 0.0 ? (x - before->real()) / span : 0.0;
    return before->imag() + t * (after->imag() - before->imag());
}

bool SliceBoundary::contains(std::complex<double> mu) const {
    return mu.imag() > 0.0 && mu.imag() > heightAt(mu.real());
}

}  // namespace corvane::dimension
