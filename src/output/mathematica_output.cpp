// The Mathematica file: one assignment maskitbdy = {viewport, cusps, positive
// rays, negative rays}, the ray lists present when traced, numbers in
// Mathematica's form (mathematica_format.hpp).
//
// Formatted a chunk at a time on every thread and written in order
// (chunked_text.hpp), so the bytes are the same on any thread count; written
// through OutputFile, so a failed write leaves an earlier file whole.

#include "boundary/slice_computation.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "output/mathematica_format.hpp"
#include "parallel/available_cpus.hpp"

namespace corvane {

namespace {

// One list of {fraction, {cusp, ray points...}} pairs; records without a ray
// of this sign are left out. The caller writes what follows the closing brace.
void writeRaySection(OutputFile& out, int threads, const std::vector<BoundaryPoint>& points,
                     const RayStore& rays) {
    out.write(",\n{\n");
    writeChunked(out, threads, rays.sizeWithin(points.size()), 4,
                 [&](std::string& text, std::size_t begin, std::size_t end) {
                     for (std::size_t k = begin; k < end; ++k) {
                         const BoundaryPoint& point = points[rays.entry(k).record];
                         if (k > 0) text += ",\n";
                         text += '{';
                         appendFraction(text, point.fraction.p, point.fraction.q);
                         text += ",\n{";
                         appendMathematicaComplex(text, point.mu);
                         for (const Complex& z : rays.entry(k).ray) {
                             text += ", ";
                             appendMathematicaComplex(text, z);
                         }
                         text += "}}";
                     }
                 });
    out.write("\n}");
}

}  // namespace

// One assignment of a nested list to maskitbdy: the viewport, the cusps with
// their fractions, then the positive and the negative rays when traced.
WriteStatus SliceComputation::writeMathematica(const std::string& fileName) const {
    OutputFile out;
    if (!out.open(fileName)) return {false, out.error()};

    std::string text = "maskitbdy = {\n{";
    appendMathematicaReal(text, viewport.left);
    text += ',';
    appendMathematicaReal(text, viewport.bottom);
    text += ',';
    appendMathematicaReal(text, viewport.right);
    text += ',';
    appendMathematicaReal(text, viewport.top);
    text += "},\n{\n";
    out.write(text);

    const int threadCount = effectiveThreads(threads);
    writeChunked(out, threadCount, points.size(), 4096,
                 [&](std::string& line, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         line += '{';
                         appendMathematicaComplex(line, points[i].mu);
                         line += ',';
                         appendFraction(line, points[i].fraction.p, points[i].fraction.q);
                         line += '}';
                         if (i + 1 < points.size()) line += ',';
                         line += '\n';
                     }
                 });
    out.write("}");

    if (pray) writeRaySection(out, threadCount, points, positiveRays);
    if (nray) writeRaySection(out, threadCount, points, negativeRays);
    out.write("\n};\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
