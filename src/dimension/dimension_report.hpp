#pragma once

// The console line of an estimate: the value to the decimal place of its
// error, the error rounded up to one digit after the value's own rounding is
// added to it, so that the printed interval holds the computed one.

#include <string>

#include "dimension/dimension_method.hpp"

namespace corvane::dimension {

struct RoundedEstimate {
    std::string value;  // "1.305690"
    std::string error;  // "8e-06"
    double errorValue = 0.0;
};

RoundedEstimate roundEstimate(double delta, double error);

// "delta = 1.30568672805 ± 2e-12 (estimate: collocation on 88 discs with 20
// and 24 nodes)" or "delta = 1.305690 ± 8e-06 (estimate: McMullen's
// eigenvalue method on 64000, 159000 and 411000 pieces)".
std::string estimateLine(const DimensionResult& result);

}  // namespace corvane::dimension
