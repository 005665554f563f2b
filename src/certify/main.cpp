#include <iostream>

#include <flint/flint.h>

#include "certify/certify_run.hpp"
#include "files/temporary_registry.hpp"

int main(int argc, char** argv) {
    // Before any file and any thread: an interrupted run removes the
    // temporary of the file it was writing.
    corvane::installSignalHandling();
    const int status = corvane::certify::runCertify(argc, argv, std::cout, std::cerr);
    flint_cleanup_master();
    return status;
}
