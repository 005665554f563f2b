#pragma once

// The files of corvane-limit: the vertices as text, and the curve as a
// PostScript picture (corvane's device: its prologue, its 0.002-inch lines,
// the window on a 7 x 11 inch page) or an SVG picture with axes, written as
// the search streams its curve (limit_search.hpp): the text's lines are
// formatted on the threads that searched them, and every file is written in
// circular order on the calling thread, so nothing of the curve is held
// beyond the parts in flight. The text file's header counts the whole curve,
// so its body waits on disk (late_header_file.hpp) until the header is known.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/late_header_file.hpp"
#include "files/write_status.hpp"
#include "graphics/polyline_thinning.hpp"
#include "graphics/postscript_device.hpp"
#include "graphics/svg_device.hpp"
#include "limit/limit_search.hpp"
#include "resources/file_room.hpp"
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
std::string textHeader(const RunDescription& run, const LimitSummary& summary);

// x as the shortest decimal text that reads back as x.
void appendShortest(std::string& text, double x);

// The files a run writes; an empty name is a file not asked for.
struct LimitOutputs {
    std::string text;  // one header line, then one vertex a line, "re im" in
                       // the shortest text that reads back as the same
                       // double, a blank line between pieces
    std::string postScript;
    std::string svg;
};

// A picture drawn as the curve streams in: along each piece, the vertices
// its resolution shows (see StreamedPicture in limit_files.cpp).
template <typename Device>
class StreamedPicture {
public:
    explicit StreamedPicture(double tolerance) : thinning_(tolerance) {}
    Device device;
    // Starts a piece at v, ending the one before.
    void startPiece(Complex v);
    void add(Complex v);
    void endPiece();

private:
    void draw(Complex v);
    PolylineThinning thinning_;
    bool inPiece_ = false;
    bool more_ = false;   // the piece has a vertex after its first
    Complex previous_;    // the piece's latest vertex
    Complex lastDrawn_;
    std::size_t pathCount_ = 0;
};

// The sink that writes a run's files (each opened before the search, each
// failure kept for finish), and stops the search where a file would outgrow
// the room it may take (file_room.hpp): nothing is then written.
class LimitWriters final : public CurveSink {
public:
    LimitWriters(const RunDescription& run, const LimitOutputs& names, int threads);

    void prepare(CurveStretch& stretch) override;
    bool take(CurveStretch& stretch, bool headShown) override;
    // The files are written on one thread, slower than the search on a few
    // (a text file on two): 8 MB of stretches keep the writing busy, and
    // more only raised the peak memory (at 1 + 1.9i, eps 1e-4 with -text on
    // 15 threads, 16 MB held 6 MB more at the peak than 8).
    std::size_t waitingBytes() const override { return std::size_t{8} << 20; }

    // After a search that ended: the files completed, in the order text,
    // PostScript, SVG; each one's name and status.
    std::vector<std::pair<std::string, WriteStatus>> finish(const LimitSummary& summary);
    // After a search that stopped: every file left as it was.
    void abandon();

    // Where the search was stopped for a file's room: the file's switch and
    // name, its room and the vertices taken by then.
    struct Outgrown {
        std::string role, name;
        FileRoom room;
        std::uint64_t vertices = 0;
    };
    const std::optional<Outgrown>& outgrown() const { return outgrown_; }

private:
    struct Output {
        std::string role, name;
        bool open = false;
        std::string error;
        FileRoom room;
    };
    bool fits(Output& output, std::uint64_t bytes);

    RunDescription run_;
    Output text_, postScript_, svg_;
    LateHeaderFile textFile_;
    // Reset by abandon: a device abandons a file it has not closed.
    std::optional<StreamedPicture<PostScriptDevice>> psPicture_;
    std::optional<StreamedPicture<SvgDevice>> svgPicture_;
    std::size_t textPieces_ = 0;
    std::uint64_t taken_ = 0;
    std::optional<Outgrown> outgrown_;
};

}  // namespace corvane::limit
