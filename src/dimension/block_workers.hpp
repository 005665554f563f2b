#pragma once

// A fixed set of threads that run one body over the items 0 .. n-1, again
// and again (the collocation's power iteration runs a few hundred short
// rounds; starting threads for each costs more than a round, and on a shared
// machine the system may refuse a thread at any moment).
//
// The threads are started once; a thread the system refuses is left out and
// the others take its items, so a round always finishes. Items are claimed
// one at a time (their costs differ by factors of ten: pieces beside a
// parabolic chain carry its families), so which thread works on an item
// depends on timing; a caller whose result must not depend on it computes
// each item by itself, in a fixed order, and folds the items on the calling
// thread afterwards.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::dimension {

class BlockWorkers {
public:
    explicit BlockWorkers(int threads);
    ~BlockWorkers();
    BlockWorkers(const BlockWorkers&) = delete;
    BlockWorkers& operator=(const BlockWorkers&) = delete;

    // body(i, i + 1) for every item i of [0, n), on the threads and the
    // calling thread; returns once every item is done, throwing the first
    // exception an item threw (the items not yet claimed are then skipped).
    void run(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body);
    int threads() const { return static_cast<int>(workers_.size()) + 1; }

private:
    void loop();
    void claim();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_, finished_;
    const std::function<void(std::size_t, std::size_t)>* body_ = nullptr;
    std::size_t n_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    unsigned long round_ = 0;
    int pending_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};

}  // namespace corvane::dimension
