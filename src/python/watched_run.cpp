/*
 * Runs a computation on a worker thread while the calling thread wakes at intervals to poll for
 * signals and report progress. The worker passes its fraction through an atomic, and its end and
 * any exception through run's locals. A Python error met by poll is parked in type_, value_ and
 * trace_, and run raises it only after the worker is joined and the interpreter's lock is held
 * again.
 */
#include "python/watched_run.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace py = pybind11;

namespace corvane::python {

WatchedRun::WatchedRun(py::object progress, int stages)
    : progress_(std::move(progress)), stages_(std::max(stages, 1)), reporter_(*this) {}

void WatchedRun::setFraction(int stage, double done, double total) {
    // Stage 1 of 2 at 500 of 1000 gives (1 + 0.5) / 2 = 0.75; a total of 0 counts as nothing done.
    const double within = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 0.0;
    fraction_.store(std::min(1.0, (stage + within) / stages_), std::memory_order_relaxed);
}

void WatchedRun::Reporter::show() {
    // A mark count of 0 opens the next stage; stage_ starts at -1, so the first becomes stage 0.
    if (marks == 0) ++stage_;
    run_.setFraction(stage_, marks, steps);
}

void WatchedRun::Reporter::finish() { run_.setFraction(stage_, 1, 1); }

bool WatchedRun::poll() {
    if (PyErr_CheckSignals() != 0) {
        PyErr_Fetch(&type_, &value_, &trace_);
        return false;
    }
    if (progress_.is_none()) return true;
    const double fraction = fraction_.load(std::memory_order_relaxed);
    if (fraction == shown_) return true;
    shown_ = fraction;
    PyObject* result = PyObject_CallOneArg(progress_.ptr(), py::float_(fraction).ptr());
    if (result == nullptr) {
        PyErr_Fetch(&type_, &value_, &trace_);
        return false;
    }
    Py_DECREF(result);
    return true;
}

void WatchedRun::run(const std::function<void()>& compute) {
    std::exception_ptr raised;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    auto body = [&] {
        try {
            compute();
        } catch (...) {
            raised = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        ended.notify_all();
    };
    bool watching = true;
    {
        py::gil_scoped_release unlocked;
        std::thread worker;
        try {
            worker = std::thread(body);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        if (!worker.joinable()) {
            body();
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return finished; })) {
                // After a failed poll only the wait goes on: another poll could overwrite the
                // parked error.
                if (!watching) continue;
                // Dropped before the interpreter's lock is taken, so that the worker can set
                // finished while a slow callable runs.
                lock.unlock();
                {
                    py::gil_scoped_acquire locked;
                    watching = poll();
                }
                if (!watching) stop_.request();
                lock.lock();
            }
            lock.unlock();
            worker.join();
        }
    }
    // The Python error goes first, since the stop it requested may itself have made compute throw.
    if (type_ != nullptr) {
        PyErr_Restore(type_, value_, trace_);
        type_ = value_ = trace_ = nullptr;
        throw py::error_already_set();
    }
    if (raised) std::rethrow_exception(raised);
    if (!progress_.is_none() && shown_ != 1.0) {
        fraction_.store(1.0);
        if (!poll()) {
            PyErr_Restore(type_, value_, trace_);
            type_ = value_ = trace_ = nullptr;
            throw py::error_already_set();
        }
    }
}

}  // namespace corvane::python
