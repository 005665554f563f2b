#include "boundary/slice_computation.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "output/mathematica_format.hpp"
#include "parallel/available_cpus.hpp"
#include "slice/farey_word_trace.hpp"

namespace corvane {

// The derivative of each cusp's word trace at the cusp, as the Mathematica
// list tracederivatives of {p/q, derivative} pairs.
WriteStatus SliceComputation::traceDerivativeAnalysis(const std::string& fileName) const {
    OutputFile out;
    if (!out.open(fileName)) return {false, out.error()};

    out.write("tracederivatives = {\n");
    writeChunked(out, effectiveThreads(threads), points.size(), 1024,
                 [&](std::string& line, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         const BoundaryPoint& point = points[i];
                         // Target 0, so that the function is the trace itself.
                         const FareyWordTrace trace(point.fraction, Complex{0.0, 0.0}, family);
                         const Complex derivative = derivativeAt(trace, point.mu);
                         line += '{';
                         appendFraction(line, point.fraction.p, point.fraction.q);
                         line += ',';
                         appendMathematicaComplex(line, derivative);
                         line += '}';
                         if (i + 1 < points.size()) line += ',';
                         line += '\n';
                     }
                 });
    out.write("};\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
