#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_context.hpp"
#include "test_support.hpp"

// One run of the program inside the test process, on a fresh run context.
struct InProcessRun {
    std::unique_ptr<corvane::RunContext> context = std::make_unique<corvane::RunContext>();
    int status = 0;
    std::string out;
    std::string err;
};

inline InProcessRun runInProcess(std::vector<std::string> arguments) {
    InProcessRun run;
    const ArgumentVector argv(std::move(arguments));
    std::ostringstream out, err;
    run.status = corvane::runCorvane(*run.context, argv.argc(), argv.argv(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}
