// The pleating rays: from each cusp with a small enough denominator, the
// curves along which the trace of its word stays real, followed by
// continuation in the trace value t (slice_computation.hpp describes the
// step control).
//
// Each ray depends on its cusp alone, so the rays are traced on every thread
// (ordered_parallel.hpp), and the live drawing, the progress marks and the
// store of the rays are made afterwards in record order: the device and the
// reporter see the calls of a sequential run, and the rays are the same on
// any thread count.
//
// Failure modes: a ray ends when a point leaves the tracing region (a NaN
// part counts as outside), and also when the step in t has become too small
// to move t, or t is NaN, which would otherwise hold a ray at one place for
// ever. A solve that does not converge still gives a point, which is stored
// as it is, as the boundary's are.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "boundary/progress_reporter.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "resources/available_cpus.hpp"
#include "parallel/ordered_parallel.hpp"
#include "parallel/small_work.hpp"
#include "slice/modulus_bound.hpp"

namespace corvane {

namespace {

bool insideRegion(const Viewport& region, Complex z) {
    // Strict on all four sides; a NaN part fails every comparison.
    return region.left < z.re && z.re < region.right && region.bottom < z.im && z.im < region.top;
}

bool getsNoRays(const Fraction& fraction, int rayqmax) {
    return fraction.q > rayqmax || sameValue(fraction, {0, 1}) || sameValue(fraction, {1, 1});
}

}  // namespace

void SliceComputation::traceRay(const BoundaryPoint& point, bool positive, PleatingRay& ray) const {
    const Fraction& fraction = point.fraction;
    double step = initstep;
    Complex z = point.mu;
    double t = positive ? 2.0 + initstep : 2.0 - initstep;
    auto addPoint = [&](double targetTrace) {
        throwIfStopped(stop);
        const FareyWordTrace trace(fraction, Complex{targetTrace, 0.0}, family);
        const Complex next = solve(trace, z);
        ray.push_back(next);
        return next;
    };
    // The step control's two decisions on the distance |z - next|, mostly
    // without a modulus.
    const ModulusBound closeBound(maxacc);
    const ModulusBound farBound(minacc);
    while (insideRegion(viewport, z) && (positive || t >= 0.0)) {
        const Complex next = addPoint(t);
        const Complex shift = z - next;
        if (closeBound.exceeds(shift)) step = step * 2.0;
        if (farBound.exceededBy(shift)) step = step * 0.5;
        const double moved = positive ? t + step : t - step;
        z = next;
        // A step of 0, one too small to move t, or a NaN target would keep
        // the ray at one place for ever.
        if (moved == t || std::isnan(moved)) break;
        t = moved;
    }
    if (!positive) addPoint(0.0);
}

// Each ray depends on its cusp alone, so the rays are traced on every thread;
// their live drawing and progress marks are made afterwards in record order,
// the same calls as if each had been made as its point was found.
void SliceComputation::traceRays(bool positive) {
    if (progress != nullptr) {
        progress->title = std::string(positive ? "Computing positive rays, order "
                                               : "Computing negative rays, order ") +
                          std::to_string(rayqmax) + " sequence consisting of " +
                          std::to_string(rayCount) + " rays";
        progress->total = rayCount;
        progress->set(0);
    }
    RayStore& store = positive ? positiveRays : negativeRays;
    store.clear();
    std::vector<std::size_t> traced;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!getsNoRays(points[i].fraction, rayqmax)) traced.push_back(i);
    }

    // Each ray is traced into a list of the thread's own and moved in whole
    // (neighbouring lists' headers share cache lines, and growing them in
    // place would make the threads fight over them); it goes into the store
    // on delivery, in record order.
    std::vector<PleatingRay> rays(traced.size());
    // At least 60 ns a ray point (measured: 60 for the rays to q = 40 of an
    // order-80 run, 135 to q = 80), points as the memory check expects them.
    const double secondsPerPoint = 60e-9;
    const double work = static_cast<double>(traced.size()) *
                        static_cast<double>(pleatingRayPointsEstimate(maxacc, minacc)) *
                        secondsPerPoint;
    forEachInOrder(
        threadsForWork(effectiveThreads(threads), work), traced.size(),
        [&](std::size_t k) {
            PleatingRay ray;
            traceRay(points[traced[k]], positive, ray);
            // Kept at its size, not at the capacity its growth left (up to
            // twice): the memory check counts a ray by its points.
            ray.shrink_to_fit();
            rays[k] = std::move(ray);
        },
        [&](std::size_t k) {
            const BoundaryPoint& point = points[traced[k]];
            const double value = fractionValue(point.fraction);
            const double red = positive ? 1.0 : value;
            const double green = positive ? 0.0 : 1.0;
            const double blue = positive ? value : 0.0;
            Complex from = point.mu;
            for (const Complex& to : rays[k]) {
                device->setColor(red, green, blue);
                device->line(from.re, from.im, to.re, to.im);
                from = to;
            }
            store.assign(traced[k], std::move(rays[k]));
            if (progress != nullptr) progress->set(progress->current + 1);
        });
    if (progress != nullptr) progress->finish();
}

long double rayStoreBytes(long double rays, long double pointsPerRay, int threads) {
    const long double pointBytes = sizeof(Complex);
    // Each kept ray at its size; its entry in the store, whose list grows by
    // doubling (the old and the new list at once: three entries a ray at
    // most); its place in the loop's lists (the record index and the list
    // traced into) and in a writer's list of line counts. While a ray grows,
    // the old and the new list of one ray on each thread are held at once,
    // three times its points at most.
    const long double perRay = 3 * sizeof(RayStore::Entry) + 2 * sizeof(std::size_t) +
                               sizeof(PleatingRay);
    return rays * (pointsPerRay * pointBytes + perRay) +
           static_cast<long double>(threads > 1 ? threads : 1) * 3 * pointsPerRay * pointBytes;
}

long double pleatingRayPointsEstimate(double maxacc, double minacc) {
    const double spacing = std::min(maxacc, minacc);
    if (!(spacing > 0.0)) return 0;
    return 4.0L / spacing + 160.0L;
}

void SliceComputation::computePositiveRays() { traceRays(true); }

void SliceComputation::computeNegativeRays() { traceRays(false); }

}  // namespace corvane
