#include "parallel/small_work.hpp"

#include <atomic>

namespace corvane {

namespace {

std::atomic<double>& threshold() {
    static std::atomic<double> seconds{smallWorkSeconds};
    return seconds;
}

}  // namespace

int threadsForWork(int threads, double estimatedSeconds) {
    if (threads <= 1) return 1;
    // A NaN estimate is not small: the phase keeps its threads.
    return estimatedSeconds < threshold().load(std::memory_order_relaxed) ? 1 : threads;
}

double smallWorkThreshold() { return threshold().load(std::memory_order_relaxed); }

void setSmallWorkThreshold(double seconds) {
    threshold().store(seconds, std::memory_order_relaxed);
}

}  // namespace corvane
