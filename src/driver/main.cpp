#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>

#include "driver/run_context.hpp"
#include "output/temporary_registry.hpp"

namespace {

void writeError(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, length);
}

// Anywhere memory runs out (a ray that grows without end, a huge icasteps),
// in any thread: the temporaries go, the user is told, the run fails.
[[noreturn]] void onOutOfMemory() {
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

}  // namespace

int main(int argc, char** argv) {
    const bool outputClosed = standardOutputWasClosed();
    std::set_new_handler(onOutOfMemory);
    std::set_terminate(onTermination);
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
    if (outputClosed) {
        std::cerr << "corvane: could not write to standard output; its lines are lost" << std::endl;
        if (status == 0) status = 1;
    }
    return status;
}
