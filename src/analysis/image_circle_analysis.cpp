#include <cmath>

#include "boundary/slice_computation.hpp"
#include "output/mathematica_format.hpp"
#include "output/number_format.hpp"
#include "output/output_file.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/root_finder.hpp"

namespace corvane {

namespace {

constexpr double twoPi = 6.283185307179586;

}  // namespace

// About every cusp, a circle that the trace's linear part would carry onto the
// circle of radius epsilon about 2; the result is the smallest and the largest
// distance of the image points from 2. With a file name the image points are
// also saved as the Mathematica list imagecircles.
ImageCircleResult SliceComputation::imageCircleAnalysis(double epsilon, int steps,
                                                        const std::string& fileName,
                                                        WriteStatus* status) const {
    ImageCircleResult result;
    if (status != nullptr) *status = WriteStatus{};

    OutputFile out;
    const bool saving = !fileName.empty();
    if (saving) {
        if (!out.open(fileName)) {
            if (status != nullptr) *status = WriteStatus{false, out.error()};
            return result;
        }
        out.write("imagecircles = {\n");
    }

    std::string line;
    const Complex two{2.0, 0.0};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const BoundaryPoint& point = points[i];
        // Target 0, so that the function is the trace itself.
        const FareyWordTrace trace(point.fraction, Complex{0.0, 0.0}, family);
        const Complex derivative =
            derivativeAt(trace, point.mu);
        if (saving) {
            line.clear();
            line += '{';
            appendInt(line, point.fraction.p);
            line += '/';
            appendInt(line, point.fraction.q);
            line += ", {\n";
            out.write(line);
        }

        const double radius = epsilon / abs(derivative);
        for (int k = 0; k < steps; ++k) {
            const double theta = static_cast<double>(k) * twoPi / static_cast<double>(steps);
            const Complex z{point.mu.re + radius * std::cos(theta),
                            point.mu.im + radius * std::sin(theta)};
            const Complex w = traceAt(trace, z);
            if (saving) {
                line.clear();
                appendMathematicaComplex(line, w);
                if (k < steps - 1) line += ',';
                line += '\n';
                out.write(line);
            }
            // A NaN distance replaces min (it is not >= min) and never
            // becomes max.
            const double d = abs(w - two);
            if (!(d >= result.min)) result.min = d;
            if (d > result.max) result.max = d;
        }

        if (saving) out.write(i + 1 < points.size() ? "}},\n" : "}}\n");
    }

    if (saving) {
        out.write("};\n");
        if (!out.commit() && status != nullptr) *status = WriteStatus{false, out.error()};
    }
    return result;
}

}  // namespace corvane
