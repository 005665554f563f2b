#pragma once

// The files of corvane-limit: the vertices as text, and the curve as a
// PostScript picture (corvane's device: its prologue, its 0.002-inch lines,
// the window on a 7 x 11 inch page) or an SVG picture with axes, written as
// the search streams its curve (limit_search.hpp): the text's lines are
// formatted, and on many threads the pictures' thinning made, on the threads
// that searched them, and every file is written in circular order on the
// calling thread, so nothing of the curve is held beyond the parts in
// flight. The text file's header counts the whole curve,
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
    explicit StreamedPicture(double tolerance) : tolerance_(tolerance), thinning_(tolerance) {}
    Device device;
    // Starts a piece at v, ending the one before.
    void startPiece(Complex v);
    void add(Complex v);
    void endPiece();

    // The thinning of a stretch's vertices made ahead, on any thread: for
    // each run of them up to a break or the end, the vertices the thinning
    // draws when started at the run's first one, and its state after the
    // run's last.
    struct Ahead {
        struct Run {
            std::vector<std::uint32_t> drawn;
            PolylineThinning after;
        };
        std::vector<Run> runs;
        std::size_t bytes() const;
    };
    Ahead thinAhead(const std::vector<Complex>& vertices, const std::vector<std::size_t>& breaks) const;
    // The stretch's vertices added, a piece started at each break: the same
    // calls of the device as add and startPiece one vertex at a time. With
    // the thinning made ahead, a run after a break takes it whole; the first
    // run, which goes on from the stretch before, is thinned here until this
    // thinning and the one made ahead draw the same vertex, from which on
    // they are the same.
    void addAll(const std::vector<Complex>& vertices, const std::vector<std::size_t>& breaks,
                const Ahead* ahead);

private:
    void draw(Complex v);
    void takeRun(const std::vector<Complex>& vertices, std::size_t from, std::size_t end,
                 const typename Ahead::Run& run, std::size_t drawnFrom);
    double tolerance_;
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
    int threads_ = 1;
    std::size_t textPieces_ = 0;
    std::uint64_t taken_ = 0;
    std::optional<Outgrown> outgrown_;
};

}  // namespace corvane::limit
