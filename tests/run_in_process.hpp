#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_context.hpp"

// One run of the program inside the test process, on a fresh run context.
struct InProcessRun {
    std::unique_ptr<corvane::RunContext> context = std::make_unique<corvane::RunContext>();
    int status = 0;
    std::string out;
    std::string err;
};

inline InProcessRun runInProcess(std::vector<std::string> arguments) {
    InProcessRun run;
    arguments.insert(arguments.begin(), "corvane");
    std::vector<const char*> argv;
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out, err;
    run.status = corvane::runCorvane(*run.context, static_cast<int>(argv.size()), argv.data(),
                                     out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}
