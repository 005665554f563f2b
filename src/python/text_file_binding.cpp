// The text data file read whole, with the strict reader: every value as
// written, or an error naming the file, the line and what is wrong there;
// and a boundary with its rays written as one, by corvane's own writer (for
// corvane-certify, which reads data files).

#include <pybind11/stl.h>

#include <stdexcept>
#include <string>

#include "boundary/slice_computation.hpp"
#include "files/text_data_reader.hpp"
#include "output/result_writers.hpp"
#include "slice/slice_family.hpp"
#include "python/binding.hpp"
#include "python/numpy_arrays.hpp"

namespace corvane::python {

namespace {

// An absent section becomes None, while one present without blocks gives a tuple with an empty
// list, so Python can tell the two apart.
py::object sectionOf(const RaySection& section) {
    if (!section.present) return py::none();
    py::list blocks;
    for (const RayBlock& block : section.blocks) {
        const ComplexArray points = arrayOf<ComplexArray>(block.points.size(), [&](std::size_t i) {
            return std::complex<double>(block.points[i].x, block.points[i].y);
        });
        blocks.append(py::make_tuple(block.p, block.q, points));
    }
    // The announced count travels beside the list as stored, without being compared with the
    // number of blocks.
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

// The rays of one sign as (record, points) pairs into the store.
void storeRays(const py::object& rays, RayStore& store) {
    for (const py::handle entry : rays) {
        const auto pair = entry.cast<py::tuple>();
        const auto points = pair[1].cast<ComplexArray>();
        PleatingRay ray(static_cast<std::size_t>(points.size()));
        for (py::ssize_t i = 0; i < points.size(); ++i) ray[i] = fromStd(points.at(i));
        store.assign(pair[0].cast<std::size_t>(), std::move(ray));
    }
}

// The records, the viewport, the announced ray count and the rays of each
// sign (None: that section left out) as a text data file.
void writeText(const IntArray& p, const IntArray& q, const ComplexArray& mu,
               std::tuple<double, double, double, double> viewport, int rayCount,
               const py::object& positive, const py::object& negative, const std::string& path) {
    MaskitFamily family;
    SliceComputation computation(&family);
    const auto ps = p.unchecked<1>();
    const auto qs = q.unchecked<1>();
    const auto mus = mu.unchecked<1>();
    computation.points.resize(static_cast<std::size_t>(mu.shape(0)));
    for (py::ssize_t i = 0; i < mu.shape(0); ++i) {
        computation.points[i] = BoundaryPoint{
            Fraction{static_cast<int>(ps(i)), static_cast<int>(qs(i))}, fromStd(mus(i))};
    }
    computation.viewport = {std::get<0>(viewport), std::get<1>(viewport), std::get<2>(viewport),
                            std::get<3>(viewport)};
    computation.rayCount = rayCount;
    computation.pray = !positive.is_none();
    computation.nray = !negative.is_none();
    if (computation.pray) storeRays(positive, computation.positiveRays);
    if (computation.nray) storeRays(negative, computation.negativeRays);
    WriteStatus status;
    {
        py::gil_scoped_release unlocked;
        status = corvane::writeText(computation, path);
    }
    if (!status.ok) throw std::runtime_error("could not write file " + path + ": " + status.error);
}

}  // namespace

void bindTextFile(py::module_& module) {
    module.def("_read_text", &readText, py::arg("path"));
    module.def("_write_text", &writeText, py::arg("p"), py::arg("q"), py::arg("mu"),
               py::arg("viewport"), py::arg("ray_count"), py::arg("positive"),
               py::arg("negative"), py::arg("path"));
}

}  // namespace corvane::python
