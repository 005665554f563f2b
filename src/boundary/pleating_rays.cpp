#include <cmath>
#include <string>

#include "boundary/slice_computation.hpp"
#include "driver/progress_reporter.hpp"
#include "output/gfxwrapper.hpp"

namespace corvane {

namespace {

bool insideRegion(const Viewport& region, Complex z) {
    // Strict on all four sides; a NaN part fails every comparison.
    return region.left < z.re && z.re < region.right && region.bottom < z.im && z.im < region.top;
}

}  // namespace

void SliceComputation::traceRays(bool positive) {
    if (progress != nullptr) {
        progress->title = std::string(positive ? "Computing positive rays, order "
                                               : "Computing negative rays, order ") +
                          std::to_string(rayqmax) + " sequence consisting of " +
                          std::to_string(rayCount) + " rays";
        progress->total = rayCount;
        progress->set(0);
    }
    for (BoundaryPoint& point : points) {
        PleatingRay& ray = positive ? point.positiveRay : point.negativeRay;
        ray.clear();
        const Fraction& fraction = point.fraction;
        if (fraction.q > rayqmax || sameValue(fraction, {0, 1}) || sameValue(fraction, {1, 1})) {
            continue;
        }
        const double value = fractionValue(fraction);
        const double red = positive ? 1.0 : value;
        const double green = positive ? 0.0 : 1.0;
        const double blue = positive ? value : 0.0;

        double step = initstep;
        Complex z = point.mu;
        double t = positive ? 2.0 + initstep : 2.0 - initstep;
        auto addPoint = [&](double targetTrace) {
            const FareyWordTrace trace(fraction, Complex{targetTrace, 0.0}, family);
            const Complex next = solve(trace, z);
            device->setColor(red, green, blue);
            device->line(z.re, z.im, next.re, next.im);
            ray.push_back(next);
            return next;
        };
        while (insideRegion(viewport, z) && (positive || t >= 0.0)) {
            const Complex next = addPoint(t);
            const double distance = abs(z - next);
            if (distance < maxacc) step = step * 2.0;
            if (distance > minacc) step = step * 0.5;
            const double moved = positive ? t + step : t - step;
            z = next;
            // A step of 0, one too small to move t, or a NaN target would keep
            // the ray at one place for ever.
            if (moved == t || std::isnan(moved)) break;
            t = moved;
        }
        if (!positive) addPoint(0.0);
        if (progress != nullptr) progress->set(progress->current + 1);
    }
    if (progress != nullptr) progress->finish();
}

void SliceComputation::computePositiveRays() { traceRays(true); }

void SliceComputation::computeNegativeRays() { traceRays(false); }

}  // namespace corvane
