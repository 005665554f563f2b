#pragma once

#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane::limit {

// The cusp of p/q (0 <= p <= q, lowest terms) as corvane finds it: the Farey
// walk of order q from the cusp of 0/1, 2i, each cusp by Newton's method from
// the one before. 1/1 is never walked; its cusp is 2 + 2i, where
// tr W_{1/1} = -i (mu - 2) is 2.
Complex cuspByFareyWalk(const Fraction& cusp);

}  // namespace corvane::limit
