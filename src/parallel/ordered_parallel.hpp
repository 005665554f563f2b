#pragma once

// The one parallel loop of corvane: work on any thread, delivery in index
// order on the calling thread, so that every output is the one of a
// sequential run whatever the thread count. Used by the rays, the analyses
// and the writers' formatting.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace corvane {

// Runs work(i) for i = 0 .. count-1 on up to `threads` threads and calls
// deliver(i) on the calling thread, in index order, each as soon as work(i)
// and every delivery before it are done. Whatever the outputs of a run depend
// on in order (file text, progress marks, device calls, order-dependent
// folds) happens in deliver, so the bytes are those of one thread; work(i)
// must touch only what belongs to item i.
//
// With one thread (or one item) no thread is started: work(0), deliver(0),
// work(1), ... on the calling thread, exactly the sequential loop. Otherwise
// the calling thread works too, and delivers whenever the next item is ready.
// Items are claimed in index order, so the finished items waiting for an
// earlier one are about as many as there are threads.
template <typename Work, typename Deliver>
void forEachInOrder(int threads, std::size_t count, Work&& work, Deliver&& deliver) {
    if (threads <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            deliver(i);
        }
        return;
    }
    const std::size_t helpers = std::min<std::size_t>(static_cast<std::size_t>(threads), count) - 1;

    std::atomic<std::size_t> nextClaim{0};
    std::mutex mutex;
    std::condition_variable itemDone;
    const std::unique_ptr<bool[]> done(new bool[count]());  // guarded by mutex

    auto runOne = [&](std::size_t i) {
        work(i);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done[i] = true;
        }
        itemDone.notify_all();
    };
    auto helperLoop = [&] {
        for (std::size_t i; (i = nextClaim.fetch_add(1)) < count;) runOne(i);
    };

    // A system that refuses more threads (a process limit, a batch
    // scheduler's cap) leaves the work to the threads already started and to
    // the calling thread, which alone can finish it.
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(helperLoop);
    } catch (const std::system_error&) {
    }

    for (std::size_t toDeliver = 0; toDeliver < count;) {
        bool ready;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ready = done[toDeliver];
        }
        if (ready) {
            deliver(toDeliver++);
            continue;
        }
        // Not ready: help with the work, or wait when none is left to claim.
        const std::size_t i = nextClaim.fetch_add(1);
        if (i < count) {
            runOne(i);
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex);
        itemDone.wait(lock, [&] { return done[toDeliver]; });
    }
    for (std::thread& thread : pool) thread.join();
}

}  // namespace corvane
