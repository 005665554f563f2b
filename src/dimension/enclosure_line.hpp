#pragma once

// The console line of a proven enclosure: "delta in [A, B] (proven)", A the
// lower bound rounded down and B the upper bound rounded up, to one decimal
// place more than the width's first digit, exactly (from the bounds' full
// decimal expansions, which every double has), so that the printed
// interval holds the proven one.

#include <string>

namespace corvane::dimension {

// The decimal places printed for an enclosure of this width.
int enclosureDecimals(double lower, double upper);

// x to `decimals` places, rounded down or up (x > 0).
std::string decimalRounded(double x, int decimals, bool up);

std::string enclosureLine(double lower, double upper);

}  // namespace corvane::dimension
