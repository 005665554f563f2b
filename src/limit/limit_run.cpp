/*
 * Carries one run from the arguments to its exit status. The options, the parameter and the search
 * settings are settled first and gathered in a RunDescription, which supplies both the search's
 * request and the writers. The search then hands its curve to the writers stretch by stretch, so
 * no whole curve is held here. Unusable input ends the run with 2 before a writer exists, lack of
 * room with 3, and failed writes are gathered into 1 at the end.
 */
#include "limit/limit_run.hpp"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "files/replaced_files.hpp"
#include "group/cusp_parameter.hpp"
#include "limit/limit_files.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "limit/limit_version.hpp"
#include "limit/search_budget.hpp"
#include "resources/available_cpus.hpp"

namespace corvane::limit {

namespace {

// Percentages in steps of ten on one line of err, shown only once the run
// has taken a second.
class Progress {
public:
    // The time runs from construction, so a Progress is made just before the search it reports on.
    explicit Progress(std::ostream& err) : err_(err), start_(std::chrono::steady_clock::now()) {}
    // Ends the line also when the search stops early or throws, so that later messages do not run
    // on from the percentages.
    ~Progress() {
        if (shown_) err_ << " done\n" << std::flush;
    }
    void operator()(std::size_t done, std::size_t total) {
        // Rounds down: 37 of 50 gives 7. total must not be 0; searchLimitSet reports part i + 1 of
        // all parts, so it is at least 1.
        const int tenths = static_cast<int>(10 * done / total);
        if (!shown_) {
            if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
            shown_ = true;
            err_ << "corvane-limit: searching";
        }
        // next_ remembers what has been printed. If the line first appears at 37 of 50, the steps
        // 0% to 70% come at once. The loop stops after 90%, and the destructor's "done" stands for
        // the rest.
        for (; next_ <= tenths && next_ < 10; ++next_) err_ << ' ' << next_ * 10 << '%';
        err_ << std::flush;
    }

private:
    std::ostream& err_;
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
    int next_ = 0;
};

// The settings the search's stops tell to change, as switches.
const BudgetSettingNames switchNames{"-threads", "-eps", "-window", "-levmax"};

}  // namespace

int runLimit(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    LimitOptions options;
    if (!parseLimitOptions(argc, argv, options, err)) return 2;
    if (options.help || options.version) {
        if (options.help) {
            printLimitUsage(out);
        } else {
            out << "corvane-limit " << limitVersion() << "\n" << limitLicenseLine() << "\n";
        }
        // Buffered text may fail only when it is flushed, so the stream is tested afterwards.
        out.flush();
        if (out) return 0;
        err << "corvane-limit: cannot write the " << (options.help ? "help" : "version")
            << " to standard output\n";
        return 1;
    }

    // No output may replace the data file or another output, also through
    // links (replaced_files.hpp).
    const std::optional<std::string> clash = replacedFileClash(
        {{"the data file of -data", options.dataFile}},
        {{"-text", options.textFile}, {"-ps", options.psFile}, {"-svg", options.svgFile}});
    if (clash) {
        err << "corvane-limit: " << *clash << "\n";
        return 2;
    }

    RunDescription run;
    run.cusp = options.cusp;
    // The parser lets through exactly one of mu and cusp, so options.cusp holds a value in both
    // branches below.
    if (options.mu) {
        run.mu = *options.mu;
    } else if (!options.dataFile.empty()) {
        std::string why;
        if (!cuspFromDataFile(options.dataFile, *options.cusp, run.mu, why)) {
            err << "corvane-limit: " << why << "\n";
            return 2;
        }
    } else {
        run.mu = cuspByFareyWalk(*options.cusp);
    }
    {
        std::string why;
        if (!settleSearch(options, run.mu, run.window, run.epsilon, run.levmax, why)) {
            err << "corvane-limit: " << why << "\n";
            return 2;
        }
    }

    LimitSetRequest request;
    request.mu = run.mu;
    request.cusp = run.cusp;
    request.epsilon = run.epsilon;
    request.window = run.window;
    request.levmax = run.levmax;
    request.threads = options.threads;
    // The budget needs the real number of threads, while the request keeps the option as given,
    // because searchLimitSet resolves it itself.
    const SearchBudget budget = searchBudget(effectiveThreads(options.threads));
    request.vertexLimit = budget.vertexLimit();
    // Tested before the writers are made, so this way out opens no output file.
    if (budget.leavesNoRoom()) {
        err << "corvane-limit: "
            << noRoomMessage(budget, effectiveThreads(options.threads), switchNames)
            << "; nothing was computed\n";
        return 3;
    }
    // The files are opened before the search and written as it goes; a
    // file that cannot be opened is reported with the others at the end.
    LimitWriters writers(run, {options.textFile, options.psFile, options.svgFile},
                         options.threads);
    LimitSummary summary;
    {
        // The block ends the progress line before any message below is written. request outlives
        // it and its callback refers to progress, so the callback must not be called after the
        // block.
        Progress progress(err);
        request.progress = [&progress](std::size_t done, std::size_t total) {
            progress(done, total);
        };
        summary = searchLimitSet(request, writers);
    }
    // A stop has two causes: the vertex limit was passed, or a writer refused a stretch.
    // outgrown() tells them apart, and the message names either the file that ran out of room or
    // the budget.
    if (summary.stopped) {
        writers.abandon();
        if (const auto& outgrown = writers.outgrown()) {
            err << "corvane-limit: "
                << outgrownMessage(outgrown->role + " " + outgrown->name, outgrown->vertices,
                                   outgrown->room, request, summary, switchNames)
                << "; nothing was written\n";
        } else {
            err << "corvane-limit: " << stoppedMessage(budget, request, summary, switchNames)
                << "; nothing was written\n";
        }
        return 3;
    }
    // Only a warning: the curve is complete enough to be written, and the exit status is left
    // alone.
    if (summary.guarded > 0) {
        err << "corvane-limit: warning: " << summary.guarded
            << " branches reached the depth guard -levmax " << run.levmax
            << " and were ended there (drawn through their special points)\n";
    }

    int status = 0;
    // Goes on after a failure, so every file that could not be written is named; one is enough for
    // status 1.
    for (const auto& [name, written] : writers.finish(summary)) {
        if (written.ok) continue;
        err << "corvane-limit: could not write file " << name << ": " << written.error << "\n";
        status = 1;
    }
    return status;
}

}  // namespace corvane::limit
