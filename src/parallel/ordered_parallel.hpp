#pragma once

// The ordered parallel loop behind the rays, the analyses and the writers.
//
// Items are worked on any thread but delivered on the calling thread in index
// order, so that whatever depends on order (file text, progress marks, device
// calls, order-dependent folds) is the same as in the plain loop. Two failure
// modes shape it:
// - Memory: an item's result waits between its work and its delivery. Where
//   delivery is slow (a writer on a slow disk) the workers would otherwise
//   race ahead and hold every result at once, a whole file's text. The
//   bounded form lets no item be worked on until the item `window` places
//   before it has been delivered, so at most `window` results wait. Where
//   results differ widely in size and work in length (the limit set's
//   parts: a part near a parabolic point may take a hundred times the mean),
//   a count small enough to bound the memory holds every thread back behind
//   one long item; a bound on the bytes waiting lets the threads run far
//   ahead while the results waiting are small and stops them where the
//   delivery falls behind.
// - Threads the system refuses: the work is left to the threads already
//   started and to the calling thread, which alone can finish it.
// - An item or a delivery that throws (out of memory on any thread, a stop
//   asked for from outside): the first exception is kept, no item is claimed
//   after it, threads held back by the window or waiting for an item are
//   woken, every thread is joined (an item under way on another thread runs
//   to its end), and the exception is thrown again on the calling thread.
//   Nothing of the loop outlives the call, so its callers unwind as in the
//   plain loop.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace corvane {

// Runs work(i) for i = 0 .. count-1 on up to `threads` threads and calls
// deliver(i) on the calling thread, in index order, each as soon as work(i)
// and every delivery before it are done. work(i) returns the bytes its result
// holds until it is delivered; it starts only once fewer than `window` items
// before it wait for delivery (at least 1) and, unless it is the item
// delivered next, while the results waiting, with those of the items under
// way at the mean size of the results so far, hold fewer than `budget`
// bytes. So at most `window` results wait, and at most `budget` bytes plus
// one result a thread: where results are small the threads may run far
// ahead of a slow item, and they stop where the delivery falls behind (each
// woken to start as a delivery makes room). work(i) must touch only what
// belongs to item i. The items in `first` (distinct, each below count) are
// worked before all others, in that order, each at once whatever the window
// and the bytes, their results not counted in either: the long items known
// beforehand, which started last would leave the other threads idle at the
// end. When a work(i) or a deliver(i) throws, the first exception is thrown
// once every thread is joined; items not yet delivered then may or may not
// have been worked on, and are not delivered.
//
// With one thread (or one item) no thread is started: work(0), deliver(0),
// work(1), ... on the calling thread, exactly the sequential loop. Otherwise
// the calling thread works too, and delivers whenever the next item is ready.
template <typename Work, typename Deliver>
void forEachInOrderWithinBytes(int threads, std::size_t count, std::size_t window,
                               std::size_t budget, Work&& work, Deliver&& deliver,
                               const std::vector<std::size_t>& first = {}) {
    if (threads <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            deliver(i);
        }
        return;
    }
    window = std::max<std::size_t>(window, 1);
    const bool budgeted = budget != SIZE_MAX;
    const bool bounded = window < count || budgeted;
    const std::size_t helpers = std::min<std::size_t>(static_cast<std::size_t>(threads), count) - 1;

    // Items are claimed in this order: those in first, then the others in
    // index order.
    std::atomic<std::size_t> nextClaim{0};
    const std::unique_ptr<bool[]> early(first.empty() ? nullptr : new bool[count]());
    const std::unique_ptr<std::size_t[]> order(first.empty() ? nullptr : new std::size_t[count]);
    if (order) {
        std::size_t k = 0;
        for (const std::size_t i : first) {
            early[i] = true;
            order[k++] = i;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!early[i]) order[k++] = i;
        }
    }
    auto itemAt = [&](std::size_t claim) { return order ? order[claim] : claim; };
    std::mutex mutex;
    std::condition_variable itemDone;
    const std::unique_ptr<bool[]> done(new bool[count]());  // guarded by mutex
    std::size_t delivered = 0;                               // guarded by mutex
    // Each finished item's bytes, those of the items finished and not yet
    // delivered, and what the items under way will add, estimated by the
    // mean of the items finished (guarded by mutex).
    const std::unique_ptr<std::size_t[]> bytes(new std::size_t[count]());
    std::size_t waiting = 0, running = 0, finished = 0, finishedBytes = 0;
    std::exception_ptr failure;                              // guarded by mutex
    std::atomic<bool> failed{false};
    // A helper held back by the window waits on its own condition for the
    // item it claimed, so that a delivery wakes only the helper it lets go
    // on, not every one (which, at thousands of small chunks, costs more
    // than the work).
    struct Waiter {
        std::condition_variable mayStart;
        std::size_t item = SIZE_MAX;  // guarded by mutex; SIZE_MAX: not waiting
    };
    const std::unique_ptr<Waiter[]> waiters(new Waiter[helpers > 0 ? helpers : 1]);

    // The first exception is kept; every waiting thread is woken to see it.
    auto fail = [&](std::exception_ptr raised) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::move(raised);
            failed.store(true);
            for (std::size_t t = 0; t < helpers; ++t) waiters[t].mayStart.notify_all();
        }
        itemDone.notify_all();
    };
    auto inWindow = [&](std::size_t i) {  // i >= delivered
        if (i - delivered >= window) return false;
        if (i == delivered || !budgeted) return true;
        const std::size_t ahead = finished > 0 ? running * (finishedBytes / finished) : 0;
        return waiting < budget && ahead < budget - waiting;
    };
    auto runOne = [&](std::size_t i) {
        std::size_t held;
        try {
            held = static_cast<std::size_t>(work(i));
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done[i] = true;
            if (budgeted) --running;
            // The items worked first wait outside the budget, and their
            // size says nothing of the others'.
            if (!(early && early[i])) {
                bytes[i] = held;
                waiting += held;
                ++finished;
                finishedBytes += held;
            }
        }
        itemDone.notify_all();
    };
    auto helperLoop = [&](std::size_t self) {
        for (std::size_t claim; !failed.load() && (claim = nextClaim.fetch_add(1)) < count;) {
            const std::size_t i = itemAt(claim);
            if (bounded) {
                // Claimed in order, so the claim nearest delivery goes first.
                std::unique_lock<std::mutex> lock(mutex);
                if (!(early && early[i]) && !inWindow(i)) {
                    waiters[self].item = i;
                    waiters[self].mayStart.wait(lock, [&] { return inWindow(i) || failed.load(); });
                    waiters[self].item = SIZE_MAX;
                    if (failed.load()) return;
                }
                if (budgeted) ++running;
            }
            runOne(i);
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(helperLoop, t);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }

    try {
        for (std::size_t toDeliver = 0; toDeliver < count && !failed.load();) {
            bool ready;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ready = done[toDeliver];
            }
            if (ready) {
                deliver(toDeliver);
                ++toDeliver;
                if (bounded) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    waiting -= bytes[toDeliver - 1];
                    delivered = toDeliver;
                    // Each woken helper checks again, once those woken
                    // before it count as under way.
                    for (std::size_t t = 0; t < pool.size(); ++t) {
                        if (waiters[t].item != SIZE_MAX && inWindow(waiters[t].item)) {
                            waiters[t].mayStart.notify_one();
                        }
                    }
                }
                continue;
            }
            // Not ready: help with the next item if the window lets it start
            // at once (this thread must never wait for its own delivery), or
            // wait. Within a window it takes only the item it delivers next:
            // an item further on would hold up every delivery, and with them
            // every helper the window holds back, for as long as it runs (a
            // search whose items were uneven ran no faster on 8 threads than
            // on one so).
            std::size_t claim = nextClaim.load();
            const std::size_t i = claim < count ? itemAt(claim) : count;
            // Alone (no helper could be started) it takes the items to work
            // first too, which no one else would.
            // Or any item while the bytes waiting are far below the budget
            // (a quick delivery, which only the search holds up): two
            // threads searched no faster than one when it only delivered.
            bool roomy = false;
            if (budgeted && i < count && i != toDeliver) {
                const std::lock_guard<std::mutex> lock(mutex);
                const std::size_t mean = finished > 0 ? finishedBytes / finished : 0;
                roomy = waiting < budget / 4 && (running + 1) * mean < budget / 4 - waiting;
            }
            const bool mine =
                i < count && ((early && early[i] && (pool.empty() || roomy)) ||
                              (i - toDeliver < window && (!bounded || i == toDeliver || roomy)));
            if (mine && nextClaim.compare_exchange_strong(claim, claim + 1)) {
                if (budgeted) {
                    const std::lock_guard<std::mutex> lock(mutex);
                    ++running;
                }
                runOne(i);
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex);
            itemDone.wait(lock, [&] { return done[toDeliver] || failed.load(); });
        }
    } catch (...) {
        fail(std::current_exception());
    }
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

// The same without a bound on the bytes: at most `window` results wait.
template <typename Work, typename Deliver>
void forEachInOrderWithin(int threads, std::size_t count, std::size_t window, Work&& work,
                          Deliver&& deliver) {
    forEachInOrderWithinBytes(
        threads, count, window, SIZE_MAX,
        [&work](std::size_t i) {
            work(i);
            return std::size_t{0};
        },
        deliver);
}

// The same without a window: every finished item may wait for delivery. For
// loops whose results are kept anyway (the rays, stored in their records).
template <typename Work, typename Deliver>
void forEachInOrder(int threads, std::size_t count, Work&& work, Deliver&& deliver) {
    forEachInOrderWithin(threads, count, SIZE_MAX, work, deliver);
}

}  // namespace corvane
