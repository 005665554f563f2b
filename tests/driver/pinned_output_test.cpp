#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_context.hpp"
#include "maskit_matrices.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

// The outputs of a few small real runs are pinned byte for byte in
// tests/data/pinned. They were checked against facts of the Maskit slice that
// do not come from this program (below); a change of any byte is a change of
// the program's results and must come with a regenerated, reviewed pin
// (tests/data/regenerate-pinned.sh).

namespace fs = std::filesystem;

namespace {

const fs::path dataDirectory = CORVANE_TEST_DATA;
const fs::path pinnedDirectory = dataDirectory / "pinned";

struct PinnedRun {
    std::string name;
    std::vector<std::string> arguments;
};

std::vector<PinnedRun> pinnedRuns() {
    std::vector<PinnedRun> runs;
    for (const std::string& line : splitLines(readFile(dataDirectory / "pinned-runs.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        PinnedRun run;
        words >> run.name;
        for (std::string word; words >> word;) run.arguments.push_back(word);
        runs.push_back(run);
    }
    return runs;
}

// The consoles of the runs by name, and the files the runs wrote into dir,
// against the pinned ones: the same names and the same bytes.
void expectThePinnedBytes(const std::map<std::string, std::string>& consoles, const fs::path& dir) {
    std::set<std::string> expected;
    for (const auto& [name, console] : consoles) {
        EXPECT_TRUE(console == readFile(pinnedDirectory / (name + ".console")))
            << "console of run " << name << " differs:\n"
            << console;
        expected.insert(name + ".console");
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        expected.insert(name);
        const fs::path pinned = pinnedDirectory / name;
        ASSERT_TRUE(fs::exists(pinned)) << name << " is written but not pinned";
        EXPECT_TRUE(readFile(entry.path()) == readFile(pinned))
            << name << " differs from its pinned bytes";
    }
    std::set<std::string> pinnedNames;
    for (const auto& entry : fs::directory_iterator(pinnedDirectory)) {
        pinnedNames.insert(entry.path().filename().string());
    }
    EXPECT_EQ(pinnedNames, expected) << "a pinned file is no longer written";
}

TEST(PinnedOutputs, EveryRunGivesThePinnedBytes) {
    const std::vector<PinnedRun> runs = pinnedRuns();
    ASSERT_EQ(runs.size(), 4u);
    ScratchDirectory dir;
    std::map<std::string, std::string> consoles;
    for (const PinnedRun& run : runs) {
        const BinaryRun result = runBinary(run.arguments, dir);
        EXPECT_EQ(result.status, 0) << run.name;
        EXPECT_EQ(result.err, "") << run.name;
        consoles[run.name] = result.out;
    }
    expectThePinnedBytes(consoles, dir.path());
}

// The documented command that regenerates the pins gives them back unchanged.
TEST(PinnedOutputs, RegenerationCommandReproducesThePins) {
    ScratchDirectory dir;
    const std::string command = shellQuote((dataDirectory / "regenerate-pinned.sh").string()) +
                                " " + shellQuote(CORVANE_BINARY) + " " +
                                shellQuote((dir / "pinned").string()) + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::map<std::string, std::string> consoles;
    for (const PinnedRun& run : pinnedRuns()) {
        consoles[run.name] = readFile(dir / "pinned" / (run.name + ".console"));
        fs::remove(dir / "pinned" / (run.name + ".console"));
    }
    expectThePinnedBytes(consoles, dir / "pinned");
}

// The reference kernel on one thread, in-process, gives the same bytes: the
// pins hold for both sides of the seam and for any number of threads.
TEST(PinnedOutputs, ReferenceKernelOnOneThreadGivesThePinnedBytes) {
    ScratchDirectory dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    std::map<std::string, std::string> consoles;
    for (const PinnedRun& run : pinnedRuns()) {
        corvane::RunContext context;
        context.computation.kernel = corvane::TraceKernel::reference;
        context.computation.threads = 1;
        const ArgumentVector argv(run.arguments);
        std::ostringstream console, errors;
        EXPECT_EQ(corvane::runCorvane(context, argv.argc(), argv.argv(), console, errors), 0)
            << run.name;
        EXPECT_EQ(errors.str(), "") << run.name;
        consoles[run.name] = console.str();
    }
    fs::current_path(previous);
    expectThePinnedBytes(consoles, dir.path());
}

// What the facts below are checked on: the records of a text data file.
struct Ray {
    int p = 0, q = 0;
    std::vector<std::complex<double>> points;
};
struct DataFile {
    std::vector<std::pair<std::pair<int, int>, std::complex<double>>> cusps;
    std::vector<Ray> positive, negative;
};

DataFile readDataFile(const fs::path& path) {
    const std::string name = path.filename().string();
    std::istringstream in(readFile(path));
    DataFile file;
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(in, line);
    int count = 0;
    in >> count;
    std::getline(in, line);
    for (int i = 0; i < count; ++i) {
        double x, y;
        int p, q;
        in >> x >> y >> p >> q;
        file.cusps.push_back({{p, q}, {x, y}});
    }
    std::vector<Ray>* section = nullptr;
    while (in >> line) {
        if (line == "pray") section = &file.positive;
        if (line == "nray") section = &file.negative;
        if (line != "newray") continue;
        Ray ray;
        int n = 0;
        in >> n >> ray.p >> ray.q;
        for (int i = 0; i < n; ++i) {
            double x, y;
            in >> x >> y;
            ray.points.push_back({x, y});
        }
        section->push_back(ray);
    }
    EXPECT_FALSE(file.cusps.empty()) << name;
    return file;
}

TEST(PinnedOutputs, MatrixTraceAgreesWithKnownPolynomials) {
    // The trace of W_{1/2} is -mu^2 + 2 mu - 2 and that of W_{1/3} is
    // i mu^3 - 2i mu^2 + 3i mu - 2i.
    const std::complex<double> i{0.0, 1.0};
    for (const std::complex<double> mu : {std::complex<double>(0.3, 1.7), {1.0, 1.0}, {-2, 0.5}}) {
        EXPECT_LT(std::abs(traceByMatrices(1, 2, mu).value - (-mu * mu + 2.0 * mu - 2.0)), 1e-12);
        EXPECT_LT(std::abs(traceByMatrices(1, 3, mu).value -
                           (i * mu * mu * mu - 2.0 * i * mu * mu + 3.0 * i * mu - 2.0 * i)),
                  1e-12);
        EXPECT_LT(std::abs(traceByMatrices(1, 1, mu).value - (-i * mu + 2.0 * i)), 1e-12);
        EXPECT_LT(std::abs(traceByMatrices(0, 1, mu).value - (-i * mu)), 1e-12);
        // The derivatives of the same polynomials.
        EXPECT_LT(std::abs(traceByMatrices(1, 2, mu).derivative - (-2.0 * mu + 2.0)), 1e-12);
        EXPECT_LT(std::abs(traceByMatrices(1, 3, mu).derivative -
                           (3.0 * i * mu * mu - 4.0 * i * mu + 3.0 * i)),
                  1e-12);
        EXPECT_LT(std::abs(traceByMatrices(0, 1, mu).derivative - (-i)), 1e-15);
    }
}

// The facts are checked on the pinned files and on the files that the program
// writes now, so that a fault shows as the fact it breaks.
const fs::path& freshOutputs() {
    static ScratchDirectory dir;
    static const bool made = [] {
        for (const PinnedRun& run : pinnedRuns()) runBinary(run.arguments, dir);
        return true;
    }();
    (void)made;
    return dir.path();
}

std::vector<fs::path> dataFiles(std::initializer_list<const char*> names) {
    std::vector<fs::path> paths;
    for (const fs::path& directory : {pinnedDirectory, freshOutputs()}) {
        for (const char* name : names) paths.push_back(directory / name);
    }
    return paths;
}

TEST(PinnedOutputs, CuspsAreWhereTheTraceIsTwo) {
    for (const fs::path& name : dataFiles({"small.txt", "zoom.txt", "steps.txt"})) {
        const DataFile file = readDataFile(name);
        for (const auto& [fraction, mu] : file.cusps) {
            const int p = fraction.first, q = fraction.second;
            EXPECT_LT(std::abs(traceByMatrices(p, q, mu).value - 2.0), 1e-9)
                << name << " " << p << "/" << q;
            if (p == 1 && q == 2) {
                EXPECT_NEAR(mu.real(), 1.0, 1e-12) << name;
                EXPECT_NEAR(mu.imag(), std::sqrt(3.0), 1e-12) << name;
            }
        }
    }
}

// mu -> 2 - conj(mu) carries the slice onto itself and the cusp of p/q onto
// that of (q - p)/q.
TEST(PinnedOutputs, CuspsAreMirrorImages) {
    for (const fs::path& name : dataFiles({"small.txt", "steps.txt"})) {
        const DataFile file = readDataFile(name);
        int pairs = 0;
        for (const auto& [fraction, mu] : file.cusps) {
            const int p = fraction.first, q = fraction.second;
            if (p == 0) continue;
            const auto mirror = std::find_if(
                file.cusps.begin(), file.cusps.end(),
                [&](const auto& c) { return c.first.first == q - p && c.first.second == q; });
            ASSERT_NE(mirror, file.cusps.end()) << name << " " << p << "/" << q;
            const std::complex<double> image = 2.0 - std::conj(mu);
            EXPECT_LT(std::abs(mirror->second - image), 1e-12) << name << " " << p << "/" << q;
            ++pairs;
        }
        EXPECT_GT(pairs, 20) << name;
    }
}

// Along a ray the trace of its word is real: above 2 and rising on a positive
// ray, falling from 2 to 0 on a negative one.
TEST(PinnedOutputs, TraceIsRealAlongEveryRay) {
    for (const fs::path& name : dataFiles({"small.txt", "zoom.txt", "steps.txt"})) {
        const DataFile file = readDataFile(name);
        EXPECT_FALSE(file.positive.empty()) << name;
        EXPECT_FALSE(file.negative.empty()) << name;
        for (const bool positive : {true, false}) {
            for (const Ray& ray : positive ? file.positive : file.negative) {
                const std::string what = name.string() + (positive ? " positive " : " negative ") +
                                         std::to_string(ray.p) + "/" + std::to_string(ray.q);
                // The positive section starts with the cusp itself.
                std::size_t first = positive ? 1 : 0;
                ASSERT_GT(ray.points.size(), first) << what;
                double previous = 2.0;
                for (std::size_t k = first; k < ray.points.size(); ++k) {
                    const std::complex<double> t =
                        traceByMatrices(ray.p, ray.q, ray.points[k]).value;
                    EXPECT_LT(std::abs(t.imag()), 1e-9 * std::max(1.0, std::abs(t))) << what << k;
                    if (positive) {
                        EXPECT_GT(t.real(), previous) << what << " point " << k;
                    } else {
                        EXPECT_LT(t.real(), previous) << what << " point " << k;
                    }
                    previous = t.real();
                }
                if (!positive) {
                    EXPECT_LT(std::abs(previous), 1e-9) << what << " ends at trace 0";
                }
            }
        }
    }
}

// The targets of a ray's points follow from the step rule alone: the first
// is 2 + initstep (2 - initstep on a negative ray); after each point the step
// doubles when the point moved less than maxacc and halves when it moved more
// than minacc; a negative ray ends with one point of trace 0. The traces of
// the pinned points, by the matrices, must be those targets.
struct StepSettings {
    const char* file;
    double initstep, maxacc, minacc;
};

TEST(PinnedOutputs, RayTargetsFollowTheStepRule) {
    const StepSettings runs[] = {
        {"small.txt", 0.1, 0.1, 0.1},
        {"zoom.txt", 0.1, 0.1, 0.1},
        {"steps.txt", 0.7, 0.02, 0.3},
    };
    for (const StepSettings& run : runs) {
        for (const fs::path& path : dataFiles({run.file})) {
            const DataFile file = readDataFile(path);
            for (const bool positive : {true, false}) {
                for (const Ray& ray : positive ? file.positive : file.negative) {
                    const std::string what = path.string() +
                                             (positive ? " positive " : " negative ") +
                                             std::to_string(ray.p) + "/" + std::to_string(ray.q);
                    const auto cusp = std::find_if(
                        file.cusps.begin(), file.cusps.end(),
                        [&](auto& c) { return c.first.first == ray.p && c.first.second == ray.q; });
                    ASSERT_NE(cusp, file.cusps.end()) << what;
                    std::vector<std::complex<double>> points = ray.points;
                    if (!positive) points.insert(points.begin(), cusp->second);
                    const double sign = positive ? 1.0 : -1.0;
                    const std::size_t last = positive ? points.size() : points.size() - 1;
                    double step = run.initstep;
                    double target = 2.0 + sign * step;
                    for (std::size_t k = 1; k < last; ++k) {
                        const double trace = traceByMatrices(ray.p, ray.q, points[k]).value.real();
                        EXPECT_NEAR(trace, target, 1e-9 * std::max(1.0, std::abs(target)))
                            << what << " point " << k;
                        const double moved = std::abs(points[k] - points[k - 1]);
                        if (moved < run.maxacc) step *= 2.0;
                        if (moved > run.minacc) step *= 0.5;
                        target += sign * step;
                    }
                    if (!positive) {
                        EXPECT_LT(target, 0.0) << what << " stops once the target is below 0";
                        EXPECT_LT(std::abs(traceByMatrices(ray.p, ray.q, points.back()).value),
                                  1e-9)
                            << what;
                    }
                }
            }
        }
    }
}

}  // namespace
