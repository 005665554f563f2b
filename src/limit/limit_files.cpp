#include "limit/limit_files.hpp"

#include <charconv>
#include <cmath>
#include <vector>
#include <utility>

#include "limit/limit_version.hpp"
#include "files/chunked_text.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "graphics/polyline_thinning.hpp"
#include "graphics/postscript_device.hpp"
#include "graphics/svg_device.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::limit {

namespace {

// A piece is stroked in paths of at most this many points, which every
// PostScript interpreter takes.
constexpr std::size_t pathPoints = 50000;

// The pictures are drawn to half a dot: the line drawn lies within half a
// dot of the line through every vertex (polyline_thinning.hpp), the thinning
// and the rounding of the numbers written together. The PostScript page is in
// inches, for a printer of 300 dots an inch (half a dot, 1/600 inch, is below
// the line's width of 1/500), its paths on a grid of 1/2400 inch, each point
// within sqrt(2)/2 of a unit of the exact one; the SVG picture in its pixels,
// 96 an inch (its line is 0.6 pixel wide), its numbers of six digits below
// 10000 within 0.005 on each axis. The tolerance follows from the picture
// alone, never from the search's epsilon; the text file keeps every vertex.
constexpr double halfDot = 0.5 / 300.0;
constexpr int postScriptGrid = 2400;
constexpr double postScriptTolerance = halfDot - 0.7072 / postScriptGrid;
constexpr double svgTolerance = 0.5 - 0.0071;

WriteStatus failed(const std::string& error) {
    return {false, error.empty() ? std::string("the file could not be written") : error};
}

std::size_t pieceEnd(const LimitSet& set, std::size_t piece) {
    return piece + 1 < set.pieceStarts.size() ? set.pieceStarts[piece + 1] : set.vertices.size();
}

// The vertices a picture can show, in the picture's units: those the
// thinning draws, a piece's first and last always.
template <typename Device>
std::vector<Complex> shownVertices(const Device& device, const LimitSet& set, std::size_t begin,
                                   std::size_t end, double tolerance) {
    std::vector<Complex> shown;
    if (begin >= end) return shown;
    PolylineThinning thinning(tolerance);
    shown.push_back(set.vertices[begin]);
    thinning.start(device.pageX(set.vertices[begin].re), device.pageY(set.vertices[begin].im));
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (thinning.next(device.pageX(set.vertices[i].re), device.pageY(set.vertices[i].im))) {
            shown.push_back(set.vertices[i - 1]);
        }
    }
    if (end - begin > 1) shown.push_back(set.vertices[end - 1]);
    return shown;
}

template <typename Device>
void drawPieces(Device& device, const LimitSet& set, int threads, double tolerance) {
    device.setColor(0.0, 0.0, 0.0);
    for (std::size_t piece = 0; piece < set.pieceStarts.size(); ++piece) {
        const std::vector<Complex> shown =
            shownVertices(device, set, set.pieceStarts[piece], pieceEnd(set, piece), tolerance);
        const std::size_t end = shown.size();
        if (end == 0) continue;
        std::size_t from = 0;
        for (;;) {
            const std::size_t to = std::min(end, from + pathPoints + 1);
            device.moveTo(shown[from].re, shown[from].im);
            device.lineToEach(to - from - 1, threads, [&](std::size_t i) {
                const Complex v = shown[from + 1 + i];
                return std::pair{v.re, v.im};
            });
            device.stroke();
            if (to >= end) break;
            from = to - 1;
        }
    }
}

}  // namespace

void appendShortest(std::string& text, double x) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    text.append(buffer, result.ptr);
}

std::string textHeader(const RunDescription& run, const LimitSet& set) {
    std::string h = "# corvane-limit ";
    h += limitVersion();
    h += ": the limit set at mu = ";
    appendShortest(h, run.mu.re);
    h += run.mu.im < 0 ? " - " : " + ";
    appendShortest(h, std::fabs(run.mu.im));
    h += " i";
    if (run.cusp) {
        h += " (the cusp of ";
        appendInt(h, run.cusp->p);
        h += '/';
        appendInt(h, run.cusp->q);
        h += ')';
    }
    h += ", eps ";
    appendShortest(h, run.epsilon);
    h += ", window ";
    appendShortest(h, run.window.left);
    h += ' ';
    appendShortest(h, run.window.bottom);
    h += ' ';
    appendShortest(h, run.window.right);
    h += ' ';
    appendShortest(h, run.window.top);
    h += " (left bottom right top), levmax ";
    appendInt(h, run.levmax);
    h += "; ";
    appendInt(h, static_cast<long long>(set.vertices.size()));
    h += " vertices in ";
    appendInt(h, static_cast<long long>(set.pieceStarts.size()));
    h += " pieces, in circular order, re im, a blank line between pieces; ";
    if (std::isfinite(set.errorBound)) {
        h += "each vertex within ";
        appendUpperBound(h, set.errorBound, 3);  // a bound: never below the proven one
        h += " of a limit point; ";
    } else {
        // The rounding bound could not be carried (at the cusps of larger
        // denominators): no distance is claimed.
        h += "no bound on the vertices' rounding (it could not be carried at this parameter); ";
    }
    appendInt(h, set.guarded);
    h += " branches ended by the depth guard\n";
    return h;
}

WriteStatus writeLimitText(const std::string& fileName, const RunDescription& run,
                           const LimitSet& set, int threads) {
    OutputFile out;
    if (!out.open(fileName)) return failed(out.error());
    out.write(textHeader(run, set));
    // A blank line before every piece but the first: piece starts are marked
    // so that a chunk can tell them from its own index alone.
    std::vector<char> startsPiece(set.vertices.size(), 0);
    for (std::size_t p = 1; p < set.pieceStarts.size(); ++p) startsPiece[set.pieceStarts[p]] = 1;
    writeChunked(out, effectiveThreads(threads), set.vertices.size(), 8192,
                 [&](std::string& text, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i) {
                         if (startsPiece[i]) text += '\n';
                         appendShortest(text, set.vertices[i].re);
                         text += ' ';
                         appendShortest(text, set.vertices[i].im);
                         text += '\n';
                     }
                 });
    if (!out.commit()) return failed(out.error());
    return {};
}

WriteStatus writeLimitPostScript(const std::string& fileName, const RunDescription& run,
                                 const LimitSet& set, int threads) {
    PostScriptDevice device;
    device.setRegion(run.window.left, run.window.bottom, run.window.right, run.window.top);
    device.setPageSize(7.0, 11.0);
    device.setFileName(fileName);
    device.setGrid(postScriptGrid);
    if (!device.open()) return failed(device.error());
    drawPieces(device, set, effectiveThreads(threads), postScriptTolerance);
    device.close();
    if (!device.completed()) return failed(device.error());
    return {};
}

WriteStatus writeLimitSvg(const std::string& fileName, const RunDescription& run,
                          const LimitSet& set, int threads) {
    SvgDevice device;
    device.setRegion(run.window.left, run.window.bottom, run.window.right, run.window.top);
    device.setPageSize(7.0, 11.0);
    device.setFileName(fileName);
    if (!device.open()) return failed(device.error());
    drawPieces(device, set, effectiveThreads(threads), svgTolerance);
    device.drawAxes("Re z", "Im z");
    device.close();
    if (!device.completed()) return failed(device.error());
    return {};
}

}  // namespace corvane::limit
