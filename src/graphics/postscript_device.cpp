// The PostScript device: a one-page file written through OutputFile, so a
// picture is replaced whole or not at all.
//
// The prologue defines one short operator per drawing call (m, l, s, f, d,
// c, fc, il, rgb), so that the file is one line per call: the boundary of a
// large run is millions of lineto lines, and their length decides the file's
// size and the writing time. World points map to the page in inches with one
// scale for both axes, the smaller of the two that fit the region, and a
// margin of 0.2 inch; every number is written with printf's %g (six
// digits), which is ample at the page's resolution. A picture may instead
// choose paths on a grid (setGrid, corvane-limit's curves of hundreds of
// thousands of points): two more operators, M and r, take whole numbers of
// grid units, the first point absolute and each next one as its step from
// the one before; both round each point by itself, so a path of any length
// lies within half a unit a coordinate of the exact one. Without it the
// bytes are those corvane has always written.
//
// Failure modes: a device not open draws nothing; close writes the trailer
// and commits, and completed() and error() tell whether the file is in
// place. A device destroyed while open abandons its file, so a picture
// without its trailer never replaces an earlier one.

#include "graphics/postscript_device.hpp"

#include <cmath>
#include <utility>

#include "files/number_format.hpp"

namespace corvane {

void PostScriptDevice::setPageSize(double width, double height) {
    pageWidth = width;
    pageHeight = height;
    // A margin of 0.2 inch on the left and at the bottom keeps the picture off
    // the paper's edge.
    xOffset = 0.2;
    yOffset = 0.2;
    const double sx = width / (xMax - xMin);
    const double sy = height / (yMax - yMin);
    scale = sx < sy ? sx : sy;
}

void PostScriptDevice::setFileName(const std::string& name) { fileName = name; }

bool PostScriptDevice::open() {
    if (out_.isOpen()) return false;
    completed_ = false;
    if (!out_.open(fileName)) return false;

    std::string prologue;
    prologue += "%!\n";
    prologue += "% drawn by the gfxwrapper module of corvane\n";
    // 72 points to the inch: the margin of 0.2 inch is 14 points.
    prologue += "%%BoundingBox 14 14 ";
    appendInt(prologue, static_cast<long long>((pageWidth + 0.2) * 72));
    prologue += ' ';
    appendInt(prologue, static_cast<long long>((pageHeight + 0.2) * 72));
    prologue += '\n';
    prologue += "/inch {72 mul} def\n";
    prologue += "1 inch 1 inch scale\n";
    // Lines 0.002 inch wide: the boundary is a polyline through thousands of
    // cusps, crowded near 0/1 and 1/1, which thicker lines would merge.
    prologue += "0.002 setlinewidth\n";
    prologue += "1 setlinecap\n";
    prologue += "/m {newpath moveto} def\n";
    prologue += "/l {lineto} def\n";
    prologue += "/s {stroke} def\n";
    prologue += "/f {closepath fill} def\n";
    prologue +=
        "/d {newpath 1 index 1 index moveto lineto closepath gsave 0.004 setlinewidth stroke "
        "grestore} def\n";
    prologue += "/c {newpath 0 360 arc stroke} def\n";
    prologue += "/fc {newpath 0 360 arc fill} def\n";
    prologue += "/il {m l s} bind def\n";
    prologue += "/rgb {setrgbcolor} def\n";
    if (grid_ > 0) {
        std::string units;
        appendInt(units, grid_);
        prologue += "% paths on a grid of 1/" + units +
                    " inch: X Y M begins one, dx dy r goes on by a step\n";
        prologue += "/M {" + units + " div exch " + units + " div exch m} def\n";
        prologue += "/r {" + units + " div exch " + units + " div exch rlineto} bind def\n";
    }
    prologue += "\n";
    out_.write(prologue);
    return true;
}

void PostScriptDevice::close() {
    if (!out_.isOpen()) return;
    out_.write("\nshowpage\n");
    completed_ = out_.commit();
}

void PostScriptDevice::appendNumbers(std::string& text, std::initializer_list<double> values,
                                     const char* op) {
    bool first = true;
    for (const double value : values) {
        if (!first) text += ' ';
        appendGeneral(text, value, 6);
        first = false;
    }
    text += op;
}

void PostScriptDevice::writeNumbers(std::initializer_list<double> values, const char* op) {
    if (!out_.isOpen()) return;
    line_.clear();
    appendNumbers(line_, values, op);
    out_.write(line_);
}

void PostScriptDevice::clear() {
    if (!out_.isOpen()) return;
    out_.write("gsave\n");
    setColor(1, 1, 1);
    moveTo(xMin, yMin);
    lineTo(xMax, yMin);
    lineTo(xMax, yMax);
    lineTo(xMin, yMax);
    fill();
    out_.write("grestore\n");
}

void PostScriptDevice::setColor(double r, double g, double b) {
    writeNumbers({r, g, b}, " rgb\n");
}

void PostScriptDevice::dot(double x, double y) { writeNumbers({pageX(x), pageY(y)}, " d\n"); }

void PostScriptDevice::line(double x0, double y0, double x1, double y1) {
    writeNumbers({pageX(x0), pageY(y0), pageX(x1), pageY(y1)}, " il\n");
}

void PostScriptDevice::circle(double x, double y, double r) {
    writeNumbers({pageX(x), pageY(y), r * scale}, " c\n");
}

void PostScriptDevice::filledCircle(double x, double y, double r) {
    writeNumbers({pageX(x), pageY(y), r * scale}, " fc\n");
}

long long PostScriptDevice::gridUnits(double inches) const {
    // Points a million inches off the page are drawn from there: any whole
    // number the interpreter reads, nothing that overflows (a point not a
    // number is put at 0).
    const double units = inches * grid_;
    if (!(units > -1e9)) return units < 0 ? -1000000000LL : 0;
    if (units > 1e9) return 1000000000LL;
    return std::llround(units);
}

void PostScriptDevice::appendStep(std::string& text, GridPoint from, GridPoint to) {
    appendInt(text, to.x - from.x);
    text += ' ';
    appendInt(text, to.y - from.y);
    text += " r\n";
}

void PostScriptDevice::moveTo(double x, double y) {
    if (grid_ > 0) {
        if (!out_.isOpen()) return;
        current_ = onGrid(std::pair{x, y});
        line_.clear();
        appendInt(line_, current_.x);
        line_ += ' ';
        appendInt(line_, current_.y);
        line_ += " M\n";
        out_.write(line_);
        return;
    }
    writeNumbers({pageX(x), pageY(y)}, " m\n");
}

void PostScriptDevice::lineTo(double x, double y) {
    if (grid_ > 0) {
        if (!out_.isOpen()) return;
        const GridPoint at = onGrid(std::pair{x, y});
        line_.clear();
        appendStep(line_, current_, at);
        current_ = at;
        out_.write(line_);
        return;
    }
    writeNumbers({pageX(x), pageY(y)}, " l\n");
}

void PostScriptDevice::stroke() {
    if (out_.isOpen()) out_.write("s\n");
}

void PostScriptDevice::fill() {
    if (out_.isOpen()) out_.write("f\n");
}

}  // namespace corvane
