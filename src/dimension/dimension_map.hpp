#pragma once

// delta on a grid of parameters: the points of the window that lie in the
// slice (slice_membership.hpp) each estimated by itself, on one thread
// each, the points spread over the threads; the result is the same for
// every thread count (each point's estimate is). Points outside the slice,
// and points whose estimate could not finish (too near the boundary), are
// left out: NaN, with their count.

#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

#include "dimension/dimension_method.hpp"
#include "dimension/dimension_options.hpp"

namespace corvane::dimension {

struct MapRequest {
    MapWindow window;
    int columns = 2, rows = 2;  // grid points across and up, corners included
    DimensionMethod method = DimensionMethod::automatic;
    int digits = 4;
    int threads = 0;
    // Called on the calling thread as points finish: done, total.
    std::function<void(std::size_t, std::size_t)> progress;
};

struct DimensionMap {
    std::vector<double> re;  // columns
    std::vector<double> im;  // rows
    // Row by row from the bottom, `columns` a row; NaN where left out.
    std::vector<double> delta, error;
    std::size_t outside = 0;     // below the boundary's chain of cusps
    std::size_t unresolved = 0;  // in the slice, but the estimate failed
    std::size_t byMcMullen = 0;  // points where the collocation fell back
};

DimensionMap computeDimensionMap(const MapRequest& request);

}  // namespace corvane::dimension
