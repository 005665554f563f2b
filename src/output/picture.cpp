#include "output/result_writers.hpp"

#include <utility>

#include "boundary/slice_computation.hpp"
#include "graphics/postscript_device.hpp"
#include "resources/available_cpus.hpp"

namespace corvane {

namespace {

// A ray starts at its cusp, so the polyline begins there.
void drawRay(PostScriptDevice& device, const BoundaryPoint& point, const PleatingRay& ray,
             int threads) {
    device.moveTo(point.mu.re, point.mu.im);
    device.lineToEach(ray.size(), threads,
                      [&](std::size_t i) { return std::pair{ray[i].re, ray[i].im}; });
    device.stroke();
}

WriteStatus failedPictureStatus(const PostScriptDevice& device) {
    WriteStatus status{false, device.error()};
    if (status.error.empty()) status.error = "the picture could not be written";
    return status;
}

}  // namespace

// Negative rays first, positive rays over them, the boundary last in black
// over both, on an upright 7 x 11 inch page showing the viewport.
WriteStatus writePostScript(const SliceComputation& computation, const std::string& fileName) {
    PostScriptDevice device;
    device.setRegion(computation.viewport.left, computation.viewport.bottom, computation.viewport.right, computation.viewport.top);
    device.setPageSize(7.0, 11.0);
    device.setFileName(fileName);
    if (!device.open()) return failedPictureStatus(device);
    const int threadCount = effectiveThreads(computation.threads);

    if (computation.nray) {
        for (std::size_t k = 0; k < computation.negativeRays.sizeWithin(computation.points.size()); ++k) {
            const RayStore::Entry& entry = computation.negativeRays.entry(k);
            const BoundaryPoint& point = computation.points[entry.record];
            device.setColor(fractionValue(point.fraction), 1.0, 0.0);
            drawRay(device, point, entry.ray, threadCount);
        }
    }
    if (computation.pray) {
        for (std::size_t k = 0; k < computation.positiveRays.sizeWithin(computation.points.size()); ++k) {
            const RayStore::Entry& entry = computation.positiveRays.entry(k);
            const BoundaryPoint& point = computation.points[entry.record];
            device.setColor(1.0, 0.0, fractionValue(point.fraction));
            drawRay(device, point, entry.ray, threadCount);
        }
    }

    // The boundary is an open polyline whose first lineTo repeats its start.
    // Without any cusp there is no path to draw.
    device.setColor(0.0, 0.0, 0.0);
    if (!computation.points.empty()) {
        const Complex first = computation.points.front().mu;
        device.moveTo(first.re, first.im);
        device.lineToEach(computation.points.size(), threadCount, [&](std::size_t i) {
            return std::pair{computation.points[i].mu.re, computation.points[i].mu.im};
        });
        device.stroke();
    }

    device.close();
    if (!device.completed()) return failedPictureStatus(device);
    return {};
}

}  // namespace corvane
