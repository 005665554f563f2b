#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "graphics/graphics_device.hpp"

// A live drawing device that records what the computations send it: the
// colours in order, the number of lines, and every setColor and line call as
// a line of text (coordinates to 17 digits, so equal logs mean equal bits).
class RecordingDevice final : public corvane::NullDevice {
public:
    RecordingDevice() { log.precision(17); }

    void setColor(double r, double g, double b) override {
        colors.push_back({r, g, b});
        log << "c " << r << ' ' << g << ' ' << b << '\n';
    }
    void line(double x0, double y0, double x1, double y1) override {
        ++lines;
        log << "l " << x0 << ' ' << y0 << ' ' << x1 << ' ' << y1 << '\n';
    }

    std::vector<std::vector<double>> colors;
    int lines = 0;
    std::ostringstream log;
};
