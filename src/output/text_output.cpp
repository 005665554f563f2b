#include <string>
#include <vector>

#include "boundary/slice_computation.hpp"
#include "output/number_format.hpp"
#include "output/output_file.hpp"

namespace corvane {

namespace {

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
void writeRaySection(OutputFile& out, const char* header, int rayCount,
                     const std::vector<BoundaryPoint>& points, PleatingRay BoundaryPoint::*ray,
                     bool withCusp) {
    std::string line = header;
    appendInt(line, rayCount);
    line += " rays in total\n";
    out.write(line);
    for (const BoundaryPoint& point : points) {
        const PleatingRay& rayPoints = point.*ray;
        if (rayPoints.empty()) continue;
        line = "newray ";
        appendInt(line, static_cast<long long>(rayPoints.size()) + (withCusp ? 1 : 0));
        line += ' ';
        appendInt(line, point.fraction.p);
        line += ' ';
        appendInt(line, point.fraction.q);
        line += '\n';
        if (withCusp) {
            appendPoint(line, point.mu);
            line += '\n';
        }
        out.write(line);
        for (const Complex& z : rayPoints) {
            line.clear();
            appendPoint(line, z);
            line += '\n';
            out.write(line);
        }
    }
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

    for (const BoundaryPoint& point : points) {
        line.clear();
        appendPoint(line, point.mu);
        line += ' ';
        appendInt(line, point.fraction.p);
        line += ' ';
        appendInt(line, point.fraction.q);
        line += '\n';
        out.write(line);
    }

    // The count after " rays in total" is the number the boundary computation
    // announced, not the number of blocks that follow.
    if (pray) {
        writeRaySection(out,
                        "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n",
                        rayCount, points, &BoundaryPoint::positiveRay, true);
    }
    if (nray) {
        writeRaySection(out,
                        "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n",
                        rayCount, points, &BoundaryPoint::negativeRay, false);
    }
    out.write("end\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
