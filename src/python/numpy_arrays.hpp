#pragma once

// numpy arrays from the library's records, after the computation. An array
// is made with the interpreter's lock held (an allocation of the
// interpreter's), and a large one is filled without it, so that other
// Python threads run while a result of millions of values is laid out; a
// vector of complex values that is no longer needed is handed to numpy
// whole, without a copy.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "slice/complex.hpp"

namespace corvane::python {

namespace py = pybind11;

using ComplexArray = py::array_t<std::complex<double>>;
using IntArray = py::array_t<std::int64_t>;

inline std::complex<double> toStd(Complex z) { return {z.re, z.im}; }
inline Complex fromStd(std::complex<double> z) { return {z.real(), z.imag()}; }

// Below this many values an array is filled with the lock held: letting it
// go costs more than the copy.
constexpr std::size_t unlockedFillSize = std::size_t{1} << 16;

// A one-dimensional array of count values, value(i) for each; value must not
// touch the interpreter.
template <typename Array, typename Value>
Array arrayOf(std::size_t count, Value&& value) {
    Array array(static_cast<py::ssize_t>(count));
    auto* out = array.mutable_data();
    auto fill = [&] {
        for (std::size_t i = 0; i < count; ++i) out[i] = value(i);
    };
    if (count < unlockedFillSize) {
        fill();
    } else {
        py::gil_scoped_release unlocked;
        fill();
    }
    return array;
}

inline ComplexArray complexArray(const std::vector<Complex>& values) {
    return arrayOf<ComplexArray>(values.size(), [&](std::size_t i) { return toStd(values[i]); });
}

// The values as an array that owns them: numpy reads the vector's buffer,
// which Complex lays out as complex128 does (real part, then imaginary), and
// frees it with the array. shape, when given, must hold as many values.
inline ComplexArray ownedComplexArray(std::vector<Complex>&& values,
                                      std::vector<py::ssize_t> shape = {}) {
    static_assert(sizeof(Complex) == sizeof(std::complex<double>) &&
                  alignof(Complex) == alignof(std::complex<double>) &&
                  std::is_standard_layout_v<Complex>);
    auto held = std::make_unique<std::vector<Complex>>(std::move(values));
    const auto* data = reinterpret_cast<const std::complex<double>*>(held->data());
    if (shape.empty()) shape.push_back(static_cast<py::ssize_t>(held->size()));
    const py::capsule owner(held.get(),
                            [](void* p) { delete static_cast<std::vector<Complex>*>(p); });
    held.release();
    return ComplexArray(std::move(shape), data, owner);
}

}  // namespace corvane::python
