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
#include "resources/available_cpus.hpp"
#include "resources/available_memory.hpp"
#include "resources/byte_size.hpp"

namespace corvane::limit {

namespace {

// Percentages in steps of ten on one line of err, shown only once the run
// has taken a second.
class Progress {
public:
    explicit Progress(std::ostream& err) : err_(err), start_(std::chrono::steady_clock::now()) {}
    ~Progress() {
        if (shown_) err_ << " done\n" << std::flush;
    }
    void operator()(std::size_t done, std::size_t total) {
        const int tenths = static_cast<int>(10 * done / total);
        if (!shown_) {
            if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
            shown_ = true;
            err_ << "corvane-limit: searching";
        }
        for (; next_ <= tenths && next_ < 10; ++next_) err_ << ' ' << next_ * 10 << '%';
        err_ << std::flush;
    }

private:
    std::ostream& err_;
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false;
    int next_ = 0;
};

// What a kept vertex costs at the run's peak: 16 bytes in the vector of the
// part that found it, which may hold up to twice that while it grows; 16 in
// the gathered curve, made while the parts' vectors are still held; a byte
// in the text writer's marks of where pieces start; and a margin for the
// rest of the heap's overhead.
constexpr std::uint64_t bytesPerVertex = 64;
// What the run holds beside its vertices: the program, the special points,
// the writers' buffers.
constexpr std::uint64_t fixedBytes = std::uint64_t{64} << 20;
// Fewer vertices than this draw no picture worth a search: the run is
// refused before it starts.
constexpr std::uint64_t minimumVertices = 1000;

// The memory the search may fill with vertices (bytes), out of the memory
// the run may use (room, from source).
struct SearchBudget {
    std::uint64_t bytes = UINT64_MAX;  // UINT64_MAX: no limit found
    std::uint64_t room = UINT64_MAX;
    std::string source;
};

SearchBudget searchBudget(int threads) {
    const MemoryBudget room = availableMemory();
    SearchBudget budget{room.bytes, room.bytes, room.source};
    if (room.addressSpace != UINT64_MAX) {
        // Under ulimit -v every started thread's stack and arena count in full.
        const std::uint64_t mapped = startedThreadsAddressRoom(threads);
        const std::uint64_t left = room.addressSpace > mapped ? room.addressSpace - mapped : 0;
        if (left < budget.bytes) {
            budget = {left, room.addressSpace, "the limit on the process's address space, ulimit -v"};
        }
    }
    if (budget.bytes != UINT64_MAX) {
        budget.bytes = budget.bytes > fixedBytes ? budget.bytes - fixedBytes : 0;
    }
    return budget;
}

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
    const SearchBudget budget = searchBudget(effectiveThreads(options.threads));
    if (budget.bytes != UINT64_MAX) request.vertexLimit = budget.bytes / bytesPerVertex;
    if (budget.bytes != UINT64_MAX && request.vertexLimit < minimumVertices) {
        err << "corvane-limit: the memory the run may use ("
            << formatBytes(static_cast<long double>(budget.room)) << ", " << budget.source
            << ") leaves no room for the search on " << effectiveThreads(options.threads)
            << " threads; try fewer -threads; nothing was computed\n";
        return 3;
    }
    LimitSet set;
    {
        Progress progress(err);
        request.progress = [&progress](std::size_t done, std::size_t total) {
            progress(done, total);
        };
        set = computeLimitSet(request);
    }
    if (set.stopped) {
        err << "corvane-limit: stopped after " << request.vertexLimit
            << " vertices, all that the memory the run may use holds ("
            << formatBytes(static_cast<long double>(budget.room)) << ", " << budget.source << "); ";
        if (set.guarded > 0) {
            err << set.guarded << " branches reached the depth guard (branches that do not shrink:"
                << " the group may not be discrete at this parameter): try a lower -levmax (now "
                << run.levmax << "), ";
        } else {
            err << "try ";
        }
        err << "a larger -eps (now " << run.epsilon
            << ") or a smaller -window; nothing was written\n";
        return 3;
    }
    if (const std::string fault = vertexBoundFault(set.errorBound, run.epsilon, run.mu);
        !fault.empty()) {
        err << "corvane-limit: " << fault << "\n";
        return 2;
    }
    if (set.guarded > 0) {
        err << "corvane-limit: warning: " << set.guarded
            << " branches reached the depth guard -levmax " << run.levmax
            << " and were ended there (drawn through their special points)\n";
    }

    int status = 0;
    auto report = [&](const std::string& name, const WriteStatus& written) {
        if (written.ok) return;
        err << "corvane-limit: could not write file " << name << ": " << written.error << "\n";
        status = 1;
    };
    if (!options.textFile.empty()) {
        report(options.textFile, writeLimitText(options.textFile, run, set, options.threads));
    }
    if (!options.psFile.empty()) {
        report(options.psFile, writeLimitPostScript(options.psFile, run, set, options.threads));
    }
    if (!options.svgFile.empty()) {
        report(options.svgFile, writeLimitSvg(options.svgFile, run, set, options.threads));
    }
    return status;
}

}  // namespace corvane::limit
