#include "limit/limit_run.hpp"

#include <chrono>
#include <cmath>
#include <string>

#include "files/output_target.hpp"
#include "files/text_data_reader.hpp"
#include "limit/cusp_parameter.hpp"
#include "limit/limit_files.hpp"
#include "limit/limit_options.hpp"
#include "limit/limit_search.hpp"
#include "limit/limit_version.hpp"

namespace corvane::limit {

namespace {

// The cusp of p/q from a corvane text data file's boundary block, matched by
// value (2/4 stands for 1/2); false after a message on err.
bool cuspFromFile(const std::string& file, const Fraction& cusp, Complex& mu, std::ostream& err) {
    TextDataError error;
    bool found = false;
    const bool read = readBoundaryBlock(
        file,
        [&](const BoundaryRecord& record) {
            if (!found && record.q > 0 && sameValue(Fraction{record.p, record.q}, cusp)) {
                mu = {record.x, record.y};
                found = true;
            }
        },
        error);
    if (!read) {
        err << "corvane-limit: data file " << error.describe() << "\n";
        return false;
    }
    if (!found) {
        err << "corvane-limit: data file " << file << " holds no cusp of " << cusp.p << '/'
            << cusp.q << "\n";
        return false;
    }
    return true;
}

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

}  // namespace

int runLimit(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    LimitOptions options;
    if (!parseLimitOptions(argc, argv, options, err)) return 2;
    if (options.help) {
        printLimitUsage(out);
        out.flush();
        return out ? 0 : 1;
    }
    if (options.version) {
        out << "corvane-limit " << limitVersion() << "\n" << std::flush;
        return out ? 0 : 1;
    }

    // Two outputs that would replace one file, also through links.
    const std::string* files[] = {&options.textFile, &options.psFile, &options.svgFile};
    const char* switches[] = {"-text", "-ps", "-svg"};
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            if (files[a]->empty() || files[b]->empty()) continue;
            if (sameReplacedFile(resolveOutputTarget(*files[a]),
                                 resolveOutputTarget(*files[b]))) {
                err << "corvane-limit: " << switches[a] << ' ' << *files[a] << " and "
                    << switches[b] << ' ' << *files[b]
                    << " name the same file; nothing was computed\n";
                return 2;
            }
        }
    }

    RunDescription run;
    run.cusp = options.cusp;
    if (options.mu) {
        run.mu = *options.mu;
    } else if (!options.dataFile.empty()) {
        if (!cuspFromFile(options.dataFile, *options.cusp, run.mu, err)) return 2;
    } else {
        run.mu = cuspByFareyWalk(*options.cusp);
    }
    if (!std::isfinite(run.mu.re) || !std::isfinite(run.mu.im)) {
        err << "corvane-limit: the parameter is not a finite number\n";
        return 2;
    }
    run.window = options.window ? *options.window : defaultWindow(run.mu);
    run.epsilon = options.epsilon ? *options.epsilon : defaultEpsilon(run.window);
    run.levmax = options.levmax ? *options.levmax
                                : defaultLevmax(run.epsilon,
                                                run.cusp ? run.cusp->p + run.cusp->q : 0);

    LimitSetRequest request;
    request.mu = run.mu;
    request.cusp = run.cusp;
    request.epsilon = run.epsilon;
    request.window = run.window;
    request.levmax = run.levmax;
    request.threads = options.threads;
    LimitSet set;
    {
        Progress progress(err);
        request.progress = [&progress](std::size_t done, std::size_t total) {
            progress(done, total);
        };
        set = computeLimitSet(request);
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
