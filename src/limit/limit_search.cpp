#include "limit/limit_search.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <memory>
#include <string>

#include "group/mobius.hpp"
#include "limit/special_points.hpp"
#include "limit/tracked_matrix.hpp"
#include "limit/window_fit.hpp"
#include "group/words.hpp"
#include "parallel/ordered_parallel.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::limit {

namespace {

// The parts searched in parallel: the branches from this depth on whose
// special points span less than partSize (relative to the window's size).
// Branch sizes shrink geometrically with depth except along the chains to
// parabolic points, where they shrink like 1/n^2: a cut at one depth would
// leave a few parts holding most of the curve. At 1/100 of the window a
// part is some 0.2 ms of work on average (at 1 + 1.9i, eps 1e-4: 2,100
// parts, the longest 7 ms), so handing it over costs little, and the list
// of parts, made on the calling thread before any is searched, takes 3 ms
// (14 ms at 1/400).
constexpr int minimumPartLevel = 4;
constexpr double partSize = 0.01;
// A part this far along a run of one turn holds the rest of a chain towards
// a parabolic fixed point, which may run to tens of thousands of words: at
// 1 + 1.9i, eps 1e-4 the ten such parts take 2 to 7 ms each, every other
// part below 1.3 ms. They are searched first; the last of them, started in
// its turn, ran alone for the last 6 ms of a 57 ms search on 13 threads.
constexpr long long longChainRun = 16;
constexpr std::size_t longPartsBytes = std::size_t{32} << 20;
// The coarse cut-off of the extent measurement and the margin added to it.
constexpr double extentEpsilon = 1e-2;
constexpr double extentMargin = 10 * extentEpsilon;
// Each thread adds the vertices it keeps to the shared count in batches of
// this many, so the count costs one atomic addition per batch.
constexpr std::uint64_t keptBatch = 4096;
// The frames of the search's stack a thread keeps from one part to the next:
// this many always, and beyond it, while the frames so kept by all threads
// together stay within deepFramesShared (a frame is 192 bytes). The chains
// to parabolic points reach tens of thousands of words: growing a stack
// again for every deep part cost one thread 5 % of its time, and keeping
// every thread's deepest stack cost 15 threads 30 MB.
constexpr std::size_t framesKept = 1024;
constexpr std::size_t deepFramesShared = 32768;
std::atomic<std::size_t> deepFramesKept{0};

// The vertices found and not yet let go of by all threads together, against
// the request's limit; once past it every thread stops. The stop is also how
// a sink's refusal ends the search.
struct KeptCount {
    std::uint64_t limit = 0;  // 0: no limit
    std::atomic<std::uint64_t> kept{0};
    std::atomic<bool> stop{false};
    void add(std::uint64_t n) {
        if (limit == 0) return;
        if (kept.fetch_add(n, std::memory_order_relaxed) + n > limit) {
            stop.store(true, std::memory_order_relaxed);
        }
    }
    // The vertices of a stretch the sink has let go of.
    void release(std::uint64_t n) {
        if (limit != 0) kept.fetch_sub(n, std::memory_order_relaxed);
    }
    void stopNow() { stop.store(true, std::memory_order_relaxed); }
    bool stopped() const { return stop.load(std::memory_order_relaxed); }
};

// Up to 256 chains, as bits.
struct ChainSet {
    std::uint64_t bits[4] = {0, 0, 0, 0};
    bool empty() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
    int first() const {
        for (int i = 0; i < 4; ++i) {
            if (bits[i] != 0) return 64 * i + std::countr_zero(bits[i]);
        }
        return -1;
    }
    ChainSet operator&(const ChainSet& o) const {
        return {{bits[0] & o.bits[0], bits[1] & o.bits[1], bits[2] & o.bits[2], bits[3] & o.bits[3]}};
    }
    void set(int i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }
};

// A word of the search. The bases of its chains are words above it, held
// where the search holds them: the frame of the search's stack at index
// runBaseAt (chainBaseAt), or, at -1, the Start the search began from; so a
// node is a matrix and a few counts, copied cheaply as the search descends.
struct Node {
    TrackedMatrix t;
    Letter last = letterA;
    int level = 0;
    bool inside = false;  // the branch lies in the window: no pruning below
    // The run of equal turns (first, middle or last; -1 at the top) that led
    // here, its length and the word it started from: the chains to the
    // commutator's fixed points and to a's (tracked_matrix.hpp).
    int runKind = -1;
    Letter runBaseLast = letterA;
    int runBaseAt = -1;
    long long runLength = 0;
    // At a cusp: the chains of the cyclic permutations of W_{p/q} and its
    // inverse that the word may follow since its chain base (those after
    // chainBaseLast whose letters the word has repeated, as bits), how many
    // letters it has followed, and the base.
    ChainSet chains;
    long long followed = 0;
    Letter chainBaseLast = letterA;
    int chainBaseAt = -1;
};

// A node a search begins from (a top-level word, or a part of the tree), with
// the matrices of its bases.
struct Start {
    Node node;
    TrackedMatrix runBase, chainBase;
    Start() = default;
    Start(const Node& n) : node(n) {}  // a top-level word: no chains above it
};

struct Extents {
    bool known = false;
    bool stopped = false;  // the measurement passed the vertex limit
    long long guarded = 0;  // its branches ended by the depth guard
    Region discB, discBInverse, rightOfA, leftOfAInverse;
};

// The search's output for one part of the tree, and the piece-joining state
// machine: a branch's first vertex is the previous branch's last one, so it
// is left out while the curve runs on, and kept after a pruned branch.
struct Chunk {
    std::vector<Complex> vertices;
    std::vector<std::size_t> breaks;  // a new piece starts at these indices
    std::vector<std::string> words;
    bool anyEvent = false;
    bool open = true;
    bool hasHead = false;  // the first event was a branch: its first vertex
    Complex head;
    std::string headWord;
    double bound = 0.0;
    std::uint64_t uncounted = 0;  // kept, not yet added to the KeptCount
    long long nodes = 0, branches = 0, pruned = 0, guarded = 0;
    int deepest = 0;
    Window box{INFINITY, INFINITY, -INFINITY, -INFINITY};
};

// The chains to parabolic fixed points (tracked_matrix.hpp). Runs of one turn
// follow the commutator's first or last continuation, or a a a ... after a
// (A A A ... after A): their periods by the turn and the run's first letter.
// At a cusp, the cyclic permutations of W_{p/q} and of its inverse that may
// start after each letter: a word follows one while its letters repeat the
// period; where several begin with the same letter the first in circular
// order is taken, and a word that leaves it starts afresh where it left.
struct Chain {
    std::string period;
    ParabolicPeriod power;
};

struct ChainPeriods {
    ParabolicPeriod translation[2];     // a, A
    ParabolicPeriod commutator[2][4];   // [first or last][last letter]
    std::array<std::vector<Chain>, 4> parabolic;
    std::size_t length = 0;             // the length of W_{p/q}: every period's
    // matching[k][i * 4 + x]: the chains after k whose letter i is x.
    std::array<std::vector<ChainSet>, 4> matching;
};

ChainPeriods chainPeriods(Complex mu, const std::optional<Fraction>& cusp) {
    ChainPeriods p;
    p.translation[0] = translationPeriod(letterA);
    p.translation[1] = translationPeriod(letterAInverse);
    for (Letter k = 0; k < 4; ++k) {
        std::string first, last;
        for (int i = 1; i <= 4; ++i) {
            first += letterName((k + i) & 3);
            last += letterName((k - i + 8) & 3);
        }
        p.commutator[0][k] = commutatorPeriod(first, mu);
        p.commutator[1][k] = commutatorPeriod(last, mu);
    }
    if (!cusp) return p;
    const std::string w = fareyWord(*cusp);
    std::vector<std::string> perms;
    for (const std::string& base : {w, inverseWord(w)}) {
        for (std::size_t i = 0; i < base.size(); ++i) perms.push_back(base.substr(i) + base.substr(0, i));
    }
    for (Letter k = 0; k < 4; ++k) {
        std::vector<std::string> allowed;
        for (const std::string& v : perms) {
            if (letterFromName(v[0]) != inverseOf(k)) allowed.push_back(v);
        }
        std::sort(allowed.begin(), allowed.end(), [k](const std::string& x, const std::string& y) {
            return precedesInCircularOrder(k, x, y);
        });
        allowed.erase(std::unique(allowed.begin(), allowed.end()), allowed.end());
        if (allowed.size() > 256) allowed.resize(256);
        for (const std::string& v : allowed) p.parabolic[k].push_back({v, nearParabolicPeriod(v, mu)});
        p.length = w.size();
        p.matching[k].assign(4 * w.size(), ChainSet{});
        for (std::size_t c = 0; c < p.parabolic[k].size(); ++c) {
            for (std::size_t i = 0; i < w.size(); ++i) {
                p.matching[k][4 * i + letterFromName(p.parabolic[k][c].period[i])].set(
                    static_cast<int>(c));
            }
        }
    }
    return p;
}

struct Search {
    const LimitSetRequest& request;
    const ChainPeriods& periods;
    const SpecialPoints& specials;
    const Extents& extents;
    double epsilonSquared;
    Complex nu;
    double nuBound;
    bool prune;
    double partLimit = 0.0;
    KeptCount* keptCount = nullptr;

    struct Frame {
        Node node;
        int next = 0;
    };

    // A thread's stack, and the frames beyond framesKept it counts among
    // deepFramesKept.
    struct FrameStack {
        std::vector<Frame> frames = std::vector<Frame>(256);
        std::size_t counted = 0;
        ~FrameStack() { deepFramesKept.fetch_sub(counted); }
        // After a search: keeps the frames where the shared count lets it.
        void settle() {
            const std::size_t deep = frames.size() > framesKept ? frames.size() - framesKept : 0;
            if (deep == counted) return;
            std::size_t now = deepFramesKept.load();
            while (deep == 0 || now - counted + deep <= deepFramesShared) {
                if (deepFramesKept.compare_exchange_weak(now, now - counted + deep)) {
                    counted = deep;
                    return;
                }
            }
            deepFramesKept.fetch_sub(counted);
            counted = 0;
            std::vector<Frame>(256).swap(frames);
        }
    };

    // The child of stack[parentAt] by the given turn, written into n (every
    // field). start: the node stack[0] is, with its bases.
    void child(Node& n, const Frame* stack, int parentAt, const Start& start, int turn) const {
        const Node& parent = stack[parentAt].node;
        const Letter x = childOf(parent.last, turn);
        n.last = x;
        n.level = parent.level + 1;
        n.inside = parent.inside;
        n.runKind = turn;
        if (parent.runKind == turn) {
            n.runLength = parent.runLength + 1;
            n.runBaseAt = parent.runBaseAt;
            n.runBaseLast = parent.runBaseLast;
        } else {
            n.runLength = 1;
            n.runBaseAt = parentAt;
            n.runBaseLast = parent.last;
        }
        n.chains = ChainSet{};
        n.followed = 0;
        n.chainBaseLast = letterA;
        n.chainBaseAt = -1;
        if (!parent.chains.empty()) {
            const std::size_t at = static_cast<std::size_t>(parent.followed) % periods.length;
            n.chains = parent.chains & periods.matching[parent.chainBaseLast][4 * at + x];
            if (!n.chains.empty()) {
                n.followed = parent.followed + 1;
                n.chainBaseAt = parent.chainBaseAt;
                n.chainBaseLast = parent.chainBaseLast;
            }
        }
        if (n.chains.empty() && parent.level > 0 && periods.length > 0) {
            n.chains = periods.matching[parent.last][x];
            if (!n.chains.empty()) {
                n.followed = 1;
                n.chainBaseAt = parentAt;
                n.chainBaseLast = parent.last;
            }
        }
        const TrackedMatrix& runBase =
            n.runBaseAt < 0 ? start.runBase : stack[n.runBaseAt].node.t;
        const bool translation = n.runBaseLast == letterA || n.runBaseLast == letterAInverse;
        if (turn == 1 && translation) {
            n.t = timesPeriodPower(runBase, periods.translation[n.runBaseLast == letterA ? 0 : 1],
                                   n.runLength);
            return;
        }
        if (turn != 1 && n.runLength % 4 == 0) {
            n.t = timesPeriodPower(runBase, periods.commutator[turn / 2][n.runBaseLast],
                                   n.runLength / 4);
            return;
        }
        const long long length = static_cast<long long>(periods.length);
        if (!n.chains.empty() && n.followed % length == 0 && n.followed > length) {
            // Only one period of that length matches all of its letters.
            const Chain& c = periods.parabolic[n.chainBaseLast][n.chains.first()];
            const TrackedMatrix& chainBase =
                n.chainBaseAt < 0 ? start.chainBase : stack[n.chainBaseAt].node.t;
            n.t = timesPeriodPower(chainBase, c.power, n.followed / length);
            if (n.t.relative < INFINITY) return;
        }
        n.t = timesLetterTracked(parent.t, x, nu, nuBound);
    }

    Node top(Letter x) const {
        Node n;
        n.t = timesLetterTracked(TrackedMatrix{}, x, nu, nuBound);
        n.last = x;
        n.level = 1;
        return n;
    }

    Region regionOf(Letter last) const {
        switch (last) {
            case letterB: return extents.discB;
            case letterBInverse: return extents.discBInverse;
            case letterA: return extents.rightOfA;
            default: return extents.leftOfAInverse;
        }
    }

    // Decides a node: pruned, ended (its vertices emitted), or to be divided.
    // spread: the size of the box about the special points, when not ended.
    bool ends(Node& n, const Mobius& parent, Chunk& out, std::string* word,
              double* spread = nullptr) const {
        const Mobius& m = n.t.m;
        ++out.nodes;
        out.deepest = std::max(out.deepest, n.level);
        if (prune && !n.inside) {
            const bool bLetter = n.last == letterB || n.last == letterBInverse;
            const Fit fit = fitImage(bLetter ? parent : m, regionOf(n.last), request.window);
            if (fit == Fit::outside) {
                ++out.pruned;
                out.anyEvent = true;
                out.open = false;
                return true;
            }
            if (fit == Fit::inside) n.inside = true;
        }
        const std::vector<SpecialPoint>& list = specials.afterLetter[n.last];
        // The images and their denominators c z + d (the vertex bounds use them).
        thread_local std::vector<Complex> imageStore, denominatorStore;
        if (imageStore.size() < list.size()) {
            imageStore.resize(list.size());
            denominatorStore.resize(list.size());
        }
        Complex* const images = imageStore.data();
        Complex* const denominators = denominatorStore.data();
        const std::size_t count = list.size();
        bool close = true;
        for (std::size_t j = 0; j < count; ++j) {
            const SpecialPoint& s = list[j];
            if (s.atInfinity) {
                images[j] = (m.c.re == 0.0 && m.c.im == 0.0) ? Complex{INFINITY, INFINITY}
                                                             : m.atInfinity();
            } else {
                denominators[j] = m.c * s.point + m.d;  // as m(s.point) forms it
                images[j] = (m.a * s.point + m.b) / denominators[j];
            }
            if (j > 0 && close) {
                const Complex d = images[j] - images[j - 1];
                if (!(norm2(d) < epsilonSquared)) close = false;
            }
        }
        const bool guard = !close && n.level >= request.levmax;
        if (!close && !guard) {
            if (spread) {
                double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
                for (std::size_t j = 0; j < count; ++j) {
                    left = std::min(left, images[j].re);
                    right = std::max(right, images[j].re);
                    bottom = std::min(bottom, images[j].im);
                    top = std::max(top, images[j].im);
                }
                *spread = std::max(right - left, top - bottom);
                if (!std::isfinite(*spread)) *spread = INFINITY;
            }
            return false;
        }
        ++out.branches;
        if (guard) ++out.guarded;
        const BranchBound bounds(n.t);
        // No vertex of the branch raises out.bound. Tested only for the three
        // special points of a group without a cusp: a cusp group's branch has
        // the words of W_{p/q} besides (seven or eight at 1/2), lying apart,
        // so one test for all of them is looser and cost more than it saved
        // (bench/RESULTS.md); there every vertex's bound is formed.
        bool belowBound = false;
        if (count <= 3) {
            double q = -1, denominator = INFINITY, qInfinity = -1;
            for (std::size_t j = 0; j < count; ++j) {
                const double qj = modulusBound(images[j]);
                if (list[j].atInfinity) {
                    qInfinity = std::max(qInfinity, qj);
                } else {
                    q = std::max(q, qj);
                    denominator = std::min(denominator, std::max(std::fabs(denominators[j].re),
                                                                 std::fabs(denominators[j].im)));
                }
            }
            const BranchBound::Tests tests =
                bounds.tests(out.bound, specials.largestPoint[n.last],
                             specials.largestRadius[n.last], denominator);
            belowBound = (q < 0 || tests.finite.passes(q)) &&
                         (qInfinity < 0 || tests.infinite.passes(qInfinity));
        }
        bool first = true;
        Complex previous = images[0];
        for (std::size_t j = 0; j < count; ++j) {
            const Complex v = images[j];
            if (!std::isfinite(v.re) || !std::isfinite(v.im)) continue;
            if (!first && list[j].parabolicWord && j + 1 < count &&
                norm2(v - previous) < epsilonSquared) {
                continue;  // within epsilon of the vertex before (special_points.hpp)
            }
            previous = v;
            const bool skip = first && out.anyEvent && out.open;
            const bool head = first && !out.anyEvent;
            if (!skip) {
                if (first && out.anyEvent && !out.open) out.breaks.push_back(out.vertices.size());
                if (!belowBound) [[unlikely]] {
                    out.bound = std::max(out.bound, vertexErrorBound(n.t, list[j].point,
                                                                     list[j].radius,
                                                                     list[j].atInfinity, v));
                }
                out.box.left = std::min(out.box.left, v.re);
                out.box.right = std::max(out.box.right, v.re);
                out.box.bottom = std::min(out.box.bottom, v.im);
                out.box.top = std::max(out.box.top, v.im);
                std::string label;
                if (word) label = *word + "." + list[j].continuation;
                if (head) {
                    out.hasHead = true;
                    out.head = v;
                    out.headWord = label;
                } else {
                    out.vertices.push_back(v);
                    if (word) out.words.push_back(label);
                    if (++out.uncounted == keptBatch && keptCount) {
                        keptCount->add(out.uncounted);
                        out.uncounted = 0;
                    }
                }
            }
            first = false;
        }
        out.anyEvent = true;
        out.open = true;
        return true;
    }

    // Searches below a node that was decided to be divided. With split, the
    // parts (see partSize) are handed to onSplit instead of being searched.
    // onSplit returns the chunk the search goes on writing to.
    // The stack holds the words from start down to the one being divided;
    // a child is written into the frame above its parent's and stays there
    // only when it is divided in turn (no copy of a node on the way down).
    template <typename OnSplit>
    void below(const Start& start, std::string startWord, Chunk& first, bool split,
               OnSplit&& onSplit) const {
        Chunk* out = &first;
        // Kept by the thread from one search to the next (a search is never
        // begun inside another on the same thread).
        thread_local FrameStack frameStack;
        std::vector<Frame>& stack = frameStack.frames;
        std::size_t depth = 1;  // the frames in use
        std::string word = std::move(startWord);
        std::string* const wordPtr = request.recordWords ? &word : nullptr;
        stack[0] = {start.node, 0};
        // The vertices of a chunk not yet counted, once the search leaves it.
        auto settle = [this](Chunk& chunk) {
            if (keptCount) keptCount->add(chunk.uncounted);
            chunk.uncounted = 0;
        };
        while (depth > 0) {
            if (keptCount && keptCount->stopped()) break;
            throwIfStopped(request.stop);
            if (stack[depth - 1].next == 3) {
                --depth;
                if (wordPtr && !word.empty()) word.pop_back();
                continue;
            }
            if (depth == stack.size()) stack.resize(2 * stack.size());
            const int parentAt = static_cast<int>(depth - 1);
            const int turn = stack[parentAt].next++;
            Node& n = stack[depth].node;
            child(n, stack.data(), parentAt, start, turn);
            if (wordPtr) word.push_back(letterName(n.last));
            double spread = INFINITY;
            if (ends(n, stack[parentAt].node.t.m, *out, wordPtr, split ? &spread : nullptr)) {
                if (wordPtr) word.pop_back();
                continue;
            }
            if (split && n.level >= minimumPartLevel && spread < partLimit) {
                settle(*out);
                Start part;
                part.node = n;
                part.runBase = n.runBaseAt < 0 ? start.runBase : stack[n.runBaseAt].node.t;
                part.chainBase = n.chainBaseAt < 0 ? start.chainBase : stack[n.chainBaseAt].node.t;
                part.node.runBaseAt = -1;
                part.node.chainBaseAt = -1;
                out = &onSplit(part, word);
                if (wordPtr) word.pop_back();
                continue;
            }
            stack[depth].next = 0;
            ++depth;
        }
        frameStack.settle();
        settle(*out);
    }
};

// The top level: the four branches a, B, A, b, in circular order.
constexpr Letter topLevel[4] = {letterA, letterBInverse, letterAInverse, letterB};

Window boxOf(const Chunk& c) { return c.box; }

Extents measureExtents(const LimitSetRequest& request, const SpecialPoints& specials) {
    Extents none;
    LimitSetRequest coarse = request;
    coarse.epsilon = std::max(request.epsilon, extentEpsilon);
    coarse.recordWords = false;
    const ChainPeriods periods = chainPeriods(request.mu, request.cusp);
    // Its vertices are dropped once measured; it counts against the limit on
    // its own (outside the slice it may not end either).
    KeptCount count;
    count.limit = request.vertexLimit;
    Search search{coarse, periods, specials, none, coarse.epsilon * coarse.epsilon,
                  -request.mu * I, modulusBound(-request.mu * I), false, 0.0, &count};
    Window boxes[2];
    bool guarded = false;
    long long guardedCount = 0;
    for (int i = 0; i < 2; ++i) {
        Chunk c;
        Node n = search.top(i == 0 ? letterB : letterBInverse);
        if (!search.ends(n, Mobius{}, c, nullptr)) {
            search.below(n, "", c, false,
                         [&c](const Start&, const std::string&) -> Chunk& { return c; });
        }
        boxes[i] = boxOf(c);
        if (c.hasHead) {
            boxes[i].left = std::min(boxes[i].left, c.head.re);
            boxes[i].right = std::max(boxes[i].right, c.head.re);
            boxes[i].bottom = std::min(boxes[i].bottom, c.head.im);
            boxes[i].top = std::max(boxes[i].top, c.head.im);
        }
        guarded = guarded || c.guarded > 0;
        guardedCount += c.guarded;
    }
    Extents out;
    if (count.stopped()) {
        out.stopped = true;
        out.guarded = guardedCount;
        return out;
    }
    auto discAbout = [](const Window& w) {
        Region r;
        r.kind = Region::disc;
        r.centre = {(w.left + w.right) / 2, (w.bottom + w.top) / 2};
        r.radius = std::hypot(w.right - w.left, w.top - w.bottom) / 2 + extentMargin;
        return r;
    };
    out.known = std::isfinite(boxes[0].left) && std::isfinite(boxes[1].left);
    (void)guarded;
    out.discB = discAbout(boxes[0]);
    out.discBInverse = discAbout(boxes[1]);
    const double left = std::min(boxes[0].left, boxes[1].left) - extentMargin;
    const double right = std::max(boxes[0].right, boxes[1].right) + extentMargin;
    out.rightOfA = {Region::rightOf, {}, 0.0, left};
    out.leftOfAInverse = {Region::leftOf, {}, 0.0, right};
    return out;
}

// A part in circular order: a branch to search, or the curve found above the
// split depth between two such branches.
struct Part {
    bool subtree = false;
    Start node;
    std::string word;
    std::unique_ptr<Chunk> found;  // not a subtree
};

// Where a part is searched and waits to be taken.
struct Slot {
    Chunk chunk;
    CurveStretch stretch;  // the chunk's curve, once searched
};

// The bytes a prepared stretch holds until it is taken.
std::size_t bytesHeld(const CurveStretch& s) {
    return s.vertices.capacity() * sizeof(Complex) + s.breaks.capacity() * sizeof(std::size_t) +
           s.words.capacity() * sizeof(std::string) + s.text.capacity() +
           (s.prepared ? s.prepared->bytes() : 0);
}

// The sink of computeLimitSet: every stretch kept as it is taken, the
// stretches moved into one curve once the search is done (so that the curve
// is never copied while it grows).
class CollectedCurve final : public CurveSink {
public:
    bool take(CurveStretch& s, bool headShown) override {
        if (headShown) {
            pieceStarts_.push_back(size_);
            heads_.push_back({std::move(s.headWord), s.head, stretches_.size()});
            ++size_;
        }
        for (const std::size_t b : s.breaks) pieceStarts_.push_back(size_ + b);
        size_ += s.vertices.size();
        stretches_.push_back(std::move(s));
        return true;
    }
    bool keepsVertices() const override { return true; }

    void moveInto(LimitSet& set, bool words) {
        set.pieceStarts = std::move(pieceStarts_);
        set.vertices.reserve(size_);
        if (words) set.words.reserve(size_);
        std::size_t head = 0;
        for (std::size_t i = 0; i < stretches_.size(); ++i) {
            CurveStretch& s = stretches_[i];
            if (head < heads_.size() && heads_[head].before == i) {
                set.vertices.push_back(heads_[head].vertex);
                if (words) set.words.push_back(std::move(heads_[head].word));
                ++head;
            }
            set.vertices.insert(set.vertices.end(), s.vertices.begin(), s.vertices.end());
            if (words) {
                for (std::string& w : s.words) set.words.push_back(std::move(w));
            }
            s = CurveStretch();
        }
    }

private:
    struct Head {
        std::string word;
        Complex vertex;
        std::size_t before;  // the stretch it begins
    };
    std::vector<CurveStretch> stretches_;
    std::vector<Head> heads_;
    std::vector<std::size_t> pieceStarts_;
    std::size_t size_ = 0;
};

}  // namespace

LimitSummary searchLimitSet(const LimitSetRequest& request, CurveSink& sink) {
    const SpecialPoints specials = specialPoints(request.mu, request.cusp);
    const Extents extents = measureExtents(request, specials);
    if (extents.stopped) {
        LimitSummary stopped;
        stopped.stopped = true;
        stopped.guarded = extents.guarded;
        return stopped;
    }
    const Complex nu = -request.mu * I;
    const ChainPeriods periods = chainPeriods(request.mu, request.cusp);
    KeptCount count;
    count.limit = request.vertexLimit;
    const Search search{request, periods,          specials, extents,
                        request.epsilon * request.epsilon, nu, modulusBound(nu), extents.known,
                        partSize * std::max(request.window.right - request.window.left,
                                            request.window.top - request.window.bottom),
                        &count};

    // The parts: pieces of curve found above the split depth, and the
    // branches at the split depth, in circular order.
    std::vector<Part> parts;
    auto current = [&]() -> Chunk& {
        if (parts.empty() || parts.back().subtree) {
            parts.emplace_back();
            parts.back().found = std::make_unique<Chunk>();
        }
        return *parts.back().found;
    };
    auto onSplit = [&](const Start& n, const std::string& word) -> Chunk& {
        Part part;
        part.subtree = true;
        part.node = n;
        part.word = word;
        parts.push_back(std::move(part));
        return current();
    };
    for (Letter k : topLevel) {
        Node n = search.top(k);
        std::string word(1, letterName(k));
        Chunk& chunk = current();
        if (search.ends(n, Mobius{}, chunk, request.recordWords ? &word : nullptr)) continue;
        search.below(n, word, chunk, true, onSplit);
    }

    LimitSummary out;
    out.extentB = {extents.discB.centre.re - extents.discB.radius,
                   extents.discB.centre.im - extents.discB.radius,
                   extents.discB.centre.re + extents.discB.radius,
                   extents.discB.centre.im + extents.discB.radius};
    out.extentBInverse = {extents.discBInverse.centre.re - extents.discBInverse.radius,
                          extents.discBInverse.centre.im - extents.discBInverse.radius,
                          extents.discBInverse.centre.re + extents.discBInverse.radius,
                          extents.discBInverse.centre.im + extents.discBInverse.radius};
    auto addCounts = [&out](const Chunk& c) {
        out.nodes += c.nodes;
        out.branches += c.branches;
        out.pruned += c.pruned;
        out.guarded += c.guarded;
        out.deepest = std::max(out.deepest, c.deepest);
    };
    if (count.stopped()) {
        out.stopped = true;
        for (const Part& part : parts) {
            if (part.found) out.guarded += part.found->guarded;
        }
        return out;
    }
    // The stretches between two branches that found nothing (no branch
    // ended, none pruned) change nothing of the curve: only their counts are
    // kept.
    std::erase_if(parts, [&](const Part& p) {
        if (p.subtree || p.found->anyEvent) return false;
        addCounts(*p.found);
        return true;
    });

    // A stretch joins the curve before it: its head is a vertex of its own
    // only where the curve does not run on into it.
    bool open = false;
    const bool keeps = sink.keepsVertices();
    const int threads = effectiveThreads(request.threads);
    std::vector<Slot> slots(parts.size());
    auto slotOf = [&](std::size_t part) -> Slot& { return slots[part]; };
    // Moved out and destroyed: assigning an empty one would keep a string's
    // storage (a text of the whole stretch) for as long as the slot lives.
    auto letGo = [](Slot& w) {
        {
            [[maybe_unused]] const Chunk chunk = std::move(w.chunk);
            [[maybe_unused]] const CurveStretch stretch = std::move(w.stretch);
        }
        w.chunk = Chunk();
        w.stretch = CurveStretch();
    };
    auto deliver = [&](std::size_t i) {
        Slot& w = slotOf(i);
        Chunk& c = w.chunk;
        if (count.stopped()) {
            // Nothing more is taken; the parts still to come end at once.
            addCounts(c);
            if (parts[i].found) addCounts(*parts[i].found);
            letGo(w);
            if (request.progress) request.progress(i + 1, parts.size());
            return;
        }
        CurveStretch& s = w.stretch;
        const bool headShown = s.hasHead && !open;
        if (s.hasHead) open = true;
        if (c.anyEvent) open = c.open;
        const std::size_t counted = s.vertexCount;  // the head is not counted
        out.vertexCount += s.vertexCount + (headShown ? 1 : 0);
        out.pieceCount += s.breaks.size() + (headShown ? 1 : 0);
        out.errorBound = std::max(out.errorBound, c.bound);
        addCounts(c);
        if (!sink.take(s, headShown)) count.stopNow();
        letGo(w);
        if (!keeps) count.release(counted);
        if (request.progress) request.progress(i + 1, parts.size());
    };
    auto work = [&](std::size_t i) {
        Part& p = parts[i];
        if (count.stopped()) return std::size_t{0};
        Slot& w = slotOf(i);
        Chunk& c = w.chunk;
        if (p.subtree) {
            search.below(p.node, p.word, c, false, onSplit);
        } else {
            c = std::move(*p.found);
            p.found.reset();
        }
        CurveStretch& s = w.stretch;
        s.hasHead = c.hasHead;
        s.head = c.head;
        s.headWord = std::move(c.headWord);
        s.vertices = std::move(c.vertices);
        s.vertexCount = s.vertices.size();
        s.breaks = std::move(c.breaks);
        s.words = std::move(c.words);
        sink.prepare(s);
        return bytesHeld(s);
    };
    // Any number of parts may wait to be taken, within the bytes the sink
    // lets wait: far ahead of a long part where the stretches are small, and
    // held back where the sink is slower than the search.
    // The long parts first, up to two a thread, where the sink lets their
    // stretches wait for their turn (each some 1.3 MB of vertices at 1 +
    // 1.9i, eps 1e-4, and 4 MB of text): they are worked whatever waits. A
    // sink slower than the search gains nothing from them, and its memory
    // would hold them for most of the run.
    std::vector<std::size_t> longParts;
    const std::size_t mostLongParts =
        sink.waitingBytes() >= longPartsBytes ? 2 * static_cast<std::size_t>(threads) : 0;
    for (std::size_t i = 0; i < parts.size() && longParts.size() < mostLongParts; ++i) {
        if (parts[i].subtree && parts[i].node.node.runLength >= longChainRun) longParts.push_back(i);
    }
    forEachInOrderWithinBytes(threads, parts.size(), SIZE_MAX, sink.waitingBytes(), work,
                              deliver, longParts);
    if (count.stopped()) out.stopped = true;
    return out;
}

LimitSet computeLimitSet(const LimitSetRequest& request) {
    LimitSet set;
    CollectedCurve curve;
    static_cast<LimitSummary&>(set) = searchLimitSet(request, curve);
    if (set.stopped) {
        set.errorBound = 0.0;  // no curve, only the counts
    } else {
        curve.moveInto(set, request.recordWords);
    }
    return set;
}

}  // namespace corvane::limit
