/*
 * Writes a map of delta as a text table or as a picture. NaN in map.delta marks a grid point
 * without a value, and the table, the colour range and the cells skip it. Both picture writers set
 * the region and the file name before open, hand the device to the same drawing routine, and ask
 * completed() after close(), since the drawing itself returns no status. Cells are painted first,
 * then the boundary and rays over them, then the key.
 */
#include "dimension/map_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "boundary/run_setup.hpp"
#include "boundary/slice_computation.hpp"
#include "files/output_file.hpp"
#include "graphics/graphics_device.hpp"
#include "graphics/postscript_device.hpp"
#include "graphics/svg_device.hpp"
#include "slice/slice_family.hpp"

namespace corvane::dimension {

namespace {

WriteStatus failed(const std::string& error) { return {false, error}; }

std::string number(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", x);
    return text;
}

// Blue through cyan, green and yellow to red as t goes from 0 to 1.
void colorFor(double t, double& r, double& g, double& b) {
    t = std::clamp(t, 0.0, 1.0);
    // Each channel is a flat-topped ramp centred on t = 3/4, 1/2 or 1/4. At t = 0.5 green is 1 and
    // red and blue are 0.5; at t = 0 only blue is left, at 0.5, so the scale runs from dark blue
    // to dark red.
    r = std::clamp(1.5 - std::fabs(4.0 * t - 3.0), 0.0, 1.0);
    g = std::clamp(1.5 - std::fabs(4.0 * t - 2.0), 0.0, 1.0);
    b = std::clamp(1.5 - std::fabs(4.0 * t - 1.0), 0.0, 1.0);
}

// Seven-segment digits (and a point) of height h from (x, y), the lower left.
void drawText(GraphicsDevice& d, double x, double y, double h, const std::string& text) {
    const double w = 0.55 * h;
    // Segments a b c d e f g as bits 0..6: top, upper right, lower right,
    // bottom, lower left, upper left, middle.
    static const int segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    for (char c : text) {
        if (c == '.') {
            d.line(x + 0.1 * w, y, x + 0.2 * w, y);
            x += 0.45 * w;
            continue;
        }
        if (c == '-') {
            d.line(x, y + h / 2, x + w, y + h / 2);
            x += 1.4 * w;
            continue;
        }
        // Other characters leave a gap one digit wide, so the "inf" printed for a map without
        // values comes out blank.
        if (c < '0' || c > '9') {
            x += 1.4 * w;
            continue;
        }
        const int s = segments[c - '0'];
        const double m = y + h / 2, t = y + h;
        if (s & 0x01) d.line(x, t, x + w, t);
        if (s & 0x02) d.line(x + w, t, x + w, m);
        if (s & 0x04) d.line(x + w, m, x + w, y);
        if (s & 0x08) d.line(x, y, x + w, y);
        if (s & 0x10) d.line(x, y, x, m);
        if (s & 0x20) d.line(x, m, x, t);
        if (s & 0x40) d.line(x, m, x + w, m);
        x += 1.4 * w;
    }
}

void box(GraphicsDevice& d, double x0, double y0, double x1, double y1) {
    d.moveTo(x0, y0);
    d.lineTo(x1, y0);
    d.lineTo(x1, y1);
    d.lineTo(x0, y1);
    d.lineTo(x0, y0);
    d.fill();
}

struct Range {
    // Starts inverted, so the first value sets both ends.
    double low = INFINITY, high = -INFINITY;
};

Range rangeOf(const DimensionMap& map) {
    Range r;
    for (double v : map.delta) {
        if (std::isnan(v)) continue;
        r.low = std::min(r.low, v);
        r.high = std::max(r.high, v);
    }
    // A single distinct value would make the colour scale divide by zero. A map holding just 1.25
    // gets the range 1.25 to 1.251, and its cells take t = 0.
    if (!(r.low < r.high)) r.high = r.low + 1e-3;
    return r;
}

// The drawing, the key beside the window to the right.
void drawMap(GraphicsDevice& d, const DimensionMap& map, const MapRequest& request) {
    const MapWindow& w = request.window;
    const double width = w.right - w.left, height = w.top - w.bottom;
    // The outer columns and rows are taken to lie on the window's edges, so n of them leave n - 1
    // gaps: 5 columns over a width of 2 are 0.5 apart.
    const double dx = width / (request.columns - 1), dy = height / (request.rows - 1);
    const Range range = rangeOf(map);
    double r = 0, g = 0, b = 0;
    for (int j = 0; j < request.rows; ++j) {
        for (int i = 0; i < request.columns; ++i) {
            // Values are stored row by row; the cast comes before the product so that a large grid
            // does not overflow int.
            const double v = map.delta[static_cast<std::size_t>(j) * request.columns + i];
            if (std::isnan(v)) continue;
            colorFor((v - range.low) / (range.high - range.low), r, g, b);
            d.setColor(r, g, b);
            const double x = map.re[i], y = map.im[j];
            // A cell reaches half a spacing to each side of its point and is cut at the window,
            // which leaves the edge cells half as wide.
            box(d, std::max(w.left, x - dx / 2), std::max(w.bottom, y - dy / 2),
                std::min(w.right, x + dx / 2), std::min(w.top, y + dy / 2));
        }
    }
    // The boundary and the rays of 1/2, 1/3 and 2/3 from corvane's walk, and
    // the ray of 0/1 (Re mu = 0 from 2i up), in every period the window shows.
    static const MaskitFamily family;
    // The walk gets a device of its own; its points and rays are read back below and drawn on d
    // from here.
    NullDevice quiet;
    SliceComputation computation(&family);
    applyRunSetup(computation);
    // Set after applyRunSetup, so these limits stand whatever it assigned.
    computation.qmax = 40;
    computation.rayqmax = 3;
    computation.device = &quiet;
    computation.computeBoundary(runStartFraction, runEndFraction, family.startValue());
    computation.computePositiveRays();
    d.setColor(0, 0, 0);
    // The picture repeats with period 2 in Re mu. A window from 0 to 2 gives periods -1 to 1, one
    // spare on each side; segments outside the window are dropped.
    const int first = static_cast<int>(std::floor(w.left / 2.0)) - 1;
    const int last = static_cast<int>(std::ceil(w.right / 2.0));
    auto inside = [&](double x, double y) {
        return x >= w.left && x <= w.right && y >= w.bottom && y <= w.top;
    };
    auto segment = [&](double x0, double y0, double x1, double y1) {
        // Nothing is clipped: a segment with either end outside is left out whole.
        if (inside(x0, y0) && inside(x1, y1)) d.line(x0, y0, x1, y1);
    };
    for (int period = first; period <= last; ++period) {
        const double shift = 2.0 * period;
        const auto& points = computation.points;
        for (std::size_t k = 1; k < points.size(); ++k) {
            segment(points[k - 1].mu.re + shift, points[k - 1].mu.im, points[k].mu.re + shift,
                    points[k].mu.im);
        }
        // Closes the period by joining the walk's last point to 2 + 2i, where the 0/1 ray of the
        // next period starts.
        segment(points.back().mu.re + shift, points.back().mu.im, 2.0 + shift, 2.0);
        for (std::size_t k = 0; k < points.size(); ++k) {
            // Denominators 2 and 3 select 1/2, 1/3 and 2/3; the 0/1 ray is drawn separately below.
            if (points[k].fraction.q > 3 || points[k].fraction.q < 2) continue;
            // The rays run parallel to the points: entry k belongs to points[k], whose mu is the
            // ray's foot and starts its first segment.
            const auto& ray = computation.positiveRays[k];
            Complex before = points[k].mu;
            for (const Complex& p : ray) {
                segment(before.re + shift, before.im, p.re + shift, p.im);
                before = p;
            }
        }
        // If the window's top is below 2, both ends coincide outside it and nothing is drawn.
        segment(shift, 2.0, shift, std::max(2.0, w.top));
    }
    // The key: a bar beside the window, from the smallest delta at the
    // bottom to the largest at the top, its end values written beside it.
    const double keyLeft = w.right + 0.06 * width, keyRight = w.right + 0.12 * width;
    const int steps = 64;
    for (int s = 0; s < steps; ++s) {
        // Each step takes the colour of its middle, so the first has t = 0.5 / 64.
        colorFor((s + 0.5) / steps, r, g, b);
        d.setColor(r, g, b);
        // Multiplying by height first keeps the division in floating point, and a step's top is
        // computed exactly as the next one's bottom, so no gap opens between them.
        box(d, keyLeft, w.bottom + height * s / steps, keyRight, w.bottom + height * (s + 1) / steps);
    }
    d.setColor(0, 0, 0);
    const double textHeight = 0.03 * height;
    char low[32], high[32];
    std::snprintf(low, sizeof low, "%.4f", range.low);
    std::snprintf(high, sizeof high, "%.4f", range.high);
    drawText(d, keyLeft, w.bottom - 1.6 * textHeight, textHeight, low);
    drawText(d, keyLeft, w.top + 0.6 * textHeight, textHeight, high);
}

void setUp(GraphicsDevice& d, const MapRequest& request) {
    const MapWindow& w = request.window;
    const double width = w.right - w.left, height = w.top - w.bottom;
    d.setRegion(w.left, w.bottom - 0.08 * height, w.right + 0.25 * width, w.top + 0.08 * height);
    d.setPageSize(7.0, 11.0);
}

}  // namespace

WriteStatus writeMapText(const std::string& fileName, const DimensionMap& map,
                         const MapRequest& request) {
    OutputFile out;
    if (!out.open(fileName)) return failed(out.error());
    std::string text = "# delta(mu) on " + std::to_string(request.columns) + " x " +
                       std::to_string(request.rows) + " points of " + number(request.window.left) +
                       " <= Re mu <= " + number(request.window.right) + ", " +
                       number(request.window.bottom) + " <= Im mu <= " +
                       number(request.window.top) + "; " + std::to_string(request.digits) +
                       " digits; " + std::to_string(map.outside) + " points outside the slice and " +
                       std::to_string(map.unresolved) + " not resolved left out; " +
                       std::to_string(map.byMcMullen) +
                       " points by McMullen's method, the others by collocation; estimates, with"
                       " their errors\n"
                       "# re im delta error\n";
    for (int j = 0; j < request.rows; ++j) {
        // A row without values adds no blank line, because gnuplot reads two blank lines in
        // succession as the start of a new data set.
        bool any = false;
        for (int i = 0; i < request.columns; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * request.columns + i;
            if (std::isnan(map.delta[k])) continue;
            text += number(map.re[i]) + " " + number(map.im[j]) + " " + number(map.delta[k]) +
                    " " + number(map.error[k]) + "\n";
            any = true;
        }
        if (any) text += "\n";
    }
    out.write(text);
    // Success is reported only after commit has passed; its result also decides the outcome of the
    // write before it.
    if (!out.commit()) return failed(out.error());
    return {};
}

WriteStatus writeMapPostScript(const std::string& fileName, const DimensionMap& map,
                               const MapRequest& request) {
    PostScriptDevice device;
    setUp(device, request);
    device.setFileName(fileName);
    if (!device.open()) return failed(device.error());
    drawMap(device, map, request);
    device.close();
    if (!device.completed()) return failed(device.error());
    return {};
}

WriteStatus writeMapSvg(const std::string& fileName, const DimensionMap& map,
                        const MapRequest& request) {
    SvgDevice device;
    setUp(device, request);
    device.setFileName(fileName);
    if (!device.open()) return failed(device.error());
    drawMap(device, map, request);
    device.drawAxes("Re mu", "Im mu");
    device.close();
    if (!device.completed()) return failed(device.error());
    return {};
}

}  // namespace corvane::dimension
