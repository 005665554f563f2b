#pragma once

// The graphics module, gfxwrapper: the drawing interface that the boundary
// and ray loops draw through, and the device that draws nothing. The loops
// know this interface only; the devices that write files (the PostScript
// device, postscript_device.hpp, and any other) are chosen by the writer of
// the picture.

#include <string>

namespace corvane {

// Device-independent drawing in world coordinates. Devices are created and
// destroyed through their concrete types.
class GraphicsDevice {
public:
    // The world rectangle the device shows.
    virtual void setRegion(double left, double bottom, double right, double top) {
        xMin = left;
        yMin = bottom;
        xMax = right;
        yMax = top;
    }
    virtual void setPageSize(double width, double height) = 0;
    virtual void setFileName(const std::string& name) = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual void clear() = 0;
    virtual void setColor(double r, double g, double b) = 0;
    virtual void dot(double x, double y) = 0;
    virtual void line(double x0, double y0, double x1, double y1) = 0;
    virtual void circle(double x, double y, double r) = 0;
    virtual void filledCircle(double x, double y, double r) = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void stroke() = 0;
    virtual void fill() = 0;

    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;

protected:
    GraphicsDevice() = default;
    GraphicsDevice(const GraphicsDevice&) = default;
    GraphicsDevice& operator=(const GraphicsDevice&) = default;
    ~GraphicsDevice() = default;
};

// Accepts everything and draws nothing; the live device of a run. Not final:
// the tests derive recording devices from it.
class NullDevice : public GraphicsDevice {
public:
    void setPageSize(double, double) override {}
    void setFileName(const std::string&) override {}
    bool open() override { return true; }
    void close() override {}
    void clear() override {}
    void setColor(double, double, double) override {}
    void dot(double, double) override {}
    void line(double, double, double, double) override {}
    void circle(double, double, double) override {}
    void filledCircle(double, double, double) override {}
    void moveTo(double, double) override {}
    void lineTo(double, double) override {}
    void stroke() override {}
    void fill() override {}
};

}  // namespace corvane
