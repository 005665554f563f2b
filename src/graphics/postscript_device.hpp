#pragma once

#include <initializer_list>
#include <string>

#include "files/chunked_text.hpp"
#include "files/output_file.hpp"
#include "graphics/graphics_device.hpp"

namespace corvane {

// A one-page PostScript file: a fixed prologue, one line per drawing
// operation, and the trailer. World points map to inches with one uniform
// scale, so shapes are never distorted.
class PostScriptDevice final : public GraphicsDevice {
public:
    PostScriptDevice() = default;
    // A file still open is abandoned: it is never put in place without its
    // trailer.
    ~PostScriptDevice() = default;
    PostScriptDevice(const PostScriptDevice&) = delete;
    PostScriptDevice& operator=(const PostScriptDevice&) = delete;

    void setPageSize(double width, double height) override;
    // The name is kept whole, however long, so that it is never cut and the
    // picture written to some other file.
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

    // Paths on a grid of 1/unitsPerInch inch, to be chosen before open() (a
    // picture without it, as corvane's, is written as always): the prologue
    // then also defines M and r, moveTo writes its point as whole numbers of
    // the grid ("X Y M") and lineTo and lineToEach each point's step from the
    // one before ("dx dy r"), a third of the bytes of six-digit lines. Each
    // point is rounded to the grid by itself, so the rounding never adds up:
    // a point drawn lies within half a unit on each axis of the exact one.
    // A lineTo on the grid follows a moveTo.
    void setGrid(int unitsPerInch) { grid_ = unitsPerInch; }
    int grid() const { return grid_; }

    // The same text as lineTo(x, y) for the points i = 0 .. count-1 in order,
    // with point(i) giving {x, y}; the lines are formatted a chunk at a time
    // on up to `threads` threads.
    template <typename PointAt>
    void lineToEach(std::size_t count, int threads, PointAt&& point) {
        if (!out_.isOpen()) return;
        if (grid_ > 0) {
            const GridPoint from = current_;
            writeChunked(out_, threads, count, 4096,
                         [&](std::string& text, std::size_t begin, std::size_t end) {
                             GridPoint before = begin == 0 ? from : onGrid(point(begin - 1));
                             for (std::size_t i = begin; i < end; ++i) {
                                 const GridPoint at = onGrid(point(i));
                                 appendStep(text, before, at);
                                 before = at;
                             }
                         });
            if (count > 0) current_ = onGrid(point(count - 1));
            return;
        }
        writeChunked(out_, threads, count, 4096,
                     [&](std::string& text, std::size_t begin, std::size_t end) {
                         for (std::size_t i = begin; i < end; ++i) {
                             const auto [x, y] = point(i);
                             appendNumbers(text, {pageX(x), pageY(y)}, " l\n");
                         }
                     });
    }

    // Whether the file was written, closed and put in place without error,
    // and if not, why.
    bool completed() const { return completed_; }
    const std::string& error() const { return out_.error(); }
    // The bytes of the file so far (for a run that guards a file's size).
    long long size() const { return out_.size(); }

    double pageX(double x) const { return (x - xMin) * scale + xOffset; }
    double pageY(double y) const { return (y - yMin) * scale + yOffset; }

    std::string fileName;
    double pageWidth = 0.0;
    double pageHeight = 0.0;
    double scale = 0.0;
    double xOffset = 0.0;
    double yOffset = 0.0;

private:
    struct GridPoint {
        long long x = 0, y = 0;
    };
    template <typename XY>
    GridPoint onGrid(const XY& point) const {
        const auto [x, y] = point;
        return {gridUnits(pageX(x)), gridUnits(pageY(y))};
    }
    long long gridUnits(double inches) const;
    static void appendStep(std::string& text, GridPoint from, GridPoint to);
    void writeNumbers(std::initializer_list<double> values, const char* op);
    static void appendNumbers(std::string& text, std::initializer_list<double> values,
                              const char* op);
    OutputFile out_;
    std::string line_;
    bool completed_ = false;
    int grid_ = 0;           // units an inch; 0: plain paths
    GridPoint current_;      // on the grid: the path's last point
};

}  // namespace corvane
