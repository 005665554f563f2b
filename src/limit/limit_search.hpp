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
// special points span less than 1/400 of the window's larger side, found in
// circular order by the calling thread; the parts are searched in parallel
// and their pieces of curve joined in that order, so the vertices are the
// same, bit for bit, for every thread count (the cut depends on the request
// alone).
//
// Memory. The search keeps every vertex until the curve is whole (its order
// is decided only then). With vertexLimit the threads count the vertices they
// keep together and all stop as soon as the count passes it: the result is
// then marked stopped and holds no curve, only the counts so far.

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // The most vertices the search may keep at once (0: no limit); past it
    // the search stops (LimitSet::stopped).
    std::uint64_t vertexLimit = 0;
    // Called on the calling thread after each finished part of the search,
    // with the parts done and the parts in all.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Seen at every word: once a stop is asked for, the search throws
    // Stopped on every thread (stop_signal.hpp).
    const StopSignal* stop = nullptr;
};

struct LimitSet {
    // The curve in circular order, as pieces: pieceStarts[i] is the index of
    // the first vertex of piece i; a piece ends where a pruned branch left
    // the window.
    std::vector<Complex> vertices;
    std::vector<std::size_t> pieceStarts;
    std::vector<std::string> words;  // with recordWords
    // Every vertex lies within this distance of a limit point of the group.
    double errorBound = 0.0;
    long long nodes = 0;      // words visited
    long long branches = 0;   // branches ended by the cut-off or the guard
    long long pruned = 0;     // branches outside the window
    long long guarded = 0;    // branches ended by the depth guard
    int deepest = 0;          // the longest word visited
    // The search passed request.vertexLimit and stopped: no vertices, and
    // the counts are those of the parts searched when it stopped.
    bool stopped = false;
    // The measured extents of the branches b and B (see Pruning above).
    Window extentB, extentBInverse;
};

LimitSet computeLimitSet(const LimitSetRequest& request);

}  // namespace corvane::limit
