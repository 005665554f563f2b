#pragma once

// A computation of the module run on a thread of its own while the calling
// thread, the interpreter's, watches it: every 50 ms it takes the
// interpreter's lock for a moment, runs the pending signal handlers
// (PyErr_CheckSignals, so Ctrl-C raises KeyboardInterrupt there) and hands
// the fraction done to the caller's progress callable. A handler or a
// callable that raises asks the computation to stop (stop_signal.hpp): its
// threads throw Stopped at their next solve, chunk or word, the parallel
// loops join them, and the Python exception is raised once the
// computation's thread is joined too. So an interrupt takes effect within a
// fraction of a second, and nothing of the computation is left running or
// held.
//
// Failures of the computation (out of memory on any of its threads) come
// back to the calling thread as the exception the computation threw. Where
// the system refuses the thread, the computation runs on the calling thread
// unwatched, as before.
//
// The fraction comes from the computation's progress points: the marks of a
// ProgressReporter (the boundary and the rays, a stage each) or the parts of
// the limit search; each stage is an equal share.

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>

#include "boundary/progress_reporter.hpp"
#include "parallel/stop_signal.hpp"

namespace corvane::python {

class WatchedRun {
public:
    // progress: None, or a callable taking the fraction done (0 to 1).
    WatchedRun(pybind11::object progress, int stages);
    WatchedRun(const WatchedRun&) = delete;
    WatchedRun& operator=(const WatchedRun&) = delete;

    // For the computation: the stop to check and where to report.
    const StopSignal* stop() const { return &stop_; }
    ProgressReporter* reporter() { return &reporter_; }
    // Stage `stage` (from 0) is `done` of `total` through.
    void setFraction(int stage, double done, double total);

    // Runs compute (which must not touch the interpreter) as described
    // above; called with the interpreter's lock held. Throws the Python
    // exception of an interrupt or of the callable, or rethrows compute's.
    void run(const std::function<void()>& compute);

private:
    // Marks in thousandths, each setting the fraction of its stage.
    class Reporter : public ProgressReporter {
    public:
        explicit Reporter(WatchedRun& run) : run_(run) { steps = 1000; }
        void show() override;
        void finish() override;

    private:
        WatchedRun& run_;
        int stage_ = -1;
    };

    // The callable's and the signal handlers' turn, with the lock held;
    // false once one of them has raised (the error is then fetched).
    bool poll();

    pybind11::object progress_;
    int stages_;
    StopSignal stop_;
    Reporter reporter_;
    std::atomic<double> fraction_{0.0};
    double shown_ = -1.0;
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* trace_ = nullptr;
};

}  // namespace corvane::python
