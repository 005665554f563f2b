#include <iostream>

#include "driver/run_context.hpp"

int main(int argc, char** argv) {
    static corvane::RunContext context;
    return corvane::runCorvane(context, argc, argv, std::cout, std::cerr);
}
