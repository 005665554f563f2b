#pragma once

// A request to stop a computation, made from outside it while it runs (the
// Python module's calling thread, on an interrupt), and seen by every thread
// of the computation where it checks: each solve of the boundary and of the
// rays, each chunk of the analyses, each word of the limit search. A thread
// that sees it throws Stopped, which unwinds as any failure does: the
// parallel loops stop claiming work, wake their waiting threads and join
// them before throwing it on (ordered_parallel.hpp), so the computation
// ends within about one solve or one chunk on every thread, having kept
// nothing.
//
// The flag is a relaxed atomic: a check costs one load, and a stop seen one
// solve late does no harm, since nothing the computation made is used.

#include <atomic>
#include <exception>

namespace corvane {

struct Stopped : std::exception {
    const char* what() const noexcept override { return "the computation was stopped"; }
};

class StopSignal {
public:
    void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> requested_{false};
};

// Throws Stopped when a signal is given and a stop was asked for.
inline void throwIfStopped(const StopSignal* signal) {
    if (signal != nullptr && signal->requested()) throw Stopped();
}

}  // namespace corvane
