// The limit set of corvane-limit's library: the arguments read by that
// program's own command-line reader (so every refusal is its message), the
// parameter found as the program finds it (given, the cusp of p/q from a data
// file, or the cusp by the Farey walk), the program's defaults for the
// window, epsilon and depth guard, the program's memory budget and vertex
// guard (its stop a MemoryError naming the keywords to change), and the
// search without the interpreter's lock, watched for interrupts and progress
// (watched_run.hpp).

#include <pybind11/stl.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "group/cusp_parameter.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "limit/search_budget.hpp"
#include "resources/available_cpus.hpp"
#include "python/binding.hpp"
#include "python/numpy_arrays.hpp"
#include "python/watched_run.hpp"

namespace corvane::python {

namespace {

// "corvane-limit: WHY (corvane-limit -h lists the options)" as WHY.
std::string refusal(const std::string& text) {
    std::string why = text.substr(0, text.find('\n'));
    const std::string prefix = "corvane-limit: ";
    const std::string hint = " (corvane-limit -h lists the options)";
    if (why.starts_with(prefix)) why.erase(0, prefix.size());
    if (why.ends_with(hint)) why.erase(why.size() - hint.size());
    return why;
}

// The settings the search's stops tell to change, as keywords.
const limit::BudgetSettingNames keywordNames{"threads", "epsilon", "window", "levmax"};

[[noreturn]] void raiseMemoryError(const std::string& message) {
    PyErr_SetString(PyExc_MemoryError, message.c_str());
    throw py::error_already_set();
}

// arguments: the program's switches for the parameter and the search (-mu,
// -cusp, -data, -eps, -window, -levmax, -threads), as text.
py::dict limitSet(const std::vector<std::string>& arguments, py::object progress) {
    // The reader wants an output named; none is written.
    std::vector<std::string> words{"corvane-limit"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.insert(words.end(), {"-text", "unused"});
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    limit::LimitOptions options;
    std::ostringstream err;
    if (!limit::parseLimitOptions(static_cast<int>(argv.size()), argv.data(), options, err)) {
        throw std::invalid_argument(refusal(err.str()));
    }

    limit::LimitSetRequest request;
    request.cusp = options.cusp;
    if (options.mu) {
        request.mu = *options.mu;
    } else if (!options.dataFile.empty()) {
        std::string why;
        if (!limit::cuspFromDataFile(options.dataFile, *options.cusp, request.mu, why)) {
            throw std::invalid_argument(why);
        }
    } else {
        py::gil_scoped_release unlocked;
        request.mu = limit::cuspByFareyWalk(*options.cusp);
    }
    {
        std::string why;
        if (!limit::settleSearch(options, request.mu, request.window, request.epsilon,
                                 request.levmax, why)) {
            throw std::invalid_argument(why);
        }
    }
    request.threads = options.threads;
    // The search's threads, and the thread it runs on here besides the
    // interpreter's (watched_run.hpp), with a stack and an arena of its own.
    const int threads = effectiveThreads(options.threads);
    const limit::SearchBudget budget = limit::searchBudget(threads + 1);
    request.vertexLimit = budget.vertexLimit();
    if (budget.leavesNoRoom()) {
        raiseMemoryError(limit::noRoomMessage(budget, threads, keywordNames) +
                         "; nothing was computed");
    }

    WatchedRun watched(std::move(progress), 1);
    request.stop = watched.stop();
    request.progress = [&watched](std::size_t done, std::size_t total) {
        watched.setFraction(0, static_cast<double>(done), static_cast<double>(total));
    };
    limit::LimitSet set;
    watched.run([&] { set = limit::computeLimitSet(request); });
    if (set.stopped) raiseMemoryError(limit::stoppedMessage(budget, request, set, keywordNames));

    py::dict result;
    result["mu"] = toStd(request.mu);
    result["cusp"] = options.cusp ? py::object(py::make_tuple(options.cusp->p, options.cusp->q))
                                  : py::object(py::none());
    result["epsilon"] = request.epsilon;
    const limit::Window& w = request.window;
    result["window"] = py::make_tuple(w.left, w.bottom, w.right, w.top);
    result["levmax"] = request.levmax;
    result["vertices"] = ownedComplexArray(std::move(set.vertices));
    result["piece_starts"] =
        arrayOf<IntArray>(set.pieceStarts.size(), [&](std::size_t i) { return set.pieceStarts[i]; });
    result["error_bound"] = set.errorBound;
    result["nodes"] = set.nodes;
    result["branches"] = set.branches;
    result["pruned"] = set.pruned;
    result["guarded"] = set.guarded;
    result["deepest"] = set.deepest;
    return result;
}

}  // namespace

void bindLimitSet(py::module_& module) {
    module.def("_limit_set", &limitSet, py::arg("arguments"), py::arg("progress"));
}

}  // namespace corvane::python
