#pragma once

// The limit set of the group at a parameter mu of the Maskit slice, drawn as
// a curve in circular order by a depth-first search over reduced words.
//
// The search. The reduced words in a, b, A, B form a tree; the infinite words
// are its ends, ordered around it by the turns k+1, k, k-1 after each letter
// k (mobius.hpp), and each infinite word ends at a limit point. Depth first in
// this order, a word w is a branch holding all infinite words that begin with
// it; its special points (special_points.hpp) are w applied to the fixed
// points of its special continuations, the first and the last of them the
// branch's two ends. A branch is ended when each of its special points lies
// within epsilon of the next, and the segments between them are drawn. Since
// the last end of each branch is the first end of the next one in circular
// order (the commutator is parabolic), these segments join into one curve,
// traversed in order; every vertex is exactly the image of a fixed point of a
// group element under a group element, so a limit point (up to rounding,
// bounded below).
//
// Where it fails. The cut-off trusts a branch whose special points lie close
// together to lie close to them as a whole. Near a parabolic fixed point the
// words converge slowly (like 1/n along the powers of the parabolic): the
// chains towards the fixed points of the commutator's conjugates and of a's
// (at infinity and its images) reach a depth of about 1/epsilon, and the
// chain a a a ... to infinity itself never ends on the cut-off. Without the
// window it would reach the depth guard; with it, the translates a^n are
// pruned as soon as they lie beyond the window. At a cusp group the words of
// the parabolic W_{p/q} must be among the special points (the curve touches
// itself at its fixed points); without them branches holding a loop through
// such a point are ended too early. For a mu outside the slice the group is
// not discrete in general and branches do not shrink: the depth guard ends
// them, and the count of guarded branches says so.
//
// Pruning. The branch of w b is w(Lambda_b) and of w B is w(Lambda_B), with
// Lambda_b, Lambda_B the limit points of the infinite words beginning with b,
// B; every other limit point is a translate of one of these or infinity, so
// the branch of a word ending in a lies in its image of the half-plane right
// of Lambda_b and Lambda_B (left, for A). The extents of Lambda_b and
// Lambda_B are measured first, by the same search at a coarse cut-off, and
// widened by a margin of ten times that cut-off; a branch is pruned when the
// image of its disc or half-plane misses the window. This is an estimate,
// not a proof: it is as sound as the coarse search's picture of those two
// branches.
//
// Rounding. Each word's matrix is multiplied out in double with a bound on
// each entry's distance from the exact matrix, and the chains to parabolic
// fixed points are taken in closed form (tracked_matrix.hpp, which also
// derives the bound on each vertex). The largest bound over all vertices is
// reported.
//
// Threads. The tree is cut into parts, the branches from depth 4 on whose
// special points span less than 1/100 of the window's larger side, found in
// circular order by the calling thread; the parts are searched in parallel
// and their stretches of curve handed on in that order, so the vertices are
// the same, bit for bit, for every thread count (the cut depends on the
// request alone).
//
// Streaming. searchLimitSet hands each part's stretch to a CurveSink as soon
// as it and every part before it are searched: first on the thread that
// searched it (CurveSink::prepare: work that needs nothing of the parts
// before, a text's formatting), then on the calling thread in circular order
// (CurveSink::take: the writing). A part is searched, unless it is the one
// taken next, only while the stretches waiting to be taken hold fewer bytes
// than the sink lets wait (CurveSink::waitingBytes), so the search holds the
// vertices of the parts in flight, not the curve: its memory is bounded by
// those bytes and a part a thread, however many vertices the curve has, and
// where the stretches are small the threads run far ahead of a long part
// (near a parabolic point a part may take thirty times the mean).
// computeLimitSet is the sink that keeps every vertex, for the callers that
// want the whole curve.
//
// Memory. With vertexLimit the threads count the vertices found and not yet
// let go of (taken by a sink that does not keep them) together, and all stop
// as soon as the count passes it: the result is then marked stopped, and a
// LimitSet holds no curve, only the counts so far.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parallel/stop_signal.hpp"
#include "slice/complex.hpp"
#include "slice/fraction.hpp"

namespace corvane::limit {

struct Window {
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
};

struct LimitSetRequest {
    Complex mu;
    // At a cusp group: W_{p/q} parabolic at mu; its words join the special points.
    std::optional<Fraction> cusp;
    double epsilon = 1e-3;
    Window window;
    int levmax = 100000;  // the depth guard: a branch this deep is ended
    int threads = 0;      // 0: every CPU the process may use
    // For tests: record, for every vertex, the word and the continuation
    // whose fixed point it is the image of, as "w.v".
    bool recordWords = false;
    // The most vertices the search and its sink may hold at once (0: no
    // limit); past it the search stops (LimitSummary::stopped).
    std::uint64_t vertexLimit = 0;
    // Called on the calling thread after each finished part of the search,
    // with the parts done and the parts in all.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Seen at every word: once a stop is asked for, the search throws
    // Stopped on every thread (stop_signal.hpp).
    const StopSignal* stop = nullptr;
};

// What a search found besides its vertices.
struct LimitSummary {
    std::size_t vertexCount = 0;  // vertices of the curve handed on
    std::size_t pieceCount = 0;   // pieces they form
    // Every vertex lies within this distance of a limit point of the group.
    double errorBound = 0.0;
    long long nodes = 0;      // words visited
    long long branches = 0;   // branches ended by the cut-off or the guard
    long long pruned = 0;     // branches outside the window
    long long guarded = 0;    // branches ended by the depth guard
    int deepest = 0;          // the longest word visited
    // The search did not finish: it passed request.vertexLimit, or its sink
    // asked it to stop. The counts are those of the parts searched by then.
    bool stopped = false;
    // The measured extents of the branches b and B (see Pruning above).
    Window extentB, extentBInverse;
};

// One part's stretch of the curve, in circular order, as the search hands it
// to a sink.
struct CurveStretch {
    // Where the part begins with a branch: that branch's first vertex, which
    // is the last vertex of the branch before it in circular order, so a
    // vertex of its own only where the curve starts there (at the start, or
    // after a pruned branch): take says which.
    bool hasHead = false;
    Complex head;
    std::string headWord;  // with recordWords
    // The part's other vertices; a new piece starts at each index in breaks
    // (after a branch pruned within the part). vertexCount is their number as
    // searched: prepare may let the vertices go where a sink needs only the
    // text it made of them.
    std::vector<Complex> vertices;
    std::size_t vertexCount = 0;
    std::vector<std::size_t> breaks;
    std::vector<std::string> words;  // with recordWords, one a vertex
    // The sink's own, made by prepare (a text of the vertices, what else it
    // may make of them ahead), with the bytes it holds.
    std::string text;
    struct Prepared {
        virtual ~Prepared() = default;
        virtual std::size_t bytes() const = 0;
    };
    std::unique_ptr<Prepared> prepared;
};

// Where a search's curve goes (see Streaming above).
class CurveSink {
public:
    virtual ~CurveSink() = default;
    // On the thread that searched the stretch, stretches of different parts
    // at once on different threads: what needs nothing of the parts before.
    virtual void prepare(CurveStretch& stretch) { (void)stretch; }
    // On the calling thread, in circular order. headShown: the head is a
    // vertex of the curve, the first of a new piece; every index in breaks
    // starts a piece too. False asks the search to stop (it then searches no
    // further part, takes none, and returns stopped).
    virtual bool take(CurveStretch& stretch, bool headShown) = 0;
    // Whether the sink keeps the vertices it takes: they then count against
    // the request's vertexLimit until the search ends.
    virtual bool keepsVertices() const { return false; }
    // The bytes of prepared stretches (their vertices, words and text) that
    // may wait to be taken at once, beyond one stretch a thread. 64 MB by
    // default: a sink quicker than the search then seldom holds it back (at
    // 1 + 1.9i, eps 1e-4 on 13 threads the search took 1.25 times as long
    // with 16 MB). A sink slower than the search gains nothing from more
    // than keeps it busy.
    virtual std::size_t waitingBytes() const { return std::size_t{64} << 20; }
};

// The search, streamed to sink.
LimitSummary searchLimitSet(const LimitSetRequest& request, CurveSink& sink);

// The whole curve, held in memory.
struct LimitSet : LimitSummary {
    // The curve in circular order, as pieces: pieceStarts[i] is the index of
    // the first vertex of piece i; a piece ends where a pruned branch left
    // the window. Empty when stopped.
    std::vector<Complex> vertices;
    std::vector<std::size_t> pieceStarts;
    std::vector<std::string> words;  // with recordWords
};

LimitSet computeLimitSet(const LimitSetRequest& request);

}  // namespace corvane::limit
