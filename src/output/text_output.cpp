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

void appendNewRay(std::string& line, long long count, const Fraction& fraction) {
    line += "newray ";
    appendInt(line, count);
    line += ' ';
    appendInt(line, fraction.p);
    line += ' ';
    appendInt(line, fraction.q);
    line += '\n';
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
        line = "pray - Positive Rays (x y) or (newray n p q) with n number of ray points\n";
        appendInt(line, rayCount);
        line += " rays in total\n";
        out.write(line);
        for (const BoundaryPoint& point : points) {
            if (point.positiveRay.empty()) continue;
            // The positive block repeats the cusp, and n counts it.
            line.clear();
            appendNewRay(line, static_cast<long long>(point.positiveRay.size()) + 1,
                         point.fraction);
            appendPoint(line, point.mu);
            line += '\n';
            out.write(line);
            for (const Complex& z : point.positiveRay) {
                line.clear();
                appendPoint(line, z);
                line += '\n';
                out.write(line);
            }
        }
    }
    if (nray) {
        line = "nray - Negative Rays (x y) or (newray n p q) with n number of ray points\n";
        appendInt(line, rayCount);
        line += " rays in total\n";
        out.write(line);
        for (const BoundaryPoint& point : points) {
            if (point.negativeRay.empty()) continue;
            line.clear();
            appendNewRay(line, static_cast<long long>(point.negativeRay.size()), point.fraction);
            out.write(line);
            for (const Complex& z : point.negativeRay) {
                line.clear();
                appendPoint(line, z);
                line += '\n';
                out.write(line);
            }
        }
    }
    out.write("end\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
