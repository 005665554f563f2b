#include <unistd.h>

#include <cstring>
#include <iostream>
#include <new>

#include "files/temporary_registry.hpp"
#include "limit/limit_run.hpp"

namespace {

// A search at a small epsilon can outgrow memory: the temporary of the file
// being written goes, the user is told, the run fails.
[[noreturn]] void onOutOfMemory() {
    corvane::removeActiveTemporaries();
    const char text[] = "corvane-limit: out of memory: try a larger -eps or a smaller -window\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file and any thread: an interrupted run removes the
    // temporary of the file it was writing.
    corvane::installSignalHandling();
    std::set_new_handler(onOutOfMemory);
    try {
        return corvane::limit::runLimit(argc, argv, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        onOutOfMemory();
    } catch (const std::length_error&) {
        onOutOfMemory();
    }
}
