// The boundary in segments, verified against each other (the mathematics is
// in boundary_segments.hpp).
//
// The mechanism. Every thread, the calling one too, claims segments in walk
// order and runs each one's speculative chain into the records it owns,
// publishing how far it has come (an atomic count, released after each
// record). Then it runs its chain on into the next segment, the tail, as the
// verifier would, comparing with what that segment's chain has published,
// until the two meet, the tail catches up with the chain (or finds it not
// started), or the segment ends. Verification runs in walk order, one
// segment at a time, as soon as a segment's chain and the tail into it are
// done and the segment before is verified, by whichever thread made the last
// of those true. It takes the tail when the tail's start, the end of the
// previous chain, is the verified cusp there (then the tail is the verified
// chain, and where it met the segment's chain that chain is too), and runs
// the chain itself only past what the tail covered. So where chains meet
// slowly (near 0/1, after hundreds of solves) the meeting is found in
// parallel, by the thread that ran the segment before, and the serial
// verification is a comparison. Only the calling thread makes the live
// device's calls and the progress marks, for the verified segments in walk
// order, between the segments it computes. All shared state but the records
// and the published counts is under one mutex; a record is written by its
// segment's chain, read by a tail only below the published count, then
// rewritten by the verifier (after the tail into it is done) and read by the
// delivery, each hand-over through that mutex.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/progress_reporter.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "resources/available_cpus.hpp"

namespace corvane {

void SliceComputation::runSegments(const Fraction& start, const Fraction& end,
                                   Complex startValue, std::size_t records,
                                   const std::vector<BoundarySegment>& plan,
                                   std::vector<SegmentOutcome>* outcomes) {
    points.resize(records);
    const std::size_t count = plan.size();
    std::vector<SegmentOutcome> found(count);
    auto segmentEnd = [&](std::size_t j) { return j + 1 < count ? plan[j + 1].first : records; };

    struct Chain {
        // Records of the segment's own chain done, from its first (release).
        std::atomic<std::size_t> published{0};
        // Set by the thread that runs the chain, read after it is done: the
        // chain's value at the segment's last record.
        Complex lastCusp;
        // The chain run on into the next segment, up to the meeting record
        // or as far as it went; met says whether it met there.
        std::vector<Complex> tail;
        bool met = false;
    };
    const std::unique_ptr<Chain[]> chains(new Chain[count]);

    // Segment j's chain from `from` (segment 0's from the start cusp).
    auto runChain = [&](std::size_t j, Complex from) {
        const BoundarySegment& segment = plan[j];
        const std::size_t stop = segmentEnd(j);
        FareyWalk walk = j == 0 ? FareyWalk(start, end, qmax) : FareyWalk(segment.fraction, end, qmax);
        Fraction fraction = segment.fraction;
        Complex previous = from;
        for (std::size_t k = segment.first; k < stop; ++k) {
            if (j == 0 || k > segment.first) walk.next(fraction);
            previous = solveCusp(fraction, previous);
            points[k] = BoundaryPoint{fraction, previous};
            chains[j].published.store(k - segment.first + 1, std::memory_order_release);
        }
        chains[j].lastCusp = previous;
    };
    // Segment j's chain run on into segment j+1, which another thread runs.
    auto runTail = [&](std::size_t j) {
        Chain& chain = chains[j];
        const Chain& next = chains[j + 1];
        const std::size_t first = plan[j + 1].first;
        Complex previous = chain.lastCusp;
        for (std::size_t k = first; k < segmentEnd(j + 1); ++k) {
            if (next.published.load(std::memory_order_acquire) <= k - first) return;
            previous = solveCusp(points[k].fraction, previous);
            if (sameBits(previous, points[k].mu)) {
                chain.met = true;
                return;
            }
            chain.tail.push_back(previous);
        }
    };
    // Segment j against the verified cusp before it: a tail started from it
    // is the chain as far as it goes; past it the chain is run on until it
    // meets segment j's, or through the whole segment.
    auto verify = [&](std::size_t j) {
        if (j == 0) return;
        const BoundarySegment& segment = plan[j];
        SegmentOutcome& outcome = found[j];
        Complex previous = points[segment.first - 1].mu;
        std::size_t k = segment.first;
        const std::vector<Complex> tail = std::move(chains[j - 1].tail);
        if (sameBits(chains[j - 1].lastCusp, previous)) {
            for (const Complex& cusp : tail) points[k++].mu = previous = cusp;
            if (chains[j - 1].met) {
                outcome.solvesToMeet = tail.size() + 1;
                return;
            }
        }
        outcome.coalesced = false;
        for (; k < segmentEnd(j); ++k) {
            previous = solveCusp(points[k].fraction, previous);
            ++outcome.verifyingSolves;
            if (sameBits(previous, points[k].mu)) {
                outcome.coalesced = true;
                outcome.solvesToMeet = k - segment.first + 1;
                return;
            }
            points[k].mu = previous;
        }
    };
    auto deliver = [&](std::size_t j) {
        for (std::size_t k = plan[j].first; k < segmentEnd(j); ++k) {
            if (points[k].fraction.q <= rayqmax) ++rayCount;
            const Complex from = points[k - 1].mu;
            const Complex to = points[k].mu;
            device->line(from.re, from.im, to.re, to.im);
            if (progress != nullptr) progress->set(progress->current + 1);
        }
    };

    std::atomic<std::size_t> nextClaim{0};
    std::mutex mutex;
    std::condition_variable verifiedMore;
    // Guarded by mutex: which chains are done, which tails into a segment
    // are done (or never to be run), how many segments are verified (a
    // prefix), and whether a thread is verifying now.
    const std::unique_ptr<bool[]> chainDone(new bool[count]());
    const std::unique_ptr<bool[]> tailDone(new bool[count]());
    tailDone[0] = true;
    std::size_t verified = 0;
    bool verifying = false;

    // Called with the lock held: verifies every segment that is now ready,
    // in order, unless another thread is at it.
    auto advance = [&](std::unique_lock<std::mutex>& lock) {
        while (!verifying && verified < count && chainDone[verified] && tailDone[verified]) {
            const std::size_t j = verified;
            verifying = true;
            lock.unlock();
            verify(j);
            lock.lock();
            verifying = false;
            verified = j + 1;
            verifiedMore.notify_all();
        }
    };
    auto markDone = [&](const std::unique_ptr<bool[]>& flags, std::size_t j) {
        std::unique_lock<std::mutex> lock(mutex);
        flags[j] = true;
        advance(lock);
    };
    // A claimed segment's chain, then its tail into the next segment (which
    // ends at once when no thread has started that segment's chain).
    auto runFrom = [&](std::size_t j) {
        runChain(j, j == 0 ? startValue : plan[j].guess);
        markDone(chainDone, j);
        if (j + 1 >= count) return;
        runTail(j);
        markDone(tailDone, j + 1);
    };
    const std::size_t helpers =
        std::min<std::size_t>(static_cast<std::size_t>(effectiveThreads(threads)), count) - 1;
    auto helperLoop = [&] {
        for (std::size_t j; (j = nextClaim.fetch_add(1)) < count;) runFrom(j);
    };
    // No more threads than segments; a system that refuses threads leaves
    // the work to those started and to the calling thread.
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(helperLoop);
    } catch (const std::system_error&) {
    }

    for (std::size_t delivered = 0; delivered < count;) {
        std::size_t ready;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ready = verified;
        }
        if (delivered < ready) {
            while (delivered < ready) deliver(delivered++);
            continue;
        }
        const std::size_t j = nextClaim.fetch_add(1);
        if (j < count) {
            runFrom(j);
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex);
        verifiedMore.wait(lock, [&] { return verified > delivered; });
    }
    for (std::thread& thread : pool) thread.join();
    if (progress != nullptr) progress->finish();
    if (outcomes != nullptr) *outcomes = std::move(found);
}

}  // namespace corvane
