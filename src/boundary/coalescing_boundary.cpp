// The boundary in segments, verified against each other (the mathematics is
// in boundary_segments.hpp).
//
// The mechanism. Every thread, the calling one too, claims segments in walk
// order and runs each one's speculative chain into the records it owns.
// Verification runs in walk order, one segment at a time: segment j is
// verified as soon as its own chain is done and segment j-1 is verified, by
// whichever thread made the last of those two true (the one that finished
// the chain, or the verifier that finished j-1 and finds j's chain done), so
// it never waits for a free thread. Only the calling thread makes the live
// device's calls and the progress marks, for the verified segments in walk
// order, between the segments it computes. All shared state but the records
// is under one mutex; a record is written by its segment's chain, then by
// its verifier, then read by the delivery, and each hand-over passes through
// that mutex.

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
#include "graphics/gfxwrapper.hpp"
#include "parallel/available_cpus.hpp"

namespace corvane {

void SliceComputation::runSegments(const Fraction& start, const Fraction& end,
                                   Complex startValue, std::size_t records,
                                   const std::vector<BoundarySegment>& plan,
                                   std::vector<SegmentOutcome>* outcomes) {
    points.resize(records);
    const std::size_t count = plan.size();
    std::vector<SegmentOutcome> found(count);
    auto segmentEnd = [&](std::size_t j) { return j + 1 < count ? plan[j + 1].first : records; };

    // The speculative chain of segment j (segment 0: the chain itself); the
    // values of a lead before the segment's own records are kept aside.
    std::vector<std::vector<Complex>> leads(count);
    auto speculate = [&](std::size_t j) {
        const BoundarySegment& segment = plan[j];
        const std::size_t stop = segmentEnd(j);
        FareyWalk walk = j == 0 ? FareyWalk(start, end, qmax) : FareyWalk(segment.fraction, end, qmax);
        Complex previous = j == 0 ? startValue : segment.guess;
        Fraction fraction = segment.fraction;
        const std::size_t chainStart = j == 0 ? segment.first : segment.chainStart;
        std::vector<Complex>& lead = leads[j];
        lead.reserve(segment.first - chainStart);
        for (std::size_t k = chainStart; k < stop; ++k) {
            if (j == 0 || k > chainStart) walk.next(fraction);
            previous = solveCusp(fraction, previous);
            if (k < segment.first) {
                lead.push_back(previous);
            } else {
                points[k] = BoundaryPoint{fraction, previous};
            }
        }
    };
    // Segment j against the verified records before it: its lead, or else
    // the chain run on from segment j-1's last cusp until it meets segment
    // j's chain, or through the whole segment.
    auto verify = [&](std::size_t j) {
        if (j == 0) return;
        const BoundarySegment& segment = plan[j];
        SegmentOutcome& outcome = found[j];
        std::vector<Complex> lead = std::move(leads[j]);
        for (std::size_t k = segment.chainStart; k < segment.first; ++k) {
            if (sameBits(lead[k - segment.chainStart], points[k].mu)) {
                outcome.solvesToMeet = k - segment.chainStart + 1;
                return;
            }
        }
        outcome.coalesced = false;
        Complex previous = points[segment.first - 1].mu;
        for (std::size_t k = segment.first; k < segmentEnd(j); ++k) {
            previous = solveCusp(points[k].fraction, previous);
            ++outcome.verifyingSolves;
            if (sameBits(previous, points[k].mu)) {
                outcome.coalesced = true;
                outcome.solvesToMeet = k - segment.chainStart + 1;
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
    // Guarded by mutex: which chains are done, how many segments are
    // verified (a prefix), and whether a thread is verifying now.
    const std::unique_ptr<bool[]> chainDone(new bool[count]());
    std::size_t verified = 0;
    bool verifying = false;

    // Called with the lock held after a chain is done: verifies every
    // segment that is now ready, in order, unless another thread is at it.
    auto advance = [&](std::unique_lock<std::mutex>& lock) {
        while (!verifying && verified < count && chainDone[verified]) {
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
    auto runOne = [&](std::size_t j) {
        speculate(j);
        std::unique_lock<std::mutex> lock(mutex);
        chainDone[j] = true;
        advance(lock);
    };
    auto helperLoop = [&] {
        for (std::size_t j; (j = nextClaim.fetch_add(1)) < count;) runOne(j);
    };

    // No more threads than segments; a system that refuses threads leaves
    // the work to those started and to the calling thread.
    const std::size_t helpers =
        std::min<std::size_t>(static_cast<std::size_t>(effectiveThreads(threads)), count) - 1;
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
            runOne(j);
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
