// The text data file read whole, with the strict reader: every value as
// written, or an error naming the file, the line and what is wrong there.

#include <pybind11/stl.h>

#include <stdexcept>
#include <string>

#include "files/text_data_reader.hpp"
#include "python/binding.hpp"
#include "python/numpy_arrays.hpp"

namespace corvane::python {

namespace {

py::object sectionOf(const RaySection& section) {
    if (!section.present) return py::none();
    py::list blocks;
    for (const RayBlock& block : section.blocks) {
        const ComplexArray points = arrayOf<ComplexArray>(block.points.size(), [&](std::size_t i) {
            return std::complex<double>(block.points[i].x, block.points[i].y);
        });
        blocks.append(py::make_tuple(block.p, block.q, points));
    }
    return py::make_tuple(section.announcedCount, blocks);
}

py::dict readText(const std::string& fileName) {
    TextDataFile data;
    TextDataError error;
    bool read = false;
    {
        py::gil_scoped_release unlocked;
        read = readTextDataFile(fileName, data, error);
    }
    if (!read) throw std::invalid_argument(error.describe());
    for (const BoundaryRecord& record : data.boundary) {
        if (!finiteCusp(record, fileName, error)) throw std::invalid_argument(error.describe());
    }

    const auto& records = data.boundary;
    py::dict result;
    result["viewport"] = py::make_tuple(data.left, data.bottom, data.right, data.top);
    result["p"] = arrayOf<IntArray>(records.size(), [&](std::size_t i) { return records[i].p; });
    result["q"] = arrayOf<IntArray>(records.size(), [&](std::size_t i) { return records[i].q; });
    result["mu"] = arrayOf<ComplexArray>(records.size(), [&](std::size_t i) {
        return std::complex<double>(records[i].x, records[i].y);
    });
    result["positive"] = sectionOf(data.positiveRays);
    result["negative"] = sectionOf(data.negativeRays);
    return result;
}

}  // namespace

void bindTextFile(py::module_& module) {
    module.def("_read_text", &readText, py::arg("path"));
}

}  // namespace corvane::python
