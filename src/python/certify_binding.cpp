// corvane-certify's proofs from the module: the program itself run in this
// process on the arguments given (its data file, -report to a file, -cusp
// with -digits), its standard output and error caught, so that every proof,
// verdict and reason is the program's own, word for word; the package reads
// its documented outputs (the report's lines, the cusp lines). Built where
// the library is (it needs Arb); without it, _certify_run is missing and the
// package says what to install.
//
// The proofs run without the interpreter's lock. They cannot be interrupted:
// Ctrl-C takes effect when they return.

#include <pybind11/stl.h>

#include <sstream>
#include <string>
#include <vector>

#include "python/binding.hpp"

#if CORVANE_WITH_CERTIFY
#include "certify/certify_run.hpp"
#endif

namespace corvane::python {

namespace py = pybind11;

namespace {

#if CORVANE_WITH_CERTIFY
// The exit status, standard output and standard error of corvane-certify
// run with these arguments.
py::tuple certifyRun(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"corvane-certify"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::ostringstream out, err;
    int status = 0;
    {
        py::gil_scoped_release unlocked;
        status = certify::runCertify(static_cast<int>(argv.size()), argv.data(), out, err);
    }
    return py::make_tuple(status, out.str(), err.str());
}
#endif

}  // namespace

void bindCertify(py::module_& module) {
#if CORVANE_WITH_CERTIFY
    module.def("_certify_run", &certifyRun, py::arg("arguments"));
#else
    (void)module;
#endif
}

}  // namespace corvane::python
