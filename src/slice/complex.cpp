/*
 * Compares complex values through 64-bit integer images, since floating-point == equates signed
 * zeros and rejects NaN.
 */
#include "slice/complex.hpp"

#include <bit>
#include <cstdint>

namespace corvane {

bool sameBits(Complex a, Complex b) {
    return std::bit_cast<std::uint64_t>(a.re) == std::bit_cast<std::uint64_t>(b.re) &&
           std::bit_cast<std::uint64_t>(a.im) == std::bit_cast<std::uint64_t>(b.im);
}

}  // namespace corvane
