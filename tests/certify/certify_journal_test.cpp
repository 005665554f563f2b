// -journal through the built programs: a run killed by SIGKILL at a random
// moment and started again with its journal writes the report, the digits,
// the Mathematica list and the summary byte for byte as an uninterrupted
// run, and its journal then holds each point once (so nothing proved before
// was proved again); a damaged tail is cut off and proved again; a journal
// is refused for another data file and for other options, and left as it
// was.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "journal_records.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

namespace {

const std::vector<std::string> resultFiles = {"report.txt", "digits.txt", "list.m"};

std::vector<std::string> runArguments(const std::string& journal) {
    std::vector<std::string> args = {"-threads", "2",        "-digits",     "25",
                                     "-report",  "report.txt", "-out",      "digits.txt",
                                     "-mathematica", "list.m"};
    if (!journal.empty()) {
        args.push_back("-journal");
        args.push_back(journal);
    }
    args.push_back("run.txt");
    return args;
}

std::string commandLine(const std::vector<std::string>& args) {
    std::string command = shellQuote(CORVANE_CERTIFY_BINARY);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    return command;
}

struct Outputs {
    int status = -1;
    std::string summary;
    std::vector<std::string> files;
};

Outputs outputsOf(const BinaryRun& run, const ScratchDirectory& dir) {
    Outputs o{run.status, run.out, {}};
    for (const auto& name : resultFiles) o.files.push_back(readFile(dir / name));
    return o;
}

class CertifyJournal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(runBinary({"-qmax", "40", "-rayqmax", "8", "-text", "run.txt"}, dir).status, 0);
        const auto start = std::chrono::steady_clock::now();
        reference = outputsOf(runCertifyBinary(runArguments(""), dir), dir);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(reference.status, 0) << reference.summary;
        // the points, one report line each
        std::istringstream in(reference.files[0]);
        std::string line;
        while (std::getline(in, line)) {
            ++points;
            if (line.rfind("cusp ", 0) == 0) ++cusps;
        }
        ASSERT_GT(cusps, 100u);
        ASSERT_GT(points, cusps);
        for (const auto& name : resultFiles) std::filesystem::remove(dir / name);
    }

    ScratchDirectory dir;
    Outputs reference;
    double seconds = 0.0;
    std::size_t points = 0, cusps = 0;
};

TEST_F(CertifyJournal, AKilledRunResumedWritesTheSameBytes) {
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> anywhere(0.02, 1.0);
    for (const double fraction : {0.15, 0.5, 0.85, anywhere(random)}) {
        std::filesystem::remove(dir / "run.jrn");
        for (const auto& name : resultFiles) std::filesystem::remove(dir / name);
        const double delay = fraction * seconds;
        const BinaryRun killed = runCommand(commandLine(runArguments("run.jrn")) + " & pid=$!; sleep " +
                                                std::to_string(delay) + "; kill -KILL $pid; wait $pid; exit 0",
                                            dir);
        ASSERT_EQ(killed.status, 0) << killed.err;
        const Outputs resumed = outputsOf(runCertifyBinary(runArguments("run.jrn"), dir), dir);
        EXPECT_EQ(resumed.status, reference.status) << "killed after " << delay << " s";
        EXPECT_EQ(resumed.summary, reference.summary) << "killed after " << delay << " s";
        EXPECT_EQ(resumed.files, reference.files) << "killed after " << delay << " s";
        expectEachPointOnce(readFile(dir / "run.jrn"), points, cusps);
    }
}

TEST_F(CertifyJournal, ADamagedTailIsProvedAgain) {
    ASSERT_EQ(runCertifyBinary(runArguments("run.jrn"), dir).status, 0);
    const std::string whole = readFile(dir / "run.jrn");
    // cases: a line cut in two, a line whose text no longer matches its
    // hash, and bytes of another kind at the end
    const std::size_t cut = whole.size() / 2;
    std::string flipped = whole.substr(0, cut);
    const std::size_t lineStart = flipped.rfind('\n') + 1;
    std::string changed = whole;
    const std::size_t tab = changed.find('\t', changed.find('\n', lineStart) + 1);
    changed[tab + 1] = changed[tab + 1] == '9' ? '8' : '9';
    for (const std::string& damaged :
         {whole.substr(0, cut), changed, whole.substr(0, lineStart) + std::string("\x01\x02garbage", 9)}) {
        std::ofstream(dir / "run.jrn", std::ios::binary | std::ios::trunc) << damaged;
        for (const auto& name : resultFiles) std::filesystem::remove(dir / name);
        const Outputs resumed = outputsOf(runCertifyBinary(runArguments("run.jrn"), dir), dir);
        EXPECT_EQ(resumed.summary, reference.summary);
        EXPECT_EQ(resumed.files, reference.files);
        expectEachPointOnce(readFile(dir / "run.jrn"), points, cusps);
    }
}

TEST_F(CertifyJournal, RefusedForAnotherFileOrOtherOptions) {
    ASSERT_EQ(runCertifyBinary(runArguments("run.jrn"), dir).status, 0);
    const std::string journal = readFile(dir / "run.jrn");
    // another data file: one point's last digit changed
    std::string other = readFile(dir / "run.txt");
    const std::size_t at = other.find("points in total");
    const std::size_t digit = other.find('\n', other.find('\n', other.find('\n', at) + 1) + 1) - 1;
    other[digit] = other[digit] == '1' ? '2' : '1';
    std::ofstream(dir / "other.txt", std::ios::binary) << other;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"-journal", "run.jrn", "other.txt"}, "belongs to another data file than other.txt"},
        {{"-noidentify", "-journal", "run.jrn", "run.txt"}, "was written with other options"},
        {{"-journal", "run.jrn", "run.txt"}, "was written with other options"},  // no -digits
        {{"-journal", "run.txt", "run.txt"}, "-journal"},  // would replace the data file
        {{"-journal", "j.jrn", "-cusp", "1/3"}, "-cusp keeps no journal"},
    };
    for (const Case& c : cases) {
        const BinaryRun run = runCertifyBinary(c.args, dir);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("corvane-certify: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(readFile(dir / "run.jrn"), journal) << c.message;
    }
    // A file that is no journal is refused and kept.
    std::ofstream(dir / "notes.txt") << "my notes\n";
    const BinaryRun run = runCertifyBinary({"-journal", "notes.txt", "run.txt"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is not a corvane-certify journal"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(dir / "notes.txt"), "my notes\n");
}

}  // namespace
