#pragma once

#include "files/write_status.hpp"

namespace corvane {

// The smallest and the largest distance from 2 over all image circles, and
// whether the file of image points was written. The starting values 1000 and
// 0 stand when no sample was taken.
struct ImageCircleResult {
    double min = 1000.0;
    double max = 0.0;
    WriteStatus status;
};

}  // namespace corvane
