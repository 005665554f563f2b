// corvane._corvane, the compiled part of the Python package corvane. The
// package's __init__.py gives the functions their Python signatures and
// documentation; the functions here take plain arguments and return numpy
// arrays, tuples and dictionaries.

#include <pybind11/pybind11.h>

#include <new>
#include <stdexcept>

#include "python/binding.hpp"

namespace py = pybind11;

PYBIND11_MODULE(_corvane, module) {
    module.doc() = "The compiled part of the corvane package; use the package's functions.";
    module.attr("__version__") = CORVANE_VERSION;
    corvane::python::bindComputation(module);
    corvane::python::bindTextFile(module);
    corvane::python::bindLimitSet(module);
    corvane::python::bindCertify(module);
    corvane::python::bindPicture(module);
    corvane::python::bindDimension(module);
    // A size beyond what any container can hold is out of memory too, as the
    // program treats it.
    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) std::rethrow_exception(raised);
        } catch (const std::length_error&) {
            PyErr_SetString(PyExc_MemoryError,
                            "out of memory: the run needs more memory than it may take");
        } catch (const std::bad_alloc&) {
            PyErr_SetString(PyExc_MemoryError,
                            "out of memory: the run needs more memory than it may take");
        }
    });
}
