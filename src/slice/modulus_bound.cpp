/*
 * Precomputes the band that lets most comparisons skip the modulus.
 */
#include "slice/modulus_bound.hpp"

#include <cmath>

namespace corvane {

ModulusBound::ModulusBound(double bound) : bound_(bound), lowSquare_(NAN), highSquare_(NAN) {
    // Written as a negation so that a NaN bound also returns here.
    if (!(bound >= std::ldexp(1.0, -500) && bound <= std::ldexp(1.0, 500))) return;
    const double square = bound * bound;
    lowSquare_ = square * (1.0 - std::ldexp(1.0, -40));
    highSquare_ = square * (1.0 + std::ldexp(1.0, -40));
}

}  // namespace corvane
