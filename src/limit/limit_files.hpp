#pragma once

// The files of corvane-limit: the vertices as text, and the curve as a
// PostScript picture (corvane's device: its prologue, its 0.002-inch lines,
// the window on a 7 x 11 inch page) or an SVG picture with axes.

#include <optional>
#include <string>

#include "files/write_status.hpp"
#include "limit/limit_search.hpp"
#include "slice/fraction.hpp"

namespace corvane::limit {

// What the text file's header says about the run.
struct RunDescription {
    Complex mu;
    std::optional<Fraction> cusp;
    double epsilon = 0.0;
    Window window;
    int levmax = 0;
};

// The header line: "# corvane-limit VERSION: the limit set at mu = ...".
std::string textHeader(const RunDescription& run, const LimitSet& set);

// One header line, then one vertex a line, "re im" in the shortest text that
// reads back as the same double, a blank line between pieces.
WriteStatus writeLimitText(const std::string& fileName, const RunDescription& run,
                           const LimitSet& set, int threads);
WriteStatus writeLimitPostScript(const std::string& fileName, const RunDescription& run,
                                 const LimitSet& set, int threads);
WriteStatus writeLimitSvg(const std::string& fileName, const RunDescription& run,
                          const LimitSet& set, int threads);

// x as the shortest decimal text that reads back as x.
void appendShortest(std::string& text, double x);

}  // namespace corvane::limit
