#pragma once

// Long double matrices whose entries carry a bound on their distance from the
// exact entries: products of a few generators evaluated once per run (the
// special points' words, the periods of the parabolic chains).
//
// A product entry x y + z w is formed in long double; its bound carries the
// factors' bounds (|x| r_y + r_x |y| + r_x r_y, and the same for z w) and the
// rounding of two complex products and their sum, under 4 units (2^-64) of
// |x||y| + |z||w|, raised by a few units for the rounding of the bound itself.

#include <complex>
#include <string>

#include "slice/complex.hpp"

namespace corvane::limit {

using LongComplex = std::complex<long double>;

struct Ball {
    LongComplex value;
    long double radius = 0;
};

struct BallMatrix {
    Ball a, b, c, d;
};

BallMatrix ballProduct(const BallMatrix& x, const BallMatrix& y);
// The word's matrix at mu, from its generators' exact entries.
BallMatrix ballWordMatrix(const std::string& word, Complex mu);

}  // namespace corvane::limit
