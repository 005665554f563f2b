// Pictures for notebooks: curves drawn by the library's own SVG device
// (graphics/svg_device.hpp), with its frame, ticks and axis names, into a
// temporary file whose text is handed back. A curve is a polyline of complex
// points with a colour; points closer than half a pixel to the last one
// drawn are passed over, so that a curve of millions of vertices stays a
// picture of a few hundred kilobytes.

#include <pybind11/stl.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/svg_device.hpp"
#include "python/binding.hpp"
#include "python/numpy_arrays.hpp"

namespace corvane::python {

namespace {

using Curve = std::tuple<ComplexArray, double, double, double>;  // points, red, green, blue

// region (left, bottom, right, top), page (width, height) in inches; the
// SVG text written to path (replaced whole), which is read back.
std::string svgPicture(const std::vector<Curve>& curves,
                       std::tuple<double, double, double, double> region,
                       std::tuple<double, double> page, const std::string& xName,
                       const std::string& yName, const std::string& path) {
    SvgDevice device;
    const auto [left, bottom, right, top] = region;
    if (!(std::isfinite(left) && std::isfinite(bottom) && std::isfinite(right) &&
          std::isfinite(top) && left < right && bottom < top)) {
        throw std::invalid_argument("the picture's region must be finite and not empty");
    }
    device.setRegion(left, bottom, right, top);
    device.setPageSize(std::get<0>(page), std::get<1>(page));
    device.setFileName(path);
    if (!device.open()) throw std::runtime_error("could not write file " + path + ": " + device.error());
    for (const auto& [points, red, green, blue] : curves) {
        const auto z = points.unchecked<1>();
        if (z.shape(0) == 0) continue;
        device.setColor(red, green, blue);
        double lastX = device.pageX(z(0).real()), lastY = device.pageY(z(0).imag());
        device.moveTo(z(0).real(), z(0).imag());
        for (py::ssize_t i = 1; i < z.shape(0); ++i) {
            const double x = device.pageX(z(i).real()), y = device.pageY(z(i).imag());
            if (i + 1 < z.shape(0) && std::hypot(x - lastX, y - lastY) < 0.5) continue;
            device.lineTo(z(i).real(), z(i).imag());
            lastX = x;
            lastY = y;
        }
        device.stroke();
    }
    device.drawAxes(xName, yName);
    device.close();
    if (!device.completed()) throw std::runtime_error("could not write file " + path + ": " + device.error());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void bindPicture(py::module_& module) {
    module.def("_svg_picture", &svgPicture, py::arg("curves"), py::arg("region"), py::arg("page"),
               py::arg("x_name"), py::arg("y_name"), py::arg("path"));
}

}  // namespace corvane::python
