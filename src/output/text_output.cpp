// The text data file: the viewport, the boundary block "x y p q" and the two
// ray sections, every number with fifteen significant digits
// (text_data_reader.hpp gives the layout, which the zoom request and
// corvane-certify read back).
//
// The points are formatted a chunk at a time on every thread and written in
// order (chunked_text.hpp), so the bytes are the same on any thread count.
// Failure modes: the file is written through OutputFile, so a failed or
// interrupted write leaves an earlier file whole, and the reason comes back
// in the status.

#include "output/result_writers.hpp"

#include <string>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "output/ray_pieces.hpp"
#include "resources/available_cpus.hpp"

namespace corvane {

namespace {

// Significant digits of every number in the file: 15 are all that a double
// holds for certain (DBL_DIG), so a value read back by the zoom request is the
// one that was written to 15 digits.
constexpr int digits = 15;

void appendPoint(std::string& line, Complex z) {
    appendGeneral(line, z.re, digits);
    line += ' ';
    appendGeneral(line, z.im, digits);
}

// One section of rays: its header, the announced count, then a "newray"
// block per record with a ray of this sign. n counts the point lines that
// follow; the positive section repeats the cusp before the ray, the negative
// one does not.
void writeRaySection(OutputFile& out, int threads, const char* header, int rayCount,
                     const std::vector<BoundaryPoint>& points, const RayStore& rays,
                     bool withCusp) {
    std::string line = header;
    appendInt(line, rayCount);
    line += " rays in total\n";
    out.write(line);
    // Line 0 of a block is its "newray" line, line 1 the cusp where the
    // section repeats it, then the points.
    const std::size_t headLines = withCusp ? 2 : 1;
    auto rayOf = [&](std::size_t k) -> const PleatingRay& { return rays.entry(k).ray; };
    const RayPieces pieces(rays.sizeWithin(points.size()),
                           [&](std::size_t k) { return headLines + rayOf(k).size(); });
    writeChunked(out, threads, pieces.totalLines(), 4096,
                 [&](std::string& text, std::size_t begin, std::size_t end) {
                     pieces.forEachPiece(begin, end, [&](std::size_t k, std::size_t from,
                                                         std::size_t to) {
                         const BoundaryPoint& point = points[rays.entry(k).record];
                         const PleatingRay& rayPoints = rayOf(k);
                         for (std::size_t line = from; line < to; ++line) {
                             if (line == 0) {
                                 text += "newray ";
                                 appendInt(text, static_cast<long long>(rayPoints.size()) +
                                                     (withCusp ? 1 : 0));
                                 text += ' ';
                                 appendInt(text, point.fraction.p);
                                 text += ' ';
                                 appendInt(text, point.fraction.q);
                             } else if (line < headLines) {
                                 appendPoint(text, point.mu);
                             } else {
                                 appendPoint(text, rayPoints[line - headLines]);
                             }
                             text += '\n';
                         }
                     });
                 });
}

}  // namespace

// The zoom request reads this file's first block back: three lines, the count
// line starting with N, then N lines starting with x y p q. That block must
// keep its layout.
WriteStatus writeText(const SliceComputation& computation, const std::string& fileName) {
    OutputFile out;
    if (!out.open(fileName)) return {false, out.error()};

    std::string line;
    line += "Viewport (left bottom right top)\n";
    appendGeneral(line, computation.viewport.left, digits);
    line += ',';
    appendGeneral(line, computation.viewport.bottom, digits);
    line += ',';
    appendGeneral(line, computation.viewport.right, digits);
    line += ',';
    appendGeneral(line, computation.viewport.top, digits);
    line += '\n';
    line += "Boundary (x y p q)\n";
    appendInt(line, static_cast<long long>(computation.points.size()));
    line += " points in total\n";
    out.write(line);

    const int threadCount = effectiveThreads(computation.threads);
    writeChunked(out, threadCount, computation.points.size(), 4096,
                 [&](std::string& text, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         const BoundaryPoint& point = computation.points[i];
                         appendPoint(text, point.mu);
                         text += ' ';
                         appendInt(text, point.fraction.p);
                         text += ' ';
                         appendInt(text, point.fraction.q);
                         text += '\n';
                     }
                 });

    // The count after " rays in total" is the number the boundary computation
    // announced, not the number of blocks that follow.
    if (computation.pray) {
        writeRaySection(out, threadCount,
                        "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n",
                        computation.rayCount, computation.points, computation.positiveRays, true);
    }
    if (computation.nray) {
        writeRaySection(out, threadCount,
                        "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n",
                        computation.rayCount, computation.points, computation.negativeRays, false);
    }
    out.write("end\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
