// The boundary computed in verified segments against the chain computed as
// written: one solve per fraction of the walk, each from the cusp before it.
// Records are compared with memcmp, so equal means the same bits of every
// fraction and every cusp.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/progress_reporter.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "resources/available_cpus.hpp"
#include "parallel/ordered_parallel.hpp"
#include "recording_device.hpp"
#include "threads_for_any_work.hpp"
#include "vector_kernel_setting.hpp"
#include "slice/interleaved_solves.hpp"
#include "slice/fast_root_finder.hpp"
#include "slice/farey_word_trace.hpp"

using namespace corvane;

namespace {

// The chain as written: walk the fractions, solve each from the cusp before.
std::vector<BoundaryPoint> chainAsWritten(const Fraction& start, const Fraction& end,
                                          Complex startValue, int order) {
    static const MaskitFamily family;
    std::vector<BoundaryPoint> records{{start, startValue}};
    FareyWalk walk(start, end, order);
    Complex previous = startValue;
    for (Fraction fraction; walk.next(fraction);) {
        const FareyWordTrace trace(fraction, {2, 0}, &family);
        previous = findRootFast(trace, previous, runRootSettings);
        records.push_back({fraction, previous});
    }
    return records;
}

bool sameRecords(const std::vector<BoundaryPoint>& a, const std::vector<BoundaryPoint>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(BoundaryPoint)) == 0;
}

struct Boundary {
    explicit Boundary(int order, int threads) : computation(&family) {
        applyRunSetup(computation);
        computation.device = &device;
        computation.qmax = order;
        computation.threads = threads;
    }
    MaskitFamily family;
    NullDevice device;
    SliceComputation computation;
};

constexpr Complex twoI{0, 2};

// Thread counts taken in turn over the orders: 0 is every available CPU.
constexpr int threadCounts[] = {1, 2, 3, 8, 0};

TEST(CoalescingBoundary, EveryOrderUpTo300GivesTheChainsBytes) {
    // Orders below about 120 are one chain on any thread count otherwise.
    const ThreadsForAnyWork threadsForAnyWork;
    // The chains of all orders at once, each on one thread.
    constexpr int highest = 300;
    std::vector<std::vector<BoundaryPoint>> chains(highest + 1);
    forEachInOrder(
        availableCpus(), chains.size(),
        [&](std::size_t order) {
            chains[order] =
                chainAsWritten(runStartFraction, runEndFraction, twoI, static_cast<int>(order));
        },
        [](std::size_t) {});
    for (int order = 0; order <= highest; ++order) {
        const int threads = threadCounts[order % 5];
        Boundary b(order, threads);
        const bool segmented =
            b.computation.planBoundarySegments(runStartFraction, runEndFraction, twoI).size() > 1;
        // Below order 4 there is no coarse order to guess from.
        if (threads != 1 && effectiveThreads(threads) > 1 && order >= 4) {
            EXPECT_TRUE(segmented) << order;
        }
        b.computation.computeBoundary(runStartFraction, runEndFraction, twoI);
        EXPECT_TRUE(sameRecords(b.computation.points, chains[static_cast<std::size_t>(order)]))
            << "order " << order << " on " << threads << " threads";
    }
}

TEST(CoalescingBoundary, LargeOrdersGiveTheChainsBytes) {
    struct Case {
        int order;
        std::vector<int> threads;
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Under a sanitizer the one-core chain of order 4000 alone takes minutes.
    const Case cases[] = {{1000, {2, 3, 8, 0}}, {2000, {0}}};
#else
    const Case cases[] = {{1000, {2, 3, 8, 0}}, {2000, {2, 3, 8, 0}}, {4000, {8, 0}}};
#endif
    for (const Case& c : cases) {
        const std::vector<BoundaryPoint> chain =
            chainAsWritten(runStartFraction, runEndFraction, twoI, c.order);
        for (const int threads : c.threads) {
            Boundary b(c.order, threads);
            b.computation.computeBoundary(runStartFraction, runEndFraction, twoI);
            EXPECT_TRUE(sameRecords(b.computation.points, chain))
                << "order " << c.order << " on " << threads << " threads";
        }
    }
}

// Every cusp of an order-2000 walk with the chains of three segments walked
// together on each thread, byte for byte as with one chain a thread and as
// the chain as written; on one thread the walk is cut into segments too
// where the vector kernel runs.
TEST(CoalescingBoundary, ChainsWalkedTogetherGiveTheOneChainBytes) {
    constexpr int order = 2000;
    const std::vector<BoundaryPoint> chain =
        chainAsWritten(runStartFraction, runEndFraction, twoI, order);
    for (const int threads : {1, 2, 0}) {
        std::vector<BoundaryPoint> records[2];
        for (const bool vector : {false, true}) {
            const VectorKernelSetting setting(vector);
            Boundary b(order, threads);
            const std::size_t segments =
                b.computation.planBoundarySegments(runStartFraction, runEndFraction, twoI).size();
            if (threads == 1) {
                EXPECT_EQ(segments > 1, interleavedSolvesAvailable()) << "on one thread";
            }
            b.computation.computeBoundary(runStartFraction, runEndFraction, twoI);
            records[vector] = std::move(b.computation.points);
        }
        EXPECT_TRUE(sameRecords(records[true], records[false])) << threads << " threads";
        EXPECT_TRUE(sameRecords(records[true], chain)) << threads << " threads";
    }
}

// A zoom from a term of the sequence is cut into segments like a whole run;
// one from elsewhere (a denominator above the order, a fraction not in lowest
// terms) runs the one-core loop.
TEST(CoalescingBoundary, ZoomsGiveTheChainsBytes) {
    // The short zooms are one chain on any thread count otherwise.
    const ThreadsForAnyWork threadsForAnyWork;
    struct Case {
        Fraction start, end;
        int order;
        bool segmented;
    };
    const Case cases[] = {
        {{1, 3}, {1, 2}, 600, true},
        {{2, 7}, {100, 301}, 500, true},  // the end is not a term: the walk passes it
        {{3, 4}, {1, 1}, 400, true},      // up to the last fraction below 1/1
        {{100, 301}, {1, 2}, 200, false},
        {{2, 6}, {1, 2}, 300, false},
    };
    for (const Case& c : cases) {
        // Any start value will do: both computations start from it.
        const Complex startValue{0.5 + fractionValue(c.start), 1.8};
        const std::vector<BoundaryPoint> chain = chainAsWritten(c.start, c.end, startValue, c.order);
        for (const int threads : threadCounts) {
            Boundary b(c.order, threads);
            if (effectiveThreads(threads) > 1) {
                EXPECT_EQ(b.computation.planBoundarySegments(c.start, c.end, startValue).size() > 1,
                          c.segmented)
                    << c.start.p << "/" << c.start.q;
            }
            b.computation.computeBoundary(c.start, c.end, startValue);
            EXPECT_TRUE(sameRecords(b.computation.points, chain))
                << c.start.p << "/" << c.start.q << " to " << c.end.p << "/" << c.end.q << " on "
                << threads << " threads";
        }
    }
}

std::size_t segmentEnd(const std::vector<BoundarySegment>& plan, std::size_t j, std::size_t records) {
    return j + 1 < plan.size() ? plan[j + 1].first : records;
}

// Next to a fraction of small denominator the walk's terms are the deepest
// (next to 1/2 at order 4000, n/(2n + 1) is 2000 turns deep, against 41 on
// average), and a coarse run has none of them: the cut must still reach in
// among them, or the segment that holds them all is the run's last to end.
// Each case names a stretch that such terms crowd and the most records a
// segment may hold there; every segment starting in it is a term of the walk
// at its record.
TEST(CoalescingBoundary, TermsCrowdingAFractionAreCutAmong) {
    struct Case {
        Fraction start, end;
        Fraction from, to;  // the crowded stretch
    };
    constexpr int order = 4000;
    const Case cases[] = {
        {{1, 3}, {1, 2}, {1, 3}, {1333, 3998}},     // the zoom's start
        {{1, 3}, {1, 2}, {1998, 3997}, {1, 2}},     // the zoom's end
        {{1, 3}, {1, 2}, {399, 998}, {401, 1002}},  // around 2/5
        {{0, 1}, {1, 1}, {1999, 3999}, {2000, 3999}},  // around 1/2 in a whole run
    };
    for (const Case& c : cases) {
        Boundary b(order, 8);
        const std::vector<BoundarySegment> plan =
            b.computation.planBoundarySegments(c.start, c.end, Complex{0.5, 1.8});
        const auto records = static_cast<std::size_t>(fareyWalkLength(c.start, c.end, order)) + 1;
        ASSERT_GT(plan.size(), 8u);
        std::size_t longest = 0;
        for (std::size_t j = 0; j < plan.size(); ++j) {
            const Fraction& first = plan[j].fraction;
            const std::size_t owned = segmentEnd(plan, j, records) - plan[j].first;
            if (j > 0) {
                EXPECT_EQ(static_cast<std::size_t>(fareyWalkLength(c.start, first, order)),
                          plan[j].first);
            }
            // A segment that reaches into the stretch.
            const bool startsBeforeTo = lessThan(first, c.to) || j == 0;
            const bool endsAfterFrom =
                j + 1 == plan.size() || greaterThan(plan[j + 1].fraction, c.from);
            if (startsBeforeTo && endsAfterFrom) longest = std::max(longest, owned);
        }
        // A hundredth of the walk: a share of the 64 segments of 8 threads
        // is about 1.6 % of the records away from the crowds.
        EXPECT_LT(longest, records / 100) << c.from.p << "/" << c.from.q;
    }
}

// Guesses planted in every segment: the bytes are the chain's whatever the
// guess, and the verification finds what the guess makes it find. With the
// vector kernel a thread claims segments in groups and runs the tails into
// a group's own segments after their chains, so on one thread those tails
// make the solves that the verifier makes otherwise.
TEST(CoalescingBoundary, PlantedGuessesInEverySegmentGiveTheChainsBytes) {
    constexpr int order = 500;
    const std::vector<BoundaryPoint> chain =
        chainAsWritten(runStartFraction, runEndFraction, twoI, order);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    enum class Guess { far, notANumber, otherCusp, cuspBefore };
    for (const auto& [vector, threads] : {std::pair{false, 1}, std::pair{false, 3},
                                         std::pair{false, 8}, std::pair{true, 1},
                                         std::pair{true, 8}}) {
        const VectorKernelSetting setting(vector);
        const bool grouped = interleavedSolvesAvailable();
        // On one thread, whether the tail into segment j ran after j's chain.
        auto tailAfterChain = [&](std::size_t j) {
            return grouped && j % interleavedChainCount != 0;
        };
        Boundary planner(order, 8);
        const std::vector<BoundarySegment> plan =
            planner.computation.planBoundarySegments(runStartFraction, runEndFraction, twoI);
        ASSERT_GT(plan.size(), 8u);

        for (const Guess guess : {Guess::far, Guess::notANumber, Guess::otherCusp, Guess::cuspBefore}) {
            std::vector<BoundarySegment> planted = plan;
            for (std::size_t j = 1; j < planted.size(); ++j) {
                BoundarySegment& segment = planted[j];
                switch (guess) {
                    case Guess::far: segment.guess = {1e6, -1e6}; break;
                    case Guess::notANumber: segment.guess = {nan, nan}; break;
                    case Guess::otherCusp:
                        segment.guess = chain[plan[(j + plan.size() / 2) % plan.size()].first].mu;
                        break;
                    case Guess::cuspBefore: segment.guess = chain[segment.first - 1].mu; break;
                }
            }
            Boundary b(order, threads);
            std::vector<SegmentOutcome> outcomes;
            b.computation.computeBoundaryInSegments(runStartFraction, runEndFraction, twoI, planted,
                                                    &outcomes);
            const int kind = static_cast<int>(guess);
            EXPECT_TRUE(sameRecords(b.computation.points, chain))
                << kind << " on " << threads << (grouped ? " in groups" : "");
            ASSERT_EQ(outcomes.size(), plan.size());
            EXPECT_EQ(outcomes[0].verifyingSolves, 0u);
            for (std::size_t j = 1; j < plan.size(); ++j) {
                const std::size_t owned = segmentEnd(plan, j, chain.size()) - plan[j].first;
                const SegmentOutcome& outcome = outcomes[j];
                EXPECT_LE(outcome.verifyingSolves, owned) << j;
                if (guess == Guess::notANumber) {
                    // A NaN start stays NaN through every solve: nothing meets,
                    // and the segment is recomputed whole (on more threads
                    // partly by the tail of the segment before).
                    EXPECT_FALSE(outcome.coalesced) << j;
                    // Only the tail from segment 0's chain starts from a cusp.
                    if (threads == 1) {
                        EXPECT_EQ(outcome.verifyingSolves,
                                  tailAfterChain(j) && j == 1 ? 0u : owned)
                            << j;
                    }
                }
                if (guess == Guess::cuspBefore) {
                    // The guess is the chain's own start for that record, so the
                    // first solve gives the chain's cusp and meets.
                    EXPECT_TRUE(outcome.coalesced) << j;
                    EXPECT_EQ(outcome.solvesToMeet, 1u) << j;
                    EXPECT_LE(outcome.verifyingSolves, 1u) << j;
                    if (threads == 1) {
                        EXPECT_EQ(outcome.verifyingSolves, tailAfterChain(j) ? 0u : 1u) << j;
                    }
                }
            }
        }
    }
}

// A reporter that writes each mark into the device's log, so that the log
// shows the marks among the line calls.
class MarkLog final : public ProgressReporter {
public:
    explicit MarkLog(std::ostream& log) : log_(log) {}
    void show() override { log_ << "mark " << marks << " at " << current << '\n'; }
    void finish() override { log_ << "finish\n"; }

private:
    std::ostream& log_;
};

TEST(CoalescingBoundary, LinesAndProgressMarksComeInWalkOrder) {
    auto drawing = [](int threads) {
        Boundary b(700, threads);
        RecordingDevice device;
        MarkLog marks(device.log);
        marks.steps = 500;
        b.computation.device = &device;
        b.computation.progress = &marks;
        b.computation.computeBoundary(runStartFraction, runEndFraction, twoI);
        EXPECT_EQ(static_cast<std::size_t>(device.lines), b.computation.points.size() - 1);
        return device.log.str() + "rays " + std::to_string(b.computation.rayCount);
    };
    const std::string one = drawing(1);
    for (const int threads : {2, 8, 0}) EXPECT_TRUE(drawing(threads) == one) << threads;
}

}  // namespace
