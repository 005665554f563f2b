#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <new>

#include "files/temporary_registry.hpp"
#include "limit/limit_run.hpp"

namespace {

// The search stops by itself before its curve outgrows the memory the run
// may use (limit_run.cpp); what is left (an estimate passed, a writer's
// buffer) ends here: the temporary of the file being written goes, the user
// is told, the run fails with the status of the search's stop.
[[noreturn]] void onOutOfMemory() {
    corvane::removeActiveTemporaries();
    const char text[] = "corvane-limit: out of memory: try a larger -eps or a smaller -window\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    // Two malloc arenas for all the search's threads: each thread's own arena
    // would keep the peak of the parts it searched (a part near a parabolic
    // point holds megabytes) long after they were written, about doubling
    // the run's memory on 13 threads, for no measurable gain in time.
    mallopt(M_ARENA_MAX, 2);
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
