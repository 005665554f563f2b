#pragma once

#include <string>

#include <signal.h>

namespace corvane {

// The temporaries that result files are written under, known to the signal
// handlers: on SIGINT, SIGTERM, SIGHUP or SIGQUIT every temporary still open is
// removed and the process then ends by that same signal (so the shell sees
// 128 + signal). The handler only reads prepared slots and calls unlink, both
// safe in a signal handler; paths are copied into their slot before the file
// is created, and creation and removal run with these signals blocked, so
// that no temporary exists without its slot being marked.
//
// installSignalHandling also ignores SIGXFSZ, so that a write beyond a file
// size limit (ulimit -f) fails with EFBIG and is reported like any other
// write error. A signal that was ignored when the program started (a run
// under nohup) stays ignored. SIGPIPE keeps its default, so that a run whose
// standard output is a pipe with no reader ends by it; OutputFile keeps it
// from ending the run when a file target is such a pipe (PipeSignalBlock).

// Called once by each program's main, at its start, before any thread and
// any file: the handlers are process-wide, so a library (a test, a Python
// module) that writes files through OutputFile keeps the handlers of its
// host. Without them, files are still replaced whole and a failed run leaves
// no temporary; only a temporary open when a signal ends the process stays.
// Idempotent.
void installSignalHandling();

class TemporarySlot {
public:
    TemporarySlot() = default;
    TemporarySlot(const TemporarySlot&) = delete;
    TemporarySlot& operator=(const TemporarySlot&) = delete;
    ~TemporarySlot() { release(); }

    // Takes a free slot and copies path into it. False when the path is
    // longer than any file name the system accepts or every slot is taken.
    bool prepare(const std::string& path);
    // The file now exists: a signal removes it from here on.
    void activate();
    // The file is gone or has been renamed: forget it.
    void release();

private:
    int index_ = -1;
};

// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT for the lifetime of the guard (this
// thread), so that a file's creation or rename and its slot change together.
class InterruptBlock {
public:
    InterruptBlock();
    ~InterruptBlock();
    InterruptBlock(const InterruptBlock&) = delete;
    InterruptBlock& operator=(const InterruptBlock&) = delete;

private:
    sigset_t saved_;
};

// Removes every active temporary now; safe in a signal handler and in a
// handler for lack of memory.
void removeActiveTemporaries();

}  // namespace corvane
