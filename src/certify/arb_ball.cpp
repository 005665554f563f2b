/*
 * Converts an Arb magnitude to a double bound.
 */
#include "certify/arb_ball.hpp"

namespace corvane::certify {

double upperBound(mag_srcptr m) {
    Arf bound;
    arf_set_mag(bound, m);
    // Rounding to nearest could land below m.
    return arf_get_d(bound, ARF_RND_UP);
}

}  // namespace corvane::certify
