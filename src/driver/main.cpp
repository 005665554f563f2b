#include <iostream>

#include "driver/run_context.hpp"

// One run per invocation; the context lives until the process ends, as the
// program-wide instances of a run always have.
int main(int argc, char** argv) {
    static corvane::RunContext context;
    return corvane::runCorvane(context, argc, argv, std::cout, std::cerr);
}
