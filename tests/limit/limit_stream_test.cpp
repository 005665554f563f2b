// The search streamed to a sink: the stretches taken in order make the very
// curve the whole search keeps, bit for bit, on one, two and every thread,
// also where the sink lets less than a part wait; each stretch's head is the
// last vertex before it wherever the curve runs on; a sink that refuses a
// stretch ends the search there; and the vertices held at once are those of
// the parts in flight, not the curve's, within the bytes the sink lets wait
// however slowly it takes them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "group/cusp_parameter.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

using namespace corvane;

namespace {

limit::LimitSetRequest requestAt(Complex mu, double epsilon, std::optional<Fraction> cusp = {}) {
    limit::LimitSetRequest r;
    r.mu = mu;
    r.cusp = cusp;
    r.epsilon = epsilon;
    r.window = limit::defaultWindow(mu);
    r.levmax = limit::defaultLevmax(epsilon, cusp ? cusp->p + cusp->q : 0);
    return r;
}

// Rebuilds the curve from the stretches as taken, and checks what the
// stream promises of each: prepared before it is taken, taken on the thread
// that started the search, the head a repeat of the vertex before it where
// it is not shown. prepare marks a stretch by a word of its own (the search
// here records none). With a budget it lets that many bytes wait, and counts
// the bytes of the stretches prepared and not yet taken: their vertices and
// breaks, held without spare capacity.
class Rebuilt final : public limit::CurveSink {
public:
    explicit Rebuilt(std::size_t refuseAfter = SIZE_MAX, std::size_t budget = 0,
                     int slowness = 0)
        : refuseAfter_(refuseAfter), budget_(budget), slowness_(slowness) {}

    void prepare(limit::CurveStretch& s) override {
        s.headWord = "prepared";
        s.vertices.shrink_to_fit();
        s.breaks.shrink_to_fit();
        const std::size_t bytes = bytesOf(s);
        const std::size_t now = waiting_ += bytes;
        std::size_t seen = mostWaiting.load();
        while (now > seen && !mostWaiting.compare_exchange_weak(seen, now)) {
        }
        seen = largestStretch.load();
        while (bytes > seen && !largestStretch.compare_exchange_weak(seen, bytes)) {
        }
    }
    std::size_t waitingBytes() const override {
        return budget_ > 0 ? budget_ : limit::CurveSink::waitingBytes();
    }
    bool take(limit::CurveStretch& s, bool headShown) override {
        // A slow writer: the search must not run ahead of it unbounded.
        std::uint64_t x = taken;
        for (int k = 0; k < slowness_; ++k) x = x * 6364136223846793005u + 1;
        spun += x;
        ++taken;
        if (s.headWord != "prepared") ++unprepared;
        if (std::this_thread::get_id() != caller_) ++takenElsewhere;
        if (s.hasHead) {
            if (headShown) {
                pieceStarts.push_back(vertices.size());
                vertices.push_back(s.head);
            } else if (vertices.empty()) {
                ++headsNotJoined;
            } else {
                // The same point by another word: equal up to rounding.
                largestJoin = std::max(largestJoin, abs(s.head - vertices.back()));
            }
        } else if (headShown) {
            ++headsShownWithoutHead;
        }
        for (const std::size_t b : s.breaks) pieceStarts.push_back(vertices.size() + b);
        vertices.insert(vertices.end(), s.vertices.begin(), s.vertices.end());
        waiting_ -= bytesOf(s);
        return taken < refuseAfter_;
    }

    std::vector<Complex> vertices;
    std::vector<std::size_t> pieceStarts;
    double largestJoin = 0.0;
    std::size_t taken = 0, unprepared = 0, takenElsewhere = 0, headsNotJoined = 0,
                headsShownWithoutHead = 0;
    std::uint64_t spun = 0;
    std::atomic<std::size_t> mostWaiting{0}, largestStretch{0};

private:
    static std::size_t bytesOf(const limit::CurveStretch& s) {
        return s.vertices.size() * sizeof(Complex) + s.breaks.size() * sizeof(std::size_t);
    }
    std::size_t refuseAfter_, budget_;
    int slowness_;
    std::atomic<std::size_t> waiting_{0};
    std::thread::id caller_ = std::this_thread::get_id();
};

}  // namespace

TEST(LimitStream, TheStretchesTakenMakeTheWholeCurveOnEveryThreadCount) {
    const struct {
        Complex mu;
        std::optional<Fraction> cusp;
        double epsilon;
    } cases[] = {{{1.0, 1.9}, std::nullopt, 1e-3},  // 8,855 parts
                 {limit::cuspByFareyWalk({2, 5}), Fraction{2, 5}, 5e-3}};  // 1,157
    for (const auto& c : cases) {
        limit::LimitSetRequest r = requestAt(c.mu, c.epsilon, c.cusp);
        // A window that cuts the curve into pieces, so that heads after a
        // pruned branch are shown.
        r.window.right = r.window.left + 0.6 * (r.window.right - r.window.left);
        r.threads = 1;
        const limit::LimitSet whole = limit::computeLimitSet(r);
        ASSERT_GT(whole.pieceStarts.size(), 1u);
        std::size_t parts = 0;
        // The default bytes, and one byte: no part then starts before the
        // one taken next has been searched.
        for (const auto& [threads, budget] :
             {std::pair{1, 0}, std::pair{2, 0}, std::pair{0, 0}, std::pair{2, 1}, std::pair{0, 1}}) {
            r.threads = threads;
            Rebuilt sink(SIZE_MAX, budget);
            const limit::LimitSummary summary = limit::searchLimitSet(r, sink);
            EXPECT_FALSE(summary.stopped);
            EXPECT_EQ(sink.unprepared, 0u) << threads;
            EXPECT_EQ(sink.takenElsewhere, 0u) << threads;
            EXPECT_EQ(sink.headsNotJoined, 0u) << threads;
            EXPECT_LE(sink.largestJoin, 2 * whole.errorBound) << threads;
            EXPECT_EQ(sink.headsShownWithoutHead, 0u) << threads;
            if (threads == 1) parts = sink.taken;
            EXPECT_EQ(sink.taken, parts) << "the cut depends on the request alone";
            EXPECT_GT(sink.taken, 1000u);
            EXPECT_EQ(summary.vertexCount, whole.vertices.size());
            EXPECT_EQ(summary.pieceCount, whole.pieceStarts.size());
            EXPECT_EQ(summary.nodes, whole.nodes);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.errorBound),
                      std::bit_cast<std::uint64_t>(whole.errorBound));
            EXPECT_EQ(sink.pieceStarts, whole.pieceStarts) << threads;
            ASSERT_EQ(sink.vertices.size(), whole.vertices.size()) << threads;
            for (std::size_t i = 0; i < whole.vertices.size(); ++i) {
                ASSERT_TRUE(sameBits(sink.vertices[i], whole.vertices[i])) << threads << " " << i;
            }
        }
    }
}

// A sink's refusal ends the search: nothing is taken after it, on one
// thread and on many, and the result says it stopped.
TEST(LimitStream, ASinkThatRefusesEndsTheSearch) {
    limit::LimitSetRequest r = requestAt({1.0, 1.9}, 1e-3);
    Rebuilt all;
    const limit::LimitSummary whole = limit::searchLimitSet(r, all);
    ASSERT_GT(all.taken, 100u);
    for (const int threads : {1, 4}) {
        r.threads = threads;
        Rebuilt refusing(all.taken / 3);
        const limit::LimitSummary summary = limit::searchLimitSet(r, refusing);
        EXPECT_TRUE(summary.stopped) << threads;
        EXPECT_EQ(refusing.taken, all.taken / 3) << threads;
        EXPECT_LT(summary.vertexCount, whole.vertexCount) << threads;
        EXPECT_EQ(summary.vertexCount, refusing.vertices.size()) << threads;
    }
}

// The vertices held at once are those of the parts in flight: a limit that
// the whole curve passes stops the search that keeps it, not the stream
// whose sink lets every stretch go.
TEST(LimitStream, TheStreamHoldsThePartsInFlightNotTheCurve) {
    limit::LimitSetRequest r = requestAt({1.0, 1.9}, 4e-4);
    r.threads = 2;
    Rebuilt counted;
    const limit::LimitSummary whole = limit::searchLimitSet(r, counted);
    ASSERT_GT(whole.vertexCount, 1000000u);
    r.vertexLimit = whole.vertexCount / 10;
    EXPECT_TRUE(limit::computeLimitSet(r).stopped);
    // A tenth of the curve is 1.6 MB of vertices; the stretches may hold
    // 256 KB while they wait.
    class LetsGo final : public limit::CurveSink {
    public:
        bool take(limit::CurveStretch& s, bool headShown) override {
            vertices += s.vertices.size() + (headShown ? 1 : 0);
            return true;
        }
        std::size_t waitingBytes() const override { return 256 << 10; }
        std::size_t vertices = 0;
    } streamed;
    const limit::LimitSummary summary = limit::searchLimitSet(r, streamed);
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(streamed.vertices, whole.vertexCount);
}

// A sink much slower than the search (a writer on a slow disk) holds the
// threads back: the stretches waiting stay within the bytes it lets wait and
// one stretch a thread, a small part of the curve's, and the curve is whole.
TEST(LimitStream, TheStretchesWaitingStayWithinTheBytesTheSinkLetsWait) {
    limit::LimitSetRequest r = requestAt({1.0, 1.9}, 1e-3);
    r.threads = 1;
    const limit::LimitSet whole = limit::computeLimitSet(r);
    const std::size_t curveBytes = whole.vertices.size() * sizeof(Complex);
    for (const int threads : {2, 3}) {
        constexpr std::size_t budget = 16 << 10;
        r.threads = threads;
        Rebuilt slow(SIZE_MAX, budget, 20000);
        const limit::LimitSummary summary = limit::searchLimitSet(r, slow);
        EXPECT_FALSE(summary.stopped);
        ASSERT_EQ(slow.vertices.size(), whole.vertices.size()) << threads;
        ASSERT_GT(curveBytes, 10 * (budget + threads * slow.largestStretch.load())) << threads;
        EXPECT_LE(slow.mostWaiting.load(), budget + threads * slow.largestStretch.load())
            << threads;
        EXPECT_GT(slow.mostWaiting.load(), 0u) << threads;
    }
}

// The whole search on four threads gives the curve of one; run alone by the
// test below, where no thread can be started.
TEST(LimitStream, FourThreadsGiveTheCurveOfOne) {
    limit::LimitSetRequest r = requestAt({1.0, 1.9}, 1e-3);
    r.window = {-1.0, -0.5, 3.0, 2.5};
    r.threads = 1;
    const limit::LimitSet one = limit::computeLimitSet(r);
    r.threads = 4;
    const limit::LimitSet four = limit::computeLimitSet(r);
    EXPECT_EQ(four.pieceStarts, one.pieceStarts);
    ASSERT_EQ(four.vertices.size(), one.vertices.size());
    for (std::size_t i = 0; i < one.vertices.size(); ++i) {
        ASSERT_TRUE(sameBits(four.vertices[i], one.vertices[i])) << i;
    }
}

// Where the system refuses every thread (the user nobody allowed one
// process), the calling thread alone searches every part, those it would
// have handed out first among them, and the curve is the same.
TEST(LimitStream, TheCurveIsWholeWhereNoThreadCanBeStarted) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the test as another user";
    ScratchDirectory dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // (The leak checker of a sanitizer build needs a thread of its own at exit.)
    const std::string limited =
        "setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --nproc=1:1";
    if (runCommand(limited + " test -x " + shellQuote(self), dir).status != 0) {
        GTEST_SKIP() << "setpriv or prlimit missing, or the test not readable by nobody";
    }
    const BinaryRun run = runCommand("ASAN_OPTIONS=detect_leaks=0 timeout 120 " + limited + " " +
                                         shellQuote(self) +
                                         " --gtest_filter=LimitStream.FourThreadsGiveTheCurveOfOne",
                                     dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}
