// corvane's main: what the process sets up before a run and how it ends
// when something goes wrong outside the run's own checks.
//
// In this order: closed standard descriptors are filled with /dev/null (a
// closed one would otherwise be handed to the first result file, and console
// lines would land in it); running out of memory and an unexpected exception
// get handlers that remove the temporaries and say so on standard error; the
// address space is capped at what the run may take (available_memory.hpp), so
// that a run outgrowing the machine fails with a message instead of being
// killed by the kernel with its temporaries left; the signal handling is
// installed once, before any file or thread (temporary_registry.hpp). Then
// the run itself, runCorvane, on the one program-wide RunContext.
//
// Failure modes: the out-of-memory and termination handlers may run in any
// thread, so they use only what is safe there (write, unlink, _exit,
// abort); when several threads run out at once, one reports and the others
// wait. The cap is left off under the sanitizers, which reserve terabytes of
// address space.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>

#include "driver/run_context.hpp"
#include "files/temporary_registry.hpp"
#include "resources/available_cpus.hpp"
#include "resources/available_memory.hpp"

namespace {

void writeError(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, length);
}

// Anywhere memory runs out (a ray that grows without end, a huge icasteps),
// in any thread: the temporaries go, the user is told, the run fails. When
// several threads run out at once, the first says so and ends the process;
// the others wait for that, so the message comes once.
[[noreturn]] void onOutOfMemory() {
    static std::atomic_flag reported = ATOMIC_FLAG_INIT;
    if (reported.test_and_set()) {
        for (;;) pause();
    }
    corvane::removeActiveTemporaries();
    writeError("corvane: out of memory: the run needs more memory than it may take\n");
    _exit(1);
}

[[noreturn]] void onTermination() {
    corvane::removeActiveTemporaries();
    writeError("corvane: ended by an unexpected internal error\n");
    std::abort();
}

// A closed standard descriptor would be handed to the first file opened, and
// console lines would land in a result file. Each is taken by /dev/null
// instead; a closed standard output is remembered, since what the run prints
// there is lost.
bool standardOutputWasClosed() {
    bool outputClosed = false;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        if (descriptor == STDOUT_FILENO) outputClosed = true;
        const int filler = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (filler >= 0 && filler != descriptor) {
            dup2(filler, descriptor);
            close(filler);
        }
    }
    return outputClosed;
}

// Linux promises memory it may not have; a run that outgrows the machine
// (a ray that never ends) would be killed by the kernel without a word and
// with its temporaries left behind. Capped at what it may take, the
// allocation fails instead and onOutOfMemory says so. The sanitizers reserve
// terabytes of address space and keep their own checks.
void capAddressSpace() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const std::optional<std::uint64_t> used = corvane::addressSpaceInUse();
    if (!used) return;
    const std::uint64_t cap = corvane::addressSpaceCap(
        *used, corvane::availableMemory().bytes, corvane::availableCpus());
    if (cap == UINT64_MAX) return;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= cap) return;
    limit.rlim_cur = cap;
    setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // What goes to a standard output that was closed is lost: the run then
    // ends as one whose console could not be written.
    if (standardOutputWasClosed()) std::cout.setstate(std::ios::badbit);
    std::set_new_handler(onOutOfMemory);
    std::set_terminate(onTermination);
    capAddressSpace();
    corvane::installSignalHandling();
    static corvane::RunContext context;
    int status = 0;
    try {
        status = corvane::runCorvane(context, argc, argv, std::cout, std::cerr);
    } catch (const std::length_error&) {
        // A size beyond what any container can hold: out of memory as well.
        onOutOfMemory();
    } catch (const std::bad_alloc&) {
        onOutOfMemory();
    }
    return status;
}
