#include "analysis/trace_derivative_analysis.hpp"

#include <algorithm>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "output/mathematica_format.hpp"
#include "resources/available_cpus.hpp"
#include "parallel/ordered_parallel.hpp"
#include "slice/farey_word_trace.hpp"

namespace corvane {

constexpr double derivativeLineSeconds = 400e-9;

// The derivative of each cusp's word trace at the cusp, as the Mathematica
// list tracederivatives of {p/q, derivative} pairs.
WriteStatus traceDerivativeAnalysis(const SliceComputation& computation, const std::string& fileName) {
    OutputFile out;
    if (!out.open(fileName)) return {false, out.error()};

    out.write("tracederivatives = {\n");
    writeChunked(out, effectiveThreads(computation.threads), computation.points.size(), 1024,
                 [&](std::string& line, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         const BoundaryPoint& point = computation.points[i];
                         // Target 0, so that the function is the trace itself.
                         const FareyWordTrace trace(point.fraction, Complex{0.0, 0.0}, computation.family);
                         const Complex derivative = computation.derivativeAt(trace, point.mu);
                         line += '{';
                         appendFraction(line, point.fraction.p, point.fraction.q);
                         line += ',';
                         appendMathematicaComplex(line, derivative);
                         line += '}';
                         if (i + 1 < computation.points.size()) line += ',';
                         line += '\n';
                     }
                 },
                 // At most 80 characters a line, in a string grown by doubling;
                 // a line's derivative is a walk of the cusp's word (about
                 // 0.2 us at order 80) besides its formatting.
                 1024 * 160, derivativeLineSeconds);
    out.write("};\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

std::vector<Complex> traceDerivatives(const SliceComputation& computation) {
    std::vector<Complex> derivatives(computation.points.size());
    // Chunks of records, each its own work; nothing is delivered in order.
    constexpr std::size_t perChunk = 1024;
    const std::size_t chunks = (computation.points.size() + perChunk - 1) / perChunk;
    forEachInOrder(
        effectiveThreads(computation.threads), chunks,
        [&](std::size_t c) {
            throwIfStopped(computation.stop);
            const std::size_t end = std::min(computation.points.size(), (c + 1) * perChunk);
            for (std::size_t i = c * perChunk; i < end; ++i) {
                const FareyWordTrace trace(computation.points[i].fraction, Complex{0.0, 0.0}, computation.family);
                derivatives[i] = computation.derivativeAt(trace, computation.points[i].mu);
            }
        },
        [](std::size_t) {});
    return derivatives;
}

}  // namespace corvane
