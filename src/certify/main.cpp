#include <iostream>

#include <flint/flint.h>

#include "certify/certify_run.hpp"

int main(int argc, char** argv) {
    const int status = corvane::certify::runCertify(argc, argv, std::cout, std::cerr);
    flint_cleanup_master();
    return status;
}
