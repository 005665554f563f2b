#include <iostream>

#include "files/temporary_registry.hpp"
#include "limit/limit_run.hpp"

int main(int argc, char** argv) {
    // Before any file and any thread: an interrupted run removes the
    // temporary of the file it was writing.
    corvane::installSignalHandling();
    return corvane::limit::runLimit(argc, argv, std::cout, std::cerr);
}
