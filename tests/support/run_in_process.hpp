#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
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

// configure may change the fresh context before the run, as a switch cannot.
inline InProcessRun runInProcess(std::vector<std::string> arguments,
                                 const std::function<void(corvane::RunContext&)>& configure = {}) {
    InProcessRun run;
    if (configure) configure(*run.context);
    const ArgumentVector argv(std::move(arguments));
    std::ostringstream out, err;
    run.status = corvane::runCorvane(*run.context, argv.argc(), argv.argv(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// An in-process run with all five output files on, and their bytes by the
// one letter each file is named after.
struct EveryOutputRun : InProcessRun {
    std::map<std::string, std::string> files;
};

// The files are prefix followed by their letter, given by relative names in
// dir, so that the console lines do not depend on the directory.
inline EveryOutputRun runWithEveryOutput(
    const ScratchDirectory& dir, std::vector<std::string> arguments,
    const std::function<void(corvane::RunContext&)>& configure, const std::string& prefix = "") {
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {"-mathematica", "m"}, {"-text", "t"}, {"-ps", "p"}, {"-tda", "d"}, {"-ica", "c"}};
    for (const auto& [option, name] : outputs) {
        arguments.push_back(option);
        arguments.push_back(prefix + name);
    }
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EveryOutputRun run{{runInProcess(std::move(arguments), configure)}, {}};
    std::filesystem::current_path(previous);
    for (const auto& [option, name] : outputs) run.files[name] = readFile(dir / (prefix + name));
    return run;
}
