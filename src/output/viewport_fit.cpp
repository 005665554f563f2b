// The fit of the viewport to the cusps, after the rays have been traced:
// the rectangle that every picture and data file shows.
//
// Failure modes it guards against: a NaN or infinite cusp cannot be drawn
// and would make the whole rectangle NaN, so only finite parts count; a box
// without width or height would divide by zero, so each degenerate shape
// gets its own rule.

#include "output/viewport_fit.hpp"

#include <cmath>
#include <optional>

#include "boundary/slice_computation.hpp"

namespace corvane {

namespace {

// The smallest and largest of the finite values offered. A NaN or infinite
// part cannot be drawn and would make the whole rectangle NaN or infinite, so
// it never widens the range, and it never starts it either: the range starts
// from the first finite value.
class Extent {
public:
    void include(double value) {
        if (!std::isfinite(value)) return;
        if (!low_) {
            low_ = value;
            high_ = value;
            return;
        }
        if (value < *low_) low_ = value;
        if (value > *high_) high_ = value;
    }
    // Without any finite value the range is the single value 0.
    double low() const { return low_.value_or(0.0); }
    double high() const { return high_.value_or(0.0); }

private:
    std::optional<double> low_;
    std::optional<double> high_;
};

}  // namespace

// The smallest rectangle of width/height aspectRatio about the centre of the
// cusps' bounding box that holds the box. Rays do not count. A box without
// width or height would divide by zero, so a flat box gets the height that its
// width asks for, a thin one the width that its height asks for, and a single
// point (also an empty boundary, taken as the point 0) a rectangle of height 1
// about it. aspectRatio must be positive and finite.
void computeViewport(SliceComputation& computation, double aspectRatio) {
    const double a = aspectRatio;
    Extent real;
    Extent imaginary;
    for (const BoundaryPoint& point : computation.points) {
        real.include(point.mu.re);
        imaginary.include(point.mu.im);
    }
    double left = real.low();
    double right = real.high();
    double bottom = imaginary.low();
    double top = imaginary.high();

    const double w = right - left;
    const double h = top - bottom;
    if (w > 0.0 && h > 0.0) {
        const double ratio = w / h;
        if (ratio < a) {
            const double cx = (left + right) * 0.5;
            const double hw = (w * 0.5) * (a / ratio);
            left = cx - hw;
            right = cx + hw;
        } else {
            const double cy = (bottom + top) * 0.5;
            const double hh = (h * 0.5) * (ratio / a);
            bottom = cy - hh;
            top = cy + hh;
        }
    } else if (w > 0.0) {
        const double cy = (bottom + top) * 0.5;
        const double hh = (w * 0.5) / a;
        bottom = cy - hh;
        top = cy + hh;
    } else if (h > 0.0) {
        const double cx = (left + right) * 0.5;
        const double hw = (h * 0.5) * a;
        left = cx - hw;
        right = cx + hw;
    } else {
        const double hh = 0.5;
        const double hw = 0.5 * a;
        bottom = bottom - hh;
        top = top + hh;
        left = left - hw;
        right = right + hw;
    }
    computation.viewport = Viewport{left, bottom, right, top};
}

}  // namespace corvane
