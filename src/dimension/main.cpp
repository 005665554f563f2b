/*
 * Runs the dimension program and turns exhausted memory, met in operator new or as an exception,
 * into a message and exit status 3.
 */
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <new>

#include "dimension/dimension_run.hpp"

namespace {

[[noreturn]] void onOutOfMemory() {
    const char text[] = "corvane-dimension: out of memory: try fewer -digits\n";
    // A direct write needs no heap, which is exhausted here.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(onOutOfMemory);
    try {
        return corvane::dimension::runDimension(argc, argv, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        onOutOfMemory();
    } catch (const std::length_error&) {
        onOutOfMemory();
    }
}
