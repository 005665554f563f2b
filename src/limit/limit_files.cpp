#include "limit/limit_files.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>
#include <utility>

#include "limit/limit_version.hpp"
#include "files/number_format.hpp"
#include "files/output_file.hpp"
#include "graphics/polyline_thinning.hpp"
#include "graphics/postscript_device.hpp"
#include "graphics/svg_device.hpp"
#include "files/output_target.hpp"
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
    // A failure thus carries a message even when the device or file gave none.
    return {false, error.empty() ? std::string("the file could not be written") : error};
}

// What the text file's header, and a picture's end (its last stroke, the
// axes, the trailer), may take at most.
constexpr std::uint64_t headerBytes = 4096;
constexpr std::uint64_t pictureEndBytes = 65536;

void appendVertexLine(std::string& text, Complex v) {
    appendShortest(text, v.re);
    text += ' ';
    appendShortest(text, v.im);
    text += '\n';
}

}  // namespace

// The vertices a picture can show, in the picture's units: those the
// thinning draws (polyline_thinning.hpp), a piece's first and last always.
// Streamed, the thinning says of each vertex, when the next one comes,
// whether the one before it is drawn; a piece's last vertex is drawn when the
// piece ends. A piece is stroked in paths of at most pathPoints + 1 points,
// each beginning where the one before ended.
template <typename Device>
void StreamedPicture<Device>::startPiece(Complex v) {
    endPiece();
    thinning_.start(device.pageX(v.re), device.pageY(v.im));
    device.moveTo(v.re, v.im);
    lastDrawn_ = v;
    previous_ = v;
    pathCount_ = 1;
    inPiece_ = true;
    more_ = false;
}

template <typename Device>
void StreamedPicture<Device>::add(Complex v) {
    if (thinning_.next(device.pageX(v.re), device.pageY(v.im))) draw(previous_);
    previous_ = v;
    more_ = true;
}

template <typename Device>
void StreamedPicture<Device>::endPiece() {
    if (!inPiece_) return;
    if (more_) draw(previous_);
    device.stroke();
    inPiece_ = false;
}

template <typename Device>
void StreamedPicture<Device>::draw(Complex v) {
    if (pathCount_ == pathPoints + 1) {
        device.stroke();
        device.moveTo(lastDrawn_.re, lastDrawn_.im);
        pathCount_ = 1;
    }
    device.lineTo(v.re, v.im);
    ++pathCount_;
    lastDrawn_ = v;
}

template <typename Device>
std::size_t StreamedPicture<Device>::Ahead::bytes() const {
    std::size_t held = runs.capacity() * sizeof(Run);
    for (const Run& run : runs) held += run.drawn.capacity() * sizeof(std::uint32_t);
    return held;
}

template <typename Device>
typename StreamedPicture<Device>::Ahead StreamedPicture<Device>::thinAhead(
    const std::vector<Complex>& vertices, const std::vector<std::size_t>& breaks) const {
    Ahead ahead;
    std::size_t nextBreak = 0;
    for (std::size_t first = 0; first < vertices.size();) {
        while (nextBreak < breaks.size() && breaks[nextBreak] <= first) ++nextBreak;
        const std::size_t end = nextBreak < breaks.size() ? breaks[nextBreak] : vertices.size();
        typename Ahead::Run run{{}, PolylineThinning(tolerance_)};
        run.after.start(device.pageX(vertices[first].re), device.pageY(vertices[first].im));
        for (std::size_t i = first + 1; i < end; ++i) {
            if (run.after.next(device.pageX(vertices[i].re), device.pageY(vertices[i].im))) {
                run.drawn.push_back(static_cast<std::uint32_t>(i - 1));
            }
        }
        ahead.runs.push_back(std::move(run));
        first = end;
    }
    return ahead;
}

// Draws the vertices the run made ahead draws from its drawnFrom-th on, and
// leaves the picture as add would after the run's last vertex.
template <typename Device>
void StreamedPicture<Device>::takeRun(const std::vector<Complex>& vertices, std::size_t from,
                                      std::size_t end, const typename Ahead::Run& run,
                                      std::size_t drawnFrom) {
    for (std::size_t k = drawnFrom; k < run.drawn.size(); ++k) draw(vertices[run.drawn[k]]);
    thinning_ = run.after;
    previous_ = vertices[end - 1];
    if (end > from + 1) more_ = true;
}

template <typename Device>
void StreamedPicture<Device>::addAll(const std::vector<Complex>& vertices,
                                     const std::vector<std::size_t>& breaks, const Ahead* ahead) {
    std::size_t nextBreak = 0, runIndex = 0;
    for (std::size_t first = 0; first < vertices.size(); ++runIndex) {
        const bool atBreak = nextBreak < breaks.size() && breaks[nextBreak] == first;
        while (nextBreak < breaks.size() && breaks[nextBreak] <= first) ++nextBreak;
        const std::size_t end = nextBreak < breaks.size() ? breaks[nextBreak] : vertices.size();
        if (atBreak) {
            startPiece(vertices[first]);
            if (ahead) {
                takeRun(vertices, first, end, ahead->runs[runIndex], 0);
            } else {
                for (std::size_t i = first + 1; i < end; ++i) add(vertices[i]);
            }
        } else if (!ahead) {
            for (std::size_t i = first; i < end; ++i) add(vertices[i]);
        } else {
            // Once both draw vertex i - 1 on reaching vertex i, each restarts
            // there: the same state from then on.
            const typename Ahead::Run& run = ahead->runs[runIndex];
            add(vertices[first]);
            std::size_t k = 0;
            for (std::size_t i = first + 1; i < end; ++i) {
                const bool drawn =
                    thinning_.next(device.pageX(vertices[i].re), device.pageY(vertices[i].im));
                if (drawn) draw(previous_);
                previous_ = vertices[i];
                more_ = true;
                if (!drawn) continue;
                while (k < run.drawn.size() && run.drawn[k] < i - 1) ++k;
                if (k < run.drawn.size() && run.drawn[k] == i - 1) {
                    takeRun(vertices, i, end, run, k + 1);
                    break;
                }
            }
        }
        first = end;
    }
}

template class StreamedPicture<PostScriptDevice>;
template class StreamedPicture<SvgDevice>;

void appendShortest(std::string& text, double x) {
    // The shortest form of a double takes at most 24 characters, so the conversion has room.
    // to_chars adds no terminator, hence the append up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    text.append(buffer, result.ptr);
}

std::string textHeader(const RunDescription& run, const LimitSummary& set) {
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
    appendInt(h, static_cast<long long>(set.vertexCount));
    h += " vertices in ";
    appendInt(h, static_cast<long long>(set.pieceCount));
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

LimitWriters::LimitWriters(const RunDescription& run, const LimitOutputs& names, int threads)
    : run_(run) {
    psPicture_.emplace(postScriptTolerance);
    svgPicture_.emplace(svgTolerance);
    threads_ = effectiveThreads(threads);
    text_.role = "-text";
    text_.name = names.text;
    postScript_.role = "-ps";
    postScript_.name = names.postScript;
    svg_.role = "-svg";
    svg_.name = names.svg;
    if (!text_.name.empty()) {
        text_.open = textFile_.open(text_.name);
        if (text_.open) {
            text_.room = fileRoom(textFile_.directory().empty() ? directoryOf(text_.name)
                                                                : textFile_.directory());
            // The body waits in the scratch while the file is written: where
            // the two lie on different file systems each needs the room.
            if (textFile_.scratchDirectory() != textFile_.directory()) {
                const FileRoom scratch = fileRoom(textFile_.scratchDirectory());
                if (scratch.bytes < text_.room.bytes) text_.room = scratch;
            }
        } else {
            text_.error = textFile_.error();
        }
    }
    auto openPicture = [&run](Output& output, auto& device) {
        if (output.name.empty()) return;
        device.setRegion(run.window.left, run.window.bottom, run.window.right, run.window.top);
        device.setPageSize(7.0, 11.0);
        device.setFileName(output.name);
        if constexpr (std::is_same_v<std::decay_t<decltype(device)>, PostScriptDevice>) {
            device.setGrid(postScriptGrid);
        }
        output.open = device.open();
        if (!output.open) {
            output.error = device.error();
            return;
        }
        device.setColor(0.0, 0.0, 0.0);
        output.room = fileRoom(directoryOf(resolveOutputTarget(output.name).path));
    };
    openPicture(postScript_, psPicture_->device);
    openPicture(svg_, svgPicture_->device);
}

namespace {

// The pictures' thinning made ahead of a stretch.
struct PicturesAhead final : CurveStretch::Prepared {
    std::optional<StreamedPicture<PostScriptDevice>::Ahead> postScript;
    std::optional<StreamedPicture<SvgDevice>::Ahead> svg;
    std::size_t bytes() const override {
        return (postScript ? postScript->bytes() : 0) + (svg ? svg->bytes() : 0);
    }
};

}  // namespace

void LimitWriters::prepare(CurveStretch& s) {
    // On many threads the pictures' thinning is made here, where it runs
    // beside the search, and take, on the one thread that writes, only
    // joins it to the stretch before (at 1 + 1.9i, eps 1e-4, 13 million
    // vertices a fifth of a second of that thread's, 30 thousand drawn).
    if (threads_ > 1 && (postScript_.open || svg_.open)) {
        auto ahead = std::make_unique<PicturesAhead>();
        if (postScript_.open) ahead->postScript = psPicture_->thinAhead(s.vertices, s.breaks);
        if (svg_.open) ahead->svg = svgPicture_->thinAhead(s.vertices, s.breaks);
        s.prepared = std::move(ahead);
    }
    if (!text_.open) return;
    // A blank line before every piece but the first: take drops the first
    // one where no piece came before.
    std::string text;
    // A line takes at most 50 bytes (two numbers of up to 24 characters):
    // reserved whole, the text is never copied while it grows.
    text.reserve(50 * s.vertices.size() + s.breaks.size());
    std::size_t nextBreak = 0;
    for (std::size_t i = 0; i < s.vertices.size(); ++i) {
        if (nextBreak < s.breaks.size() && s.breaks[nextBreak] == i) {
            text += '\n';
            ++nextBreak;
        }
        appendVertexLine(text, s.vertices[i]);
    }
    s.text = std::move(text);
    // What waits to be taken holds the text alone where no picture is drawn.
    if (!postScript_.open && !svg_.open) {
        [[maybe_unused]] const std::vector<Complex> gone = std::move(s.vertices);
    }
}

bool LimitWriters::fits(Output& output, std::uint64_t bytes) {
    if (bytes <= output.room.bytes) return true;
    outgrown_ = Outgrown{output.role, output.name, output.room, taken_};
    return false;
}

bool LimitWriters::take(CurveStretch& s, bool headShown) {
    if (text_.open) {
        if (headShown) {
            std::string head;
            if (textPieces_ > 0) head += '\n';
            appendVertexLine(head, s.head);
            textFile_.writeBody(head);
            ++textPieces_;
        }
        std::string_view body = s.text;
        if (textPieces_ == 0 && !s.breaks.empty() && s.breaks[0] == 0) body.remove_prefix(1);
        textFile_.writeBody(body);
        textPieces_ += s.breaks.size();
        if (!fits(text_, static_cast<std::uint64_t>(textFile_.bodySize()) + headerBytes)) return false;
    }
    const auto* ahead = dynamic_cast<const PicturesAhead*>(s.prepared.get());
    auto draw = [&](auto& picture, Output& output, const auto* made) {
        if (!output.open) return true;
        if (headShown) picture.startPiece(s.head);
        picture.addAll(s.vertices, s.breaks, made);
        return fits(output, static_cast<std::uint64_t>(picture.device.size()) + pictureEndBytes);
    };
    if (!draw(*psPicture_, postScript_, ahead && ahead->postScript ? &*ahead->postScript : nullptr) ||
        !draw(*svgPicture_, svg_, ahead && ahead->svg ? &*ahead->svg : nullptr)) {
        return false;
    }
    taken_ += s.vertexCount + (headShown ? 1 : 0);
    return true;
}

std::vector<std::pair<std::string, WriteStatus>> LimitWriters::finish(const LimitSummary& summary) {
    std::vector<std::pair<std::string, WriteStatus>> written;
    if (!text_.name.empty()) {
        if (text_.open && !textFile_.commit(textHeader(run_, summary))) text_.error = textFile_.error();
        written.push_back({text_.name, text_.error.empty() ? WriteStatus{} : failed(text_.error)});
    }
    auto complete = [&written](auto& picture, Output& output) {
        if (output.name.empty()) return;
        if (output.open) {
            picture.endPiece();
            if constexpr (std::is_same_v<std::decay_t<decltype(picture.device)>, SvgDevice>) {
                picture.device.drawAxes("Re z", "Im z");
            }
            picture.device.close();
            if (!picture.device.completed()) output.error = picture.device.error();
        }
        written.push_back({output.name, output.error.empty() ? WriteStatus{} : failed(output.error)});
    };
    complete(*psPicture_, postScript_);
    complete(*svgPicture_, svg_);
    return written;
}

void LimitWriters::abandon() {
    textFile_.abandon();
    psPicture_.reset();
    svgPicture_.reset();
    text_.open = postScript_.open = svg_.open = false;
}

}  // namespace corvane::limit
