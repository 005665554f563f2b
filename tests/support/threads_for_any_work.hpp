#pragma once

// For the scope of one test, every phase gets its threads however small its
// work, so that small runs drive the threaded forms the threshold would skip
// (parallel/small_work.hpp); the threshold in use is restored after.

#include "parallel/small_work.hpp"

namespace corvane {

class ThreadsForAnyWork {
public:
    ThreadsForAnyWork() : saved_(smallWorkThreshold()) { setSmallWorkThreshold(0.0); }
    ~ThreadsForAnyWork() { setSmallWorkThreshold(saved_); }
    ThreadsForAnyWork(const ThreadsForAnyWork&) = delete;
    ThreadsForAnyWork& operator=(const ThreadsForAnyWork&) = delete;

private:
    double saved_;
};

}  // namespace corvane
