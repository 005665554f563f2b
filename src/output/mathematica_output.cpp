// The Mathematica file: one assignment maskitbdy = {viewport, cusps, positive
// rays, negative rays}, the ray lists present when traced, numbers in
// Mathematica's form (mathematica_format.hpp).
//
// Formatted a chunk at a time on every thread and written in order
// (chunked_text.hpp), so the bytes are the same on any thread count; written
// through OutputFile, so a failed write leaves an earlier file whole.

#include "output/result_writers.hpp"

#include "boundary/slice_computation.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "output/mathematica_format.hpp"
#include "output/ray_pieces.hpp"
#include "resources/available_cpus.hpp"

namespace corvane {

namespace {

// One list of {fraction, {cusp, ray points...}} pairs; records without a ray
// of this sign are left out. The caller writes what follows the closing brace.
void writeRaySection(OutputFile& out, int threads, const std::vector<BoundaryPoint>& points,
                     const RayStore& rays) {
    out.write(",\n{\n");
    // Piece 0 of a ray is its fraction and cusp, piece j its point j-1; the
    // closing braces follow the last.
    auto rayOf = [&](std::size_t k) -> const PleatingRay& { return rays.entry(k).ray; };
    const RayPieces pieces(rays.sizeWithin(points.size()),
                           [&](std::size_t k) { return 1 + rayOf(k).size(); });
    writeChunked(out, threads, pieces.totalLines(), 4096,
                 [&](std::string& text, std::size_t begin, std::size_t end) {
                     pieces.forEachPiece(begin, end, [&](std::size_t k, std::size_t from,
                                                         std::size_t to) {
                         const BoundaryPoint& point = points[rays.entry(k).record];
                         const PleatingRay& rayPoints = rayOf(k);
                         for (std::size_t piece = from; piece < to; ++piece) {
                             if (piece == 0) {
                                 if (k > 0) text += ",\n";
                                 text += '{';
                                 appendFraction(text, point.fraction.p, point.fraction.q);
                                 text += ",\n{";
                                 appendMathematicaComplex(text, point.mu);
                             } else {
                                 text += ", ";
                                 appendMathematicaComplex(text, rayPoints[piece - 1]);
                             }
                             if (piece == rayPoints.size()) text += "}}";
                         }
                     });
                 });
    out.write("\n}");
}

}  // namespace

// One assignment of a nested list to maskitbdy: the viewport, the cusps with
// their fractions, then the positive and the negative rays when traced.
WriteStatus writeMathematica(const SliceComputation& computation, const std::string& fileName) {
    OutputFile out;
    if (!out.open(fileName)) return {false, out.error()};

    std::string text = "maskitbdy = {\n{";
    appendMathematicaReal(text, computation.viewport.left);
    text += ',';
    appendMathematicaReal(text, computation.viewport.bottom);
    text += ',';
    appendMathematicaReal(text, computation.viewport.right);
    text += ',';
    appendMathematicaReal(text, computation.viewport.top);
    text += "},\n{\n";
    out.write(text);

    const int threadCount = effectiveThreads(computation.threads);
    writeChunked(out, threadCount, computation.points.size(), 4096,
                 [&](std::string& line, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         line += '{';
                         appendMathematicaComplex(line, computation.points[i].mu);
                         line += ',';
                         appendFraction(line, computation.points[i].fraction.p, computation.points[i].fraction.q);
                         line += '}';
                         if (i + 1 < computation.points.size()) line += ',';
                         line += '\n';
                     }
                 });
    out.write("}");

    if (computation.pray) writeRaySection(out, threadCount, computation.points, computation.positiveRays);
    if (computation.nray) writeRaySection(out, threadCount, computation.points, computation.negativeRays);
    out.write("\n};\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
