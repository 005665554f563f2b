#pragma once

// An SVG picture through the GraphicsDevice interface, with a frame, ticks
// and tick labels about the region.
//
// The region maps to a plot area of the page size (in inches, at 96 pixels an
// inch, the SVG user unit) with one scale for both axes, inside margins that
// hold the tick labels. What is drawn is clipped to the plot area; drawAxes
// then draws the frame, ticks at 1, 2 or 5 times a power of ten (about six
// along each side) with their labels, and the axis names. Numbers are written
// with six significant digits, as in the PostScript device; lines are
// 0.6 pixel wide, about 0.006 inch. The file is written through OutputFile,
// replaced whole when complete.

#include <cstddef>
#include <string>
#include <utility>

#include "files/chunked_text.hpp"
#include "files/output_file.hpp"
#include "graphics/graphics_device.hpp"

namespace corvane {

class SvgDevice final : public GraphicsDevice {
public:
    SvgDevice() = default;
    ~SvgDevice() = default;
    SvgDevice(const SvgDevice&) = delete;
    SvgDevice& operator=(const SvgDevice&) = delete;

    void setPageSize(double width, double height) override;
    void setFileName(const std::string& name) override;
    bool open() override;
    void close() override;
    void clear() override;
    void setColor(double r, double g, double b) override;
    void dot(double x, double y) override;
    void line(double x0, double y0, double x1, double y1) override;
    void circle(double x, double y, double r) override;
    void filledCircle(double x, double y, double r) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void stroke() override;
    void fill() override;

    // The frame, ticks, tick labels and the axis names xName and yName;
    // drawing after it is no longer clipped.
    void drawAxes(const std::string& xName, const std::string& yName);

    // The same text as lineTo for the points i = 0 .. count-1, formatted a
    // chunk at a time on up to `threads` threads.
    template <typename PointAt>
    void lineToEach(std::size_t count, int threads, PointAt&& point) {
        if (!out_.isOpen()) return;
        flushPending();
        writeChunked(out_, threads, count, 4096,
                     [&](std::string& text, std::size_t begin, std::size_t end) {
                         for (std::size_t i = begin; i < end; ++i) {
                             const auto [x, y] = point(i);
                             appendPoint(text, " L", pageX(x), pageY(y));
                         }
                     });
    }

    bool completed() const { return completed_; }
    const std::string& error() const { return out_.error(); }
    // The bytes of the file so far (for a run that guards a file's size).
    long long size() const { return out_.size() + static_cast<long long>(pending_.size()); }

    double pageX(double x) const { return (x - xMin) * scale + marginLeft; }
    double pageY(double y) const { return (yMax - y) * scale + marginTop; }

    static constexpr double pixelsPerInch = 96.0;
    static constexpr double marginLeft = 72.0, marginRight = 24.0, marginTop = 24.0,
                            marginBottom = 56.0;
    std::string fileName;
    double scale = 0.0;  // pixels per world unit
    double width = 0.0, height = 0.0;  // of the whole picture, in pixels

private:
    static void appendPoint(std::string& text, const char* op, double x, double y);
    void flushPending();
    void closeClip();
    std::string colour_ = "#000000";
    std::string pending_;
    OutputFile out_;
    bool clipped_ = false;
    bool completed_ = false;
};

}  // namespace corvane
