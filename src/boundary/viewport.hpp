#pragma once

namespace corvane {

// A rectangle of the parameter plane: real part across, imaginary part up.
// The computation's viewport first bounds the ray tracing, then, once fitted
// to the cusps, is the rectangle every picture and data file shows.
struct Viewport {
    double left = 0.0;
    double bottom = 0.0;
    double right = 1.0;
    double top = 1.0;
};

}  // namespace corvane
