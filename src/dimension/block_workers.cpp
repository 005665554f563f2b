/*
 * Shares out the items of a round between waiting threads and the caller through one atomic
 * counter. A round is published under the mutex by raising its number; the caller works too, then
 * waits until every worker has checked out. The round's state lives in single members, so only one
 * run may be active at a time.
 */
#include "dimension/block_workers.hpp"

#include <system_error>

namespace corvane::dimension {

BlockWorkers::BlockWorkers(int threads) {
    for (int i = 1; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { loop(); });
        } catch (const std::system_error&) {
            break;  // the others take its block
        }
    }
}

BlockWorkers::~BlockWorkers() {
    {
        // Setting the flag under the lock keeps a worker from missing it between testing the
        // condition and falling asleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& w : workers_) w.join();
}

void BlockWorkers::claim() {
    for (std::size_t i; !failed_.load() && (i = next_.fetch_add(1)) < n_;) {
        try {
            (*body_)(i, i + 1);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            failed_ = true;
        }
    }
}

void BlockWorkers::loop() {
    unsigned long seen = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        start_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        lock.unlock();
        claim();
        lock.lock();
        if (--pending_ == 0) finished_.notify_one();
    }
}

void BlockWorkers::run(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    if (workers_.empty() || n < 2) {
        for (std::size_t i = 0; i < n; ++i) body(i, i + 1);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = &body;
        n_ = n;
        next_ = 0;
        failed_ = false;
        // Counts workers, not items: body_ points to the caller's function, so run may not return
        // while a worker could still use it.
        pending_ = static_cast<int>(workers_.size());
        failure_ = nullptr;
        ++round_;
    }
    start_.notify_all();
    claim();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return pending_ == 0; });
    if (failure_) std::rethrow_exception(failure_);
}

}  // namespace corvane::dimension
