/*
 * Turns drawing calls in world coordinates into SVG text, mapped through pageX and pageY and sent
 * to one OutputFile. The region and page size have to be set before open, which writes the picture
 * size and the clip rectangle into the head. Paths collect in pending_ from moveTo until stroke or
 * fill ends them, while dots and circles go straight out. Everything drawn sits in a clip group
 * until drawAxes or close ends it, and close then commits the file and records the outcome in
 * completed_.
 */
#include "graphics/svg_device.hpp"

#include <cmath>
#include <cstdio>

#include "files/number_format.hpp"

namespace corvane {

namespace {

void appendNumber(std::string& text, double x) { appendGeneral(text, x, 6); }

std::string hexColour(double r, double g, double b) {
    auto channel = [](double v) {
        // Clamping keeps each channel to two hex digits, so the seven characters and their
        // terminator exactly fill text[8]. A value of 0.5 gives 127.5, which lround takes to 128,
        // written 80.
        const double clamped = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
        return static_cast<int>(std::lround(clamped * 255.0));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(r), channel(g), channel(b));
    return text;
}

// About six ticks over [low, high]: 1, 2 or 5 times a power of ten.
double tickStep(double low, double high) {
    // Needs high > low, since the logarithm below takes a positive number. For 0 to 2, raw is
    // 0.333 and power 0.1; 0.1 and 0.2 fall short, so the step is 0.5 and the ticks are 0, 0.5, 1,
    // 1.5 and 2.
    const double raw = (high - low) / 6.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) return factor * power;
    }
    // Reached when raw is more than 5 times power: a span of 4.2 has raw 0.7 and power 0.1, and
    // gets a step of 1.
    return 10.0 * power;
}

}  // namespace

void SvgDevice::setPageSize(double pageWidth, double pageHeight) {
    const double w = pageWidth * pixelsPerInch, h = pageHeight * pixelsPerInch;
    const double sx = w / (xMax - xMin), sy = h / (yMax - yMin);
    // The smaller scale lets the region fit both ways. On a 7 by 11 inch page (672 by 1056 pixels)
    // a region 2 wide and 2.4 high has sx 336 and sy 440; scale 336 makes the picture 768 by 886.4
    // with its margins.
    scale = sx < sy ? sx : sy;
    width = (xMax - xMin) * scale + marginLeft + marginRight;
    height = (yMax - yMin) * scale + marginTop + marginBottom;
}

void SvgDevice::setFileName(const std::string& name) { fileName = name; }

bool SvgDevice::open() {
    if (out_.isOpen()) return false;
    // Reset before the file is opened, so that a failed open does not leave the success of an
    // earlier picture standing.
    completed_ = false;
    if (!out_.open(fileName)) return false;
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    head += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    appendNumber(head, width);
    head += "\" height=\"";
    appendNumber(head, height);
    head += "\" viewBox=\"0 0 ";
    appendNumber(head, width);
    head += ' ';
    appendNumber(head, height);
    head += "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    head += "<clipPath id=\"plot\"><rect x=\"";
    appendNumber(head, marginLeft);
    head += "\" y=\"";
    appendNumber(head, marginTop);
    head += "\" width=\"";
    appendNumber(head, (xMax - xMin) * scale);
    head += "\" height=\"";
    appendNumber(head, (yMax - yMin) * scale);
    head += "\"/></clipPath>\n<g clip-path=\"url(#plot)\" fill=\"none\" stroke-width=\"0.6\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    out_.write(head);
    // Records that the clip group's closing tag is still owed; closeClip pays it once.
    clipped_ = true;
    return true;
}

void SvgDevice::appendPoint(std::string& text, const char* op, double x, double y) {
    text += op;
    appendNumber(text, x);
    text += ' ';
    appendNumber(text, y);
}

void SvgDevice::flushPending() {
    if (!pending_.empty()) {
        out_.write(pending_);
        pending_.clear();
    }
}

// Both drawAxes and close call this, and the flag makes the second call do nothing. Pending path
// text goes out first so that it stays inside the group.
void SvgDevice::closeClip() {
    if (!clipped_) return;
    flushPending();
    out_.write("</g>\n");
    clipped_ = false;
}

void SvgDevice::close() {
    if (!out_.isOpen()) return;
    closeClip();
    out_.write("</svg>\n");
    completed_ = out_.commit();
}

// Paints the plot area white over what is there; elements already written remain in the file
// underneath. The rectangle starts at pageY(yMax) because SVG's y grows downwards, which puts the
// largest world y at the top.
void SvgDevice::clear() {
    if (!out_.isOpen()) return;
    std::string text = "<rect x=\"";
    appendNumber(text, pageX(xMin));
    text += "\" y=\"";
    appendNumber(text, pageY(yMax));
    text += "\" width=\"";
    appendNumber(text, (xMax - xMin) * scale);
    text += "\" height=\"";
    appendNumber(text, (yMax - yMin) * scale);
    text += "\" fill=\"#ffffff\" stroke=\"none\"/>\n";
    out_.write(text);
}

// The colour is read when an element is finished, so a call between moveTo and stroke still
// colours that path.
void SvgDevice::setColor(double r, double g, double b) { colour_ = hexColour(r, g, b); }

void SvgDevice::dot(double x, double y) {
    if (!out_.isOpen()) return;
    std::string text = "<circle cx=\"";
    appendNumber(text, pageX(x));
    text += "\" cy=\"";
    appendNumber(text, pageY(y));
    text += "\" r=\"0.6\" fill=\"" + colour_ + "\" stroke=\"none\"/>\n";
    out_.write(text);
}

void SvgDevice::line(double x0, double y0, double x1, double y1) {
    moveTo(x0, y0);
    lineTo(x1, y1);
    stroke();
}

void SvgDevice::circle(double x, double y, double r) {
    if (!out_.isOpen()) return;
    std::string text = "<circle cx=\"";
    appendNumber(text, pageX(x));
    text += "\" cy=\"";
    appendNumber(text, pageY(y));
    text += "\" r=\"";
    // One scale serves both axes, so a world circle stays a circle and a single radius is enough.
    appendNumber(text, r * scale);
    text += "\" stroke=\"" + colour_ + "\"/>\n";
    out_.write(text);
}

void SvgDevice::filledCircle(double x, double y, double r) {
    if (!out_.isOpen()) return;
    std::string text = "<circle cx=\"";
    appendNumber(text, pageX(x));
    text += "\" cy=\"";
    appendNumber(text, pageY(y));
    text += "\" r=\"";
    appendNumber(text, r * scale);
    text += "\" fill=\"" + colour_ + "\" stroke=\"none\"/>\n";
    out_.write(text);
}

// Leaves the path element's d attribute open: lineTo extends it, and stroke or fill must close it
// before the next moveTo.
void SvgDevice::moveTo(double x, double y) {
    if (!out_.isOpen()) return;
    flushPending();
    pending_ = "<path d=\"";
    appendPoint(pending_, "M", pageX(x), pageY(y));
}

void SvgDevice::lineTo(double x, double y) {
    if (!out_.isOpen()) return;
    appendPoint(pending_, " L", pageX(x), pageY(y));
    // Keeps a long path from growing in memory. The text may be cut inside the attribute, since
    // whatever follows continues it in the file.
    if (pending_.size() > 65536) flushPending();
}

void SvgDevice::stroke() {
    if (!out_.isOpen()) return;
    // This is right even when pending_ has just been flushed or lineToEach wrote the points,
    // because the start of the element is then already in the file.
    pending_ += "\" stroke=\"" + colour_ + "\"/>\n";
    flushPending();
}

void SvgDevice::fill() {
    if (!out_.isOpen()) return;
    pending_ += " Z\" fill=\"" + colour_ + "\" stroke=\"none\"/>\n";
    flushPending();
}

void SvgDevice::drawAxes(const std::string& xName, const std::string& yName) {
    if (!out_.isOpen()) return;
    // Tick labels and axis names lie in the margins, where the clip would hide them.
    closeClip();
    std::string text = "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1\">\n<rect x=\"";
    appendNumber(text, marginLeft);
    text += "\" y=\"";
    appendNumber(text, marginTop);
    text += "\" width=\"";
    appendNumber(text, (xMax - xMin) * scale);
    text += "\" height=\"";
    appendNumber(text, (yMax - yMin) * scale);
    text += "\"/>\n";
    std::string labels =
        "<g font-family=\"sans-serif\" font-size=\"13\" fill=\"#000000\" stroke=\"none\">\n";
    auto ticks = [&](double low, double high, bool across) {
        const double step = tickStep(low, high);
        // Ticks are whole multiples k of step, so rounding does not build up along the axis. The
        // 1e-9 allowances keep a tick that rounding places just outside an end.
        for (double k = std::ceil(low / step - 1e-9); k * step <= high + 1e-9 * step; k += 1.0) {
            const double value = k * step;
            const double at = across ? pageX(value) : pageY(value);
            text += "<path d=\"";
            if (across) {
                appendPoint(text, "M", at, pageY(yMin));
                // Ticks point into the plot: up from the bottom edge here, right from the left
                // edge below.
                appendPoint(text, " L", at, pageY(yMin) - 6.0);
            } else {
                appendPoint(text, "M", pageX(xMin), at);
                appendPoint(text, " L", pageX(xMin) + 6.0, at);
            }
            text += "\"/>\n";
            labels += across ? "<text text-anchor=\"middle\" x=\""
                             : "<text text-anchor=\"end\" dominant-baseline=\"middle\" x=\"";
            appendNumber(labels, across ? at : pageX(xMin) - 8.0);
            labels += "\" y=\"";
            appendNumber(labels, across ? pageY(yMin) + 20.0 : at);
            labels += "\">";
            // Rounding can leave a tiny value, or a negative zero as from ceil(-0.4), where the
            // label should read 0.
            appendGeneral(labels, std::fabs(value) < 1e-9 * step ? 0.0 : value, 6);
            labels += "</text>\n";
        }
    };
    ticks(xMin, xMax, true);
    ticks(yMin, yMax, false);
    text += "</g>\n";
    labels += "<text text-anchor=\"middle\" x=\"";
    appendNumber(labels, (pageX(xMin) + pageX(xMax)) / 2);
    labels += "\" y=\"";
    appendNumber(labels, pageY(yMin) + 44.0);
    labels += "\">" + xName + "</text>\n<text text-anchor=\"middle\" transform=\"translate(";
    // The origin moves to the middle of the left side before the turn, so the name rotates about
    // its own anchor and reads upwards.
    appendNumber(labels, 18.0);
    labels += ' ';
    appendNumber(labels, (pageY(yMin) + pageY(yMax)) / 2);
    labels += ") rotate(-90)\">" + yName + "</text>\n</g>\n";
    out_.write(text);
    out_.write(labels);
}

}  // namespace corvane
