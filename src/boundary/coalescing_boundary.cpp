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
//
// A failure on any thread (out of memory in a tail, a stop asked for at a
// solve) is kept, the first one only; no segment is claimed after it, the
// calling thread stops delivering and waiting, every thread is joined and
// the failure is thrown on the calling thread. A segment under way on
// another thread runs to its end or to its own failure first.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/progress_reporter.hpp"
#include "boundary/slice_computation.hpp"
#include "graphics/graphics_device.hpp"
#include "resources/available_cpus.hpp"
#include "slice/interleaved_solves.hpp"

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
    // A thread claims this many segments at a time and walks their chains
    // together (interleaved_solves.hpp), or one.
    const bool interleaved = chainsPerThread() > 1;
    const std::size_t group = interleaved ? interleavedChainCount : 1;

    // Segment j's chain from `from` (segment 0's from the start cusp), as a
    // chain of solves that the kernel may walk beside others.
    class SegmentChain final : public SolveChain {
    public:
        SegmentChain(const SliceComputation& computation, std::vector<BoundaryPoint>& points,
                     Chain& chain, const BoundarySegment& segment, std::size_t stop,
                     FareyWalk walk, bool walkFirst, Complex from)
            : computation_(computation), points_(points), chain_(chain),
              first_(segment.first), k_(segment.first), stop_(stop), walk_(walk),
              walkFirst_(walkFirst), fraction_(segment.fraction), previous_(from),
              trace_(segment.fraction, {}, computation.family) {}
        bool next(const FareyWordTrace*& trace, Complex& start) override {
            if (k_ >= stop_) {
                chain_.lastCusp = previous_;
                return false;
            }
            if (walkFirst_ || k_ > first_) walk_.next(fraction_);
            trace_ = computation_.cuspTrace(fraction_);
            trace = &trace_;
            start = previous_;
            return true;
        }
        void solved(Complex root) override {
            previous_ = root;
            points_[k_] = BoundaryPoint{fraction_, root};
            ++k_;
            chain_.published.store(k_ - first_, std::memory_order_release);
        }

    private:
        const SliceComputation& computation_;
        std::vector<BoundaryPoint>& points_;
        Chain& chain_;
        std::size_t first_, k_, stop_;
        FareyWalk walk_;
        bool walkFirst_;
        Fraction fraction_;
        Complex previous_;
        FareyWordTrace trace_;
    };
    auto segmentChain = [&](std::size_t j, Complex from) {
        const BoundarySegment& segment = plan[j];
        return SegmentChain(*this, points, chains[j], segment, segmentEnd(j),
                            j == 0 ? FareyWalk(start, end, qmax)
                                   : FareyWalk(segment.fraction, end, qmax),
                            j == 0, from);
    };
    // Segments j .. j + n - 1's chains, together where the kernel can.
    auto runChains = [&](std::size_t j, std::size_t n) {
        std::vector<SegmentChain> group;
        group.reserve(n);
        for (std::size_t i = j; i < j + n; ++i) {
            group.push_back(segmentChain(i, i == 0 ? startValue : plan[i].guess));
        }
        SolveChain* list[interleavedChainCount];
        for (std::size_t i = 0; i < n; ++i) list[i] = &group[i];
        if (interleaved) {
            solveChains(list, static_cast<int>(n), rootSettings);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const FareyWordTrace* trace = nullptr;
                Complex from;
                while (list[i]->next(trace, from)) list[i]->solved(solve(*trace, from));
            }
        }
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
    std::exception_ptr failure;  // guarded by mutex: the first failure
    std::atomic<bool> failed{false};
    auto fail = [&](std::exception_ptr raised) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::move(raised);
            failed.store(true);
        }
        verifiedMore.notify_all();
    };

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
    // A claimed group of segments' chains, then each one's tail into the
    // next segment (which ends at once when no thread has started that
    // segment's chain).
    auto runFrom = [&](std::size_t j) {
        const std::size_t n = std::min(group, count - j);
        runChains(j, n);
        for (std::size_t i = j; i < j + n; ++i) markDone(chainDone, i);
        for (std::size_t i = j; i < j + n && i + 1 < count; ++i) {
            runTail(i);
            markDone(tailDone, i + 1);
        }
    };
    const std::size_t groups = (count + group - 1) / group;
    const std::size_t helpers =
        std::min<std::size_t>(static_cast<std::size_t>(effectiveThreads(threads)), groups) - 1;
    auto helperLoop = [&] {
        try {
            for (std::size_t j; !failed.load() && (j = nextClaim.fetch_add(group)) < count;) {
                runFrom(j);
            }
        } catch (...) {
            fail(std::current_exception());
        }
    };
    // No more threads than segments; a system that refuses threads leaves
    // the work to those started and to the calling thread.
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(helperLoop);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }

    try {
        for (std::size_t delivered = 0; delivered < count && !failed.load();) {
            std::size_t ready;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ready = verified;
            }
            if (delivered < ready) {
                while (delivered < ready) deliver(delivered++);
                continue;
            }
            const std::size_t j = nextClaim.fetch_add(group);
            if (j < count) {
                runFrom(j);
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex);
            verifiedMore.wait(lock, [&] { return verified > delivered || failed.load(); });
        }
    } catch (...) {
        fail(std::current_exception());
    }
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
    if (progress != nullptr) progress->finish();
    if (outcomes != nullptr) *outcomes = std::move(found);
}

}  // namespace corvane
