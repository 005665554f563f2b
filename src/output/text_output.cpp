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

#include <string>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "parallel/available_cpus.hpp"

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
    writeChunked(out, threads, rays.sizeWithin(points.size()), 4,
                 [&](std::string& text, std::size_t begin, std::size_t end) {
                     for (std::size_t k = begin; k < end; ++k) {
                         const BoundaryPoint& point = points[rays.entry(k).record];
                         const PleatingRay& rayPoints = rays.entry(k).ray;
                         text += "newray ";
                         appendInt(text, static_cast<long long>(rayPoints.size()) +
                                             (withCusp ? 1 : 0));
                         text += ' ';
                         appendInt(text, point.fraction.p);
                         text += ' ';
                         appendInt(text, point.fraction.q);
                         text += '\n';
                         if (withCusp) {
                             appendPoint(text, point.mu);
                             text += '\n';
                         }
                         for (const Complex& z : rayPoints) {
                             appendPoint(text, z);
                             text += '\n';
                         }
                     }
                 });
}

}  // namespace

// The zoom request reads this file's first block back: three lines, the count
// line starting with N, then N lines starting with x y p q. That block must
// keep its layout.
WriteStatus SliceComputation::writeText(const std::string& fileName) const {
    OutputFile out;
    if (!out.open(fileName)) return {false, out.error()};

    std::string line;
    line += "Viewport (left bottom right top)\n";
    appendGeneral(line, viewport.left, digits);
    line += ',';
    appendGeneral(line, viewport.bottom, digits);
    line += ',';
    appendGeneral(line, viewport.right, digits);
    line += ',';
    appendGeneral(line, viewport.top, digits);
    line += '\n';
    line += "Boundary (x y p q)\n";
    appendInt(line, static_cast<long long>(points.size()));
    line += " points in total\n";
    out.write(line);

    const int threadCount = effectiveThreads(threads);
    writeChunked(out, threadCount, points.size(), 4096,
                 [&](std::string& text, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         const BoundaryPoint& point = points[i];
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
    if (pray) {
        writeRaySection(out, threadCount,
                        "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n",
                        rayCount, points, positiveRays, true);
    }
    if (nray) {
        writeRaySection(out, threadCount,
                        "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n",
                        rayCount, points, negativeRays, false);
    }
    out.write("end\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
