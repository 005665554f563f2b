#pragma once

// numpy arrays from the library's records. Made with the interpreter's lock
// held, after the computation, which runs without it.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "slice/complex.hpp"

namespace corvane::python {

namespace py = pybind11;

using ComplexArray = py::array_t<std::complex<double>>;
using IntArray = py::array_t<std::int64_t>;

inline std::complex<double> toStd(Complex z) { return {z.re, z.im}; }
inline Complex fromStd(std::complex<double> z) { return {z.real(), z.imag()}; }

// A one-dimensional array of count values, value(i) for each.
template <typename Array, typename Value>
Array arrayOf(std::size_t count, Value&& value) {
    Array array(static_cast<py::ssize_t>(count));
    auto out = array.template mutable_unchecked<1>();
    for (std::size_t i = 0; i < count; ++i) out(static_cast<py::ssize_t>(i)) = value(i);
    return array;
}

inline ComplexArray complexArray(const std::vector<Complex>& values) {
    return arrayOf<ComplexArray>(values.size(), [&](std::size_t i) { return toStd(values[i]); });
}

}  // namespace corvane::python
