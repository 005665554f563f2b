// The pictures of corvane-limit hold the vertices their resolution can show,
// measured on the pictures' own numbers (and on the PostScript page as
// ghostscript reads it, where installed): every point drawn is a vertex of
// the curve, in the curve's order, to the rounding of the numbers written;
// the line drawn and the line through every vertex lie within half a dot of
// each other (half a pixel of the SVG picture, 1/600 inch on the PostScript
// page); far fewer points are drawn than the curve has; the text file keeps
// every vertex.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "curve_distance.hpp"
#include "graphics/postscript_device.hpp"
#include "group/cusp_parameter.hpp"
#include "graphics/svg_device.hpp"
#include "limit/limit_files.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "run_binary.hpp"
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

// The paths of a PostScript page of corvane-limit, in inches: "X Y M" starts
// one at whole numbers of 1/2400 inch, "dx dy r" goes on by a step of them.
std::vector<Path> postScriptPaths(const std::string& ps) {
    std::vector<Path> paths;
    std::istringstream in(ps);
    long long x = 0, y = 0;
    for (std::string line; std::getline(in, line);) {
        const bool move = line.size() > 2 && line.ends_with(" M");
        const bool step = line.size() > 2 && line.ends_with(" r");
        if (!move && !step) continue;
        long long a = 0, b = 0;
        std::istringstream numbers(line);
        numbers >> a >> b;
        if (move) {
            paths.emplace_back();
            x = a;
            y = b;
        } else {
            x += a;
            y += b;
        }
        if (paths.empty()) {
            ADD_FAILURE() << "a step before any move: " << line;
            continue;
        }
        paths.back().push_back({static_cast<double>(x) / 2400, static_cast<double>(y) / 2400});
    }
    return paths;
}

// The same paths as ghostscript reads them: each path as stroked, through
// pathforall, in inches to 1/100 of a grid unit (the interpreter keeps its
// path in fixed point at 72 dots an inch, 1/256 of a dot: within 1/7000 inch).
std::vector<Path> ghostscriptPaths(const ScratchDirectory& dir, const std::string& file) {
    const std::string hook =
        "/stroke {{(M ) print exch 240000 mul round cvi =only ( ) print 240000 mul round cvi =} "
        "{(L ) print exch 240000 mul round cvi =only ( ) print 240000 mul round cvi =} {} {} "
        "pathforall newpath} bind def";
    const BinaryRun run = runCommand("gs -q -dNODISPLAY -dBATCH -dNOPAUSE -c " + shellQuote(hook) +
                                         " -f " + shellQuote(file),
                                     dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<Path> paths;
    std::istringstream in(run.out);
    std::string op;
    long long x = 0, y = 0;
    while (in >> op >> x >> y) {
        if (op == "M") paths.emplace_back();
        if (paths.empty()) break;
        paths.back().push_back({static_cast<double>(x) / 240000, static_cast<double>(y) / 240000});
    }
    return paths;
}

struct Picture {
    std::string name;
    std::vector<Path> paths;
    std::vector<Complex> vertices;  // the curve's vertices in picture units
    std::vector<std::size_t> pieceStarts;
    double halfDot;                 // how far the line drawn may stray
    double written;                 // how far a point written lies from its vertex
};

// The distances from the points of a curve to another curve: its vertices,
// and with `between` three points inside each segment too.
struct Strays {
    std::size_t far = 0;
    double farthest = 0;
};
Strays strays(const limit::LimitSet& from, const limit::LimitSet& to, double within,
             bool between) {
    const limit_test::CurveDistance distance(to, within);
    Strays out;
    const auto measure = [&](double x, double y) {
        const double d = distance(x, y, within);
        if (d > within) {
            ++out.far;
            out.farthest = std::max(out.farthest, d);
        }
    };
    for (std::size_t p = 0; p < from.pieceStarts.size(); ++p) {
        const std::size_t begin = from.pieceStarts[p];
        const std::size_t end =
            p + 1 < from.pieceStarts.size() ? from.pieceStarts[p + 1] : from.vertices.size();
        for (std::size_t i = begin; i < end; ++i) {
            const Complex a = from.vertices[i];
            measure(a.re, a.im);
            if (!between || i + 1 == end) continue;
            const Complex b = from.vertices[i + 1];
            for (const double t : {0.25, 0.5, 0.75}) {
                measure(a.re + t * (b.re - a.re), a.im + t * (b.im - a.im));
            }
        }
    }
    return out;
}

void expectShowsTheCurve(const Picture& picture) {
    std::size_t drawn = 0;
    for (const Path& path : picture.paths) drawn += path.size();
    ASSERT_GT(drawn, 100u) << picture.name;
    // Far fewer points than vertices (at epsilon 1e-3 over a window 4 wide).
    EXPECT_LT(drawn * 4, picture.vertices.size()) << picture.name;

    // Every point drawn is a vertex (to the rounding of the numbers
    // written), in order (a path's first point repeats the last of the path
    // before where a long piece is split).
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

    // The line drawn and the line through every vertex within half a dot of
    // each other, both ways.
    limit::LimitSet drawnCurve, fullCurve;
    for (const Path& path : picture.paths) {
        drawnCurve.pieceStarts.push_back(drawnCurve.vertices.size());
        drawnCurve.vertices.insert(drawnCurve.vertices.end(), path.begin(), path.end());
    }
    fullCurve.vertices = picture.vertices;
    fullCurve.pieceStarts = picture.pieceStarts;
    const Strays missed = strays(fullCurve, drawnCurve, picture.halfDot, false);
    EXPECT_EQ(missed.far, 0u) << picture.name << ": points of the curve farther than half a dot "
                              << "from the line drawn, up to " << missed.farthest;
    const Strays added = strays(drawnCurve, fullCurve, picture.halfDot, true);
    EXPECT_EQ(added.far, 0u) << picture.name << ": points of the line drawn farther than half "
                             << "a dot from the curve, up to " << added.farthest;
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
    {
        // The files written as the search streams the same curve.
        limit::LimitWriters writers(run, {dir.file("c.txt"), dir.file("c.ps"), dir.file("c.svg")},
                                    2);
        const limit::LimitSummary streamed = limit::searchLimitSet(r, writers);
        ASSERT_FALSE(streamed.stopped);
        for (const auto& [name, written] : writers.finish(streamed)) {
            ASSERT_TRUE(written.ok) << name << ": " << written.error;
        }
    }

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
    // Six significant digits of numbers below 1000 pixels round each
    // coordinate by at most 5e-4: 1e-3 in the plane. The PostScript points lie
    // on a grid of 1/2400 inch, within sqrt(2)/2 of a unit of their vertices;
    // the line drawn within half a dot all told (1/600 inch, half a pixel).
    expectShowsTheCurve({"SVG", svgPaths(readFile(dir.file("c.svg"))), onSvg, set.pieceStarts,
                         0.5, 1e-3});
    expectShowsTheCurve({"PostScript", postScriptPaths(readFile(dir.file("c.ps"))), onPage,
                         set.pieceStarts, 1.0 / 600, 0.7072 / 2400});
    // The same page as ghostscript reads it, to the precision of its path.
    if (haveTool("gs")) {
        const double reading = 1.0 / 7000;
        expectShowsTheCurve({"PostScript read by ghostscript", ghostscriptPaths(dir, "c.ps"),
                             onPage, set.pieceStarts, 1.0 / 600 + reading,
                             0.7072 / 2400 + reading});
    }

    // The text keeps them all: the header, one line a vertex and a blank
    // line between pieces.
    const std::string text = readFile(dir.file("c.txt"));
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              1 + set.vertices.size() + set.pieceStarts.size() - 1);
}

// On many threads the thinning is made ahead, on the threads that search,
// each stretch from its own first vertex, and joined to the one before on
// the writing thread; on one thread it runs vertex by vertex as the curve
// comes. Both give the very same files, where the curve runs on from
// stretch to stretch and where a pruned branch starts a new piece inside one.
TEST(LimitPictures, ThinningMadeAheadGivesTheSameFiles) {
    struct Case {
        const char* name;
        Complex mu;
        std::optional<Fraction> cusp;
        double epsilon;
        double cut;  // the share of the default window's width kept
    };
    const Case cases[] = {{"1 + 1.9i", {1.0, 1.9}, std::nullopt, 4e-4, 0.55},
                          {"the cusp of 2/5", limit::cuspByFareyWalk({2, 5}), Fraction{2, 5}, 2e-3, 1.0}};
    for (const Case& c : cases) {
        limit::LimitSetRequest r;
        r.mu = c.mu;
        r.cusp = c.cusp;
        r.epsilon = c.epsilon;
        r.window = limit::defaultWindow(c.mu);
        r.window.right = r.window.left + c.cut * (r.window.right - r.window.left);
        r.levmax = limit::defaultLevmax(c.epsilon, c.cusp ? c.cusp->p + c.cusp->q : 0);
        const limit::RunDescription run{r.mu, c.cusp, r.epsilon, r.window, r.levmax};
        std::string ps[3], svg[3];
        std::size_t pieces = 0;
        const int threadCounts[3] = {1, 2, 8};
        for (int k = 0; k < 3; ++k) {
            ScratchDirectory dir;
            r.threads = threadCounts[k];
            limit::LimitWriters writers(run, {"", dir.file("c.ps"), dir.file("c.svg")}, r.threads);
            const limit::LimitSummary streamed = limit::searchLimitSet(r, writers);
            ASSERT_FALSE(streamed.stopped) << c.name;
            for (const auto& [name, written] : writers.finish(streamed)) {
                ASSERT_TRUE(written.ok) << name << ": " << written.error;
            }
            pieces = streamed.pieceCount;
            ps[k] = readFile(dir.file("c.ps"));
            svg[k] = readFile(dir.file("c.svg"));
        }
        if (c.cut < 1.0) {
            EXPECT_GT(pieces, 1u) << c.name;
        }
        ASSERT_GT(ps[0].size(), 10000u) << c.name;
        for (int k = 1; k < 3; ++k) {
            EXPECT_TRUE(ps[k] == ps[0]) << c.name << ": PostScript on " << threadCounts[k] << " threads";
            EXPECT_TRUE(svg[k] == svg[0]) << c.name << ": SVG on " << threadCounts[k] << " threads";
        }
    }
}

}  // namespace
