// The registry of temporaries that the signal handlers remove
// (temporary_registry.hpp states the contract).
//
// Why it is built so: a signal handler may only read memory that is always
// in a consistent state and call async-signal-safe functions. The slots are
// a fixed array of atomic states and path buffers, filled before the state
// says "active", so the handler never sees half a path and never allocates;
// unlink and sigaction are safe there. The handler removes every active
// temporary, restores the default action and raises the signal again, so the
// process ends as it would have (the shell sees 128 + signal).
//
// Failure modes: more files open at once than slots, or a path longer than
// PATH_MAX, make prepare fail, and the writer reports that it cannot create
// the file rather than write one the handlers do not know. A temporary
// created or renamed in another thread while a signal comes is covered by
// InterruptBlock, which holds the signals off for that moment.

#include "files/temporary_registry.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <signal.h>
#include <unistd.h>

namespace corvane {

namespace {

// More slots than files a run ever has open at once (one per writer).
constexpr int slotCount = 16;
constexpr std::size_t pathCapacity = PATH_MAX;

enum SlotState : int { freeSlot = 0, preparedSlot = 1, activeSlot = 2 };

struct Slot {
    std::atomic<int> state{freeSlot};
    char path[pathCapacity];
};

Slot slots[slotCount];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads slot states");

// SIGQUIT (the quit key) too: it ends the process like SIGTERM (with a core dump
// where those are allowed), and would otherwise leave the temporary behind.
constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void onInterrupt(int signal) {
    const int savedErrno = errno;
    removeActiveTemporaries();
    // End by the same signal: its default action, raised again, takes effect
    // as soon as this handler returns and unblocks it.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    errno = savedErrno;
}

void installHandlers() {
    for (const int signal : interruptSignals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        for (const int other : interruptSignals) sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

void installSignalHandling() {
    static std::once_flag once;
    std::call_once(once, installHandlers);
}

void removeActiveTemporaries() {
    for (Slot& slot : slots) {
        if (slot.state.load() == activeSlot) unlink(slot.path);
    }
}

bool TemporarySlot::prepare(const std::string& path) {
    release();
    if (path.size() >= pathCapacity) return false;
    for (int index = 0; index < slotCount; ++index) {
        int expected = freeSlot;
        if (slots[index].state.compare_exchange_strong(expected, preparedSlot)) {
            std::memcpy(slots[index].path, path.c_str(), path.size() + 1);
            index_ = index;
            return true;
        }
    }
    return false;
}

void TemporarySlot::activate() {
    if (index_ >= 0) slots[index_].state.store(activeSlot);
}

void TemporarySlot::release() {
    if (index_ >= 0) slots[index_].state.store(freeSlot);
    index_ = -1;
}

InterruptBlock::InterruptBlock() {
    sigset_t block;
    sigemptyset(&block);
    for (const int signal : interruptSignals) sigaddset(&block, signal);
    pthread_sigmask(SIG_BLOCK, &block, &saved_);
}

InterruptBlock::~InterruptBlock() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace corvane
