// The pictures of corvane-limit hold the vertices their resolution can show,
// measured on the pictures' own numbers: every point drawn is a vertex of the
// curve, in the curve's order; every vertex lies within half a dot of the
// line drawn (half a pixel of the SVG picture, 1/600 inch on the PostScript
// page); far fewer points are drawn than the curve has; the text file keeps
// every vertex.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "curve_distance.hpp"
#include "graphics/postscript_device.hpp"
#include "graphics/svg_device.hpp"
#include "limit/limit_files.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "test_support.hpp"

using namespace corvane;

namespace {

// The polylines of a picture, in its own units: one list of points a path.
using Path = std::vector<Complex>;

// The curve's paths of an SVG picture: those in the clipped group, before
// the frame and the axes.
std::vector<Path> svgPaths(const std::string& svg) {
    std::vector<Path> paths;
    const std::size_t groupEnd = svg.find("</g>");
    for (std::size_t at = svg.find("<path d=\""); at < groupEnd;
         at = svg.find("<path d=\"", at + 1)) {
        const std::size_t begin = at + 9;
        std::istringstream in(svg.substr(begin, svg.find('"', begin) - begin));
        Path path;
        for (std::string op; in >> op;) {
            Complex p;
            p.re = std::strtod(op.c_str() + 1, nullptr);
            in >> p.im;
            path.push_back(p);
        }
        paths.push_back(path);
    }
    return paths;
}

// The paths of a PostScript page: "x y m" starts one, "x y l" goes on.
std::vector<Path> postScriptPaths(const std::string& ps) {
    std::vector<Path> paths;
    std::istringstream in(ps);
    for (std::string line; std::getline(in, line);) {
        const bool move = line.size() > 2 && line.ends_with(" m");
        const bool to = line.size() > 2 && line.ends_with(" l");
        if (!move && !to) continue;
        Complex p;
        std::istringstream numbers(line);
        numbers >> p.re >> p.im;
        if (move) paths.emplace_back();
        if (paths.empty()) {
            ADD_FAILURE() << "a line to before any move: " << line;
            continue;
        }
        paths.back().push_back(p);
    }
    return paths;
}

struct Picture {
    const char* name;
    std::vector<Path> paths;
    std::vector<Complex> vertices;  // the curve's vertices in picture units
    double spacing;                 // half a dot
    double written;                 // the rounding of six significant digits
};

void expectShowsTheCurve(const Picture& picture) {
    std::size_t drawn = 0;
    for (const Path& path : picture.paths) drawn += path.size();
    ASSERT_GT(drawn, 100u) << picture.name;
    // Far fewer points than vertices (at epsilon 1e-3 over a window 4 wide).
    EXPECT_LT(drawn * 4, picture.vertices.size()) << picture.name;

    // Every point drawn is a vertex, in order (a path's first point repeats
    // the last of the path before where a long piece is split).
    std::size_t next = 0;
    for (const Path& path : picture.paths) {
        for (const Complex& p : path) {
            std::size_t k = next > 0 ? next - 1 : 0;
            while (k < picture.vertices.size() &&
                   std::hypot(picture.vertices[k].re - p.re, picture.vertices[k].im - p.im) >
                       picture.written) {
                ++k;
            }
            ASSERT_LT(k, picture.vertices.size())
                << picture.name << ": a point drawn at " << p.re << " " << p.im
                << " is no vertex after the one drawn before";
            next = k + 1;
        }
    }
    EXPECT_TRUE(std::hypot(picture.vertices.back().re - picture.paths.back().back().re,
                           picture.vertices.back().im - picture.paths.back().back().im) <=
                picture.written)
        << picture.name << ": the last vertex is drawn";

    // Every vertex within half a dot of the line drawn.
    limit::LimitSet drawnCurve;
    for (const Path& path : picture.paths) {
        drawnCurve.pieceStarts.push_back(drawnCurve.vertices.size());
        drawnCurve.vertices.insert(drawnCurve.vertices.end(), path.begin(), path.end());
    }
    const limit_test::CurveDistance distance(drawnCurve, 4 * picture.spacing);
    const double within = picture.spacing + 2 * picture.written;
    std::size_t far = 0;
    double farthest = 0;
    for (const Complex& v : picture.vertices) {
        const double d = distance(v.re, v.im, within);
        if (d > within) {
            ++far;
            farthest = std::max(farthest, d);
        }
    }
    EXPECT_EQ(far, 0u) << picture.name << ": vertices farther than half a dot, up to "
                       << farthest;
}

TEST(LimitPictures, EveryVertexWithinHalfADotOfTheLineDrawn) {
    limit::LimitSetRequest r;
    r.mu = {1.0, 1.9};
    r.epsilon = 1e-3;
    r.window = {-1.0, -0.5, 3.0, 2.5};
    r.levmax = limit::defaultLevmax(r.epsilon, 0);
    r.threads = 2;
    const limit::LimitSet set = limit::computeLimitSet(r);
    ASSERT_GT(set.pieceStarts.size(), 1u) << "pieces: the pictures draw each one apart";
    const limit::RunDescription run{r.mu, {}, r.epsilon, r.window, r.levmax};
    ScratchDirectory dir;
    ASSERT_TRUE(limit::writeLimitSvg(dir.file("c.svg"), run, set, 2).ok);
    ASSERT_TRUE(limit::writeLimitPostScript(dir.file("c.ps"), run, set, 2).ok);
    ASSERT_TRUE(limit::writeLimitText(dir.file("c.txt"), run, set, 2).ok);

    // The devices' own maps from the plane to their pages.
    SvgDevice svg;
    svg.setRegion(r.window.left, r.window.bottom, r.window.right, r.window.top);
    svg.setPageSize(7.0, 11.0);
    PostScriptDevice ps;
    ps.setRegion(r.window.left, r.window.bottom, r.window.right, r.window.top);
    ps.setPageSize(7.0, 11.0);
    std::vector<Complex> onSvg, onPage;
    for (const Complex& v : set.vertices) {
        onSvg.push_back({svg.pageX(v.re), svg.pageY(v.im)});
        onPage.push_back({ps.pageX(v.re), ps.pageY(v.im)});
    }
    // Six significant digits of numbers below 1000 pixels and 10 inches
    // round each coordinate by at most 5e-4 and 5e-6: 1e-3 and 1e-5 in the
    // plane.
    expectShowsTheCurve({"SVG", svgPaths(readFile(dir.file("c.svg"))), onSvg, 0.5, 1e-3});
    expectShowsTheCurve(
        {"PostScript", postScriptPaths(readFile(dir.file("c.ps"))), onPage, 1.0 / 600, 1e-5});

    // The text keeps them all: the header, one line a vertex and a blank
    // line between pieces.
    const std::string text = readFile(dir.file("c.txt"));
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              1 + set.vertices.size() + set.pieceStarts.size() - 1);
}

}  // namespace
