/*
 * Lays an even grid over the window, sorts its points into those inside the slice and those
 * outside, and estimates delta at each inside point. Threads draw positions in the inside list
 * from one shared counter and write to the point's own slot in delta and error, so these arrays
 * need no lock. Slots never written stay NaN, and the tallies are copied out after the join.
 */
#include "dimension/dimension_map.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "dimension/dimension_estimate.hpp"
#include "dimension/slice_membership.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::dimension {

DimensionMap computeDimensionMap(const MapRequest& request) {
    DimensionMap map;
    const int nx = request.columns, ny = request.rows;
    for (int i = 0; i < nx; ++i) {
        // Dividing by nx - 1 puts both window edges on the grid: from 0 to 1 with five columns, i
        // = 2 gives 0.5. At least two columns and rows are needed.
        map.re.push_back(request.window.left +
                         (request.window.right - request.window.left) * i / (nx - 1));
    }
    for (int j = 0; j < ny; ++j) {
        map.im.push_back(request.window.bottom +
                         (request.window.top - request.window.bottom) * j / (ny - 1));
    }
    const std::size_t total = static_cast<std::size_t>(nx) * ny;
    map.delta.assign(total, NAN);
    map.error.assign(total, NAN);
    const SliceBoundary boundary;
    std::vector<std::size_t> inside;
    for (std::size_t k = 0; k < total; ++k) {
        // With nx = 5, k = 7 is column 2 of row 1.
        const std::complex<double> mu{map.re[k % nx], map.im[k / nx]};
        if (boundary.contains(mu)) {
            inside.push_back(k);
        } else {
            ++map.outside;
        }
    }
    std::atomic<std::size_t> next{0}, done{0}, failed{0}, fellBack{0};
    auto work = [&] {
        for (std::size_t n; (n = next.fetch_add(1)) < inside.size();) {
            const std::size_t k = inside[n];
            DimensionRequest one;
            one.mu = {map.re[k % nx], map.im[k / nx]};
            one.threads = 1;
            const DimensionResult e = computeDimension(one, request.method, request.digits);
            if (e.failed) {
                ++failed;
            } else {
                if (!e.collocation) ++fellBack;
                map.delta[k] = e.delta;
                map.error[k] = e.error;
            }
            // Failed points count too, or the reporting loop below would never end.
            ++done;
        }
    };
    // With no inside points this still gives 1, and work returns at once.
    const int threads =
        std::max(1, std::min<int>(effectiveThreads(request.threads), static_cast<int>(inside.size())));
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    if (request.progress && threads > 1) {
        // The calling thread reports; the helpers work.
        while (done.load() < inside.size()) {
            request.progress(done.load(), inside.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    } else {
        work();
    }
    for (std::thread& w : workers) w.join();
    if (request.progress) request.progress(inside.size(), inside.size());
    map.unresolved = failed.load();
    map.byMcMullen = fellBack.load();
    return map;
}

}  // namespace corvane::dimension
