#pragma once

// The two methods behind one call, as the program, the map and the Python
// module use them.
//
// The collocation (collocation_estimate.hpp) is the default: it converges
// exponentially, to 12 digits and more in seconds, where the induced maps
// contract a neighbourhood of the pieces (every cusp and interior point
// measured, the parameters close to the boundary and far up excepted).
// McMullen's eigenvalue method (dimension_estimate.hpp) needs only that the
// pieces shrink; it converges like a power of the pieces' size, so it gives
// 2 to 6 digits, and it is the second, independent method that confirms the
// collocation's values. With the method "automatic" (the default) the
// collocation is tried and, where it cannot be applied, McMullen's method
// gives the value, with the reason in `fallback`; "collocation" and
// "mcmullen" use the one method only.

#include <string>

#include "dimension/collocation_estimate.hpp"
#include "dimension/dimension_estimate.hpp"

namespace corvane::dimension {

enum class DimensionMethod { automatic, collocation, mcmullen };

inline constexpr int mcmullenMostDigits = 6;
inline constexpr int collocationDefaultDigits = 12;
inline constexpr int mcmullenDefaultDigits = 4;

struct DimensionResult {
    bool failed = false;
    std::string why;       // when failed
    std::string fallback;  // why the collocation was not used, when it fell back
    bool collocation = false;  // which method gave the value
    double delta = 0.0, error = 0.0;
    bool reached = true;  // the error is within what the digits asked for
    CollocationEstimate byCollocation;
    DimensionEstimate byMcMullen;
};

// digits 0: each method's default. The request's epsilon is not used; the
// digits give it.
DimensionResult computeDimension(const DimensionRequest& request, DimensionMethod method,
                                 int digits);

// The error the collocation stops at for `digits` significant digits.
double collocationTarget(int digits);

// "collocation on 88 discs with 24 and 28 nodes" or "McMullen's eigenvalue
// method on 64000, 159000 and 411000 pieces".
std::string methodDescription(const DimensionResult& result);

}  // namespace corvane::dimension
