#include "boundary/slice_computation.hpp"
#include "output/mathematica_format.hpp"
#include "output/number_format.hpp"
#include "output/output_file.hpp"

namespace corvane {

namespace {

// One list of {fraction, {cusp, ray points...}} pairs; records without a ray
// of this sign are left out. The caller writes what follows the closing brace.
void writeRaySection(OutputFile& out, const std::vector<BoundaryPoint>& points,
                     PleatingRay BoundaryPoint::*ray) {
    std::string text = ",\n{\n";
    bool first = true;
    for (const BoundaryPoint& point : points) {
        const PleatingRay& rayPoints = point.*ray;
        if (rayPoints.empty()) continue;
        if (!first) text += ",\n";
        first = false;
        text += '{';
        appendFraction(text, point.fraction.p, point.fraction.q);
        text += ",\n{";
        appendMathematicaComplex(text, point.mu);
        for (const Complex& z : rayPoints) {
            text += ", ";
            appendMathematicaComplex(text, z);
        }
        text += "}}";
        out.write(text);
        text.clear();
    }
    text += "\n}";
    out.write(text);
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

    for (std::size_t i = 0; i < points.size(); ++i) {
        text.clear();
        text += '{';
        appendMathematicaComplex(text, points[i].mu);
        text += ',';
        appendFraction(text, points[i].fraction.p, points[i].fraction.q);
        text += '}';
        if (i + 1 < points.size()) text += ',';
        text += '\n';
        out.write(text);
    }
    out.write("}");

    if (pray) writeRaySection(out, points, &BoundaryPoint::positiveRay);
    if (nray) writeRaySection(out, points, &BoundaryPoint::negativeRay);
    out.write("\n};\n");

    if (!out.commit()) return {false, out.error()};
    return {};
}

}  // namespace corvane
