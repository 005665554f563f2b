#pragma once

#include <string>

#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane::limit {

// The cusp of p/q (0 <= p <= q, lowest terms) as corvane finds it: the Farey
// walk of order q from the cusp of 0/1, 2i, each cusp by Newton's method from
// the one before. 1/1 is never walked; its cusp is 2 + 2i, where
// tr W_{1/1} = -i (mu - 2) is 2.
Complex cuspByFareyWalk(const Fraction& cusp);

// The cusp of p/q from a corvane text data file's boundary block: the first
// record whose fraction has the value p/q (2/4 stands for 1/2). False, with
// why ("data file ..." for a message of the caller's), where the file cannot
// be read or holds no such record.
bool cuspFromDataFile(const std::string& file, const Fraction& cusp, Complex& mu,
                      std::string& why);

}  // namespace corvane::limit
