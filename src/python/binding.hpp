#pragma once

#include <pybind11/pybind11.h>

namespace corvane::python {

// Each adds its functions to the module corvane._corvane.
void bindComputation(pybind11::module_& module);
void bindTextFile(pybind11::module_& module);
void bindLimitSet(pybind11::module_& module);
void bindCertify(pybind11::module_& module);
void bindPicture(pybind11::module_& module);
void bindDimension(pybind11::module_& module);

}  // namespace corvane::python
