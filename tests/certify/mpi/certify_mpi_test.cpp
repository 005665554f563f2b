// The cluster build through the built programs, as a user runs them:
// mpirun -n 1, 4 and 7 (more ranks than cores allowed) write the report, the
// digits, the Mathematica list and the summary byte for byte as the one
// process started by hand writes them, for corvane's default run and for a
// file of denominators to 200, with threads inside the ranks; a bad option
// or file gives the one process's message, once, and its exit status, and
// every rank ends; a job killed at a random moment (every process of it at
// once, as a batch system's wall-clock limit does) and started again with
// its journal, under mpirun or by hand, writes the same bytes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "journal_records.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

namespace {

// mpirun as this machine needs it: Open MPI refuses root without both
// consent variables, and more ranks than cores without --oversubscribe;
// its binding would put a rank's threads on one core. A job that hangs
// ends after the timeout, with status 124.
std::string mpirun(int ranks) {
    std::string command;
    if (geteuid() == 0) command = "env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ";
    return command + "timeout 600 " + shellQuote(CORVANE_MPIEXEC) +
           " --oversubscribe --bind-to none -n " + std::to_string(ranks);
}

std::string certifyCommand(const std::vector<std::string>& args) {
    std::string command = shellQuote(CORVANE_CERTIFY_BINARY);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    return command;
}

const std::vector<std::string> resultFiles = {"report.txt", "digits.txt", "list.m"};

std::vector<std::string> resultArguments(const std::vector<std::string>& options,
                                         const std::string& data) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-report", "report.txt"});
    if (std::find(options.begin(), options.end(), "-digits") != options.end()) {
        args.insert(args.end(), {"-out", "digits.txt", "-mathematica", "list.m"});
    }
    args.push_back(data);
    return args;
}

// The program's own lines on standard error ("corvane-certify: ..."); mpirun
// adds lines of its own when a rank ends with a status other than 0.
std::vector<std::string> programLines(const std::string& err) {
    std::vector<std::string> lines;
    for (const auto& line : splitLines(err)) {
        if (line.rfind("corvane-certify: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// A progress line without its count, which depends on how the finished
// points arrive: "checked of 13052 points (10%)".
std::string withoutCount(const std::string& line) {
    const std::string head = "corvane-certify: checked ";
    if (line.rfind(head, 0) != 0) return line;
    return "checked" + line.substr(line.find(' ', head.size()));
}

struct Outputs {
    int status = -1;
    std::string summary;
    std::vector<std::string> lines;  // the program's lines on standard error
    std::vector<std::string> files;
};

Outputs outputsOf(const BinaryRun& run, const ScratchDirectory& dir) {
    Outputs o{run.status, run.out, {}, {}};
    for (const auto& line : programLines(run.err)) o.lines.push_back(withoutCount(line));
    for (const auto& name : resultFiles) {
        o.files.push_back(readFile(dir / name));
        std::filesystem::remove(dir / name);
    }
    return o;
}

void expectSame(const Outputs& run, const Outputs& reference, const std::string& what) {
    EXPECT_EQ(run.status, reference.status) << what;
    EXPECT_EQ(run.summary, reference.summary) << what;
    EXPECT_EQ(run.lines, reference.lines) << what;
    for (std::size_t k = 0; k < resultFiles.size(); ++k) {
        EXPECT_EQ(run.files[k], reference.files[k]) << what << ": " << resultFiles[k];
    }
}

struct RankCase {
    int ranks;
    int threads;
};

// The same run by hand and under mpirun with each rank count.
void expectTheSameBytes(const std::vector<std::string>& options, const std::string& data,
                        std::vector<RankCase> cases, const ScratchDirectory& dir) {
    std::vector<std::string> byHand = options;
    byHand.insert(byHand.begin(), {"-threads", "2"});
    const Outputs reference = outputsOf(runCertifyBinary(resultArguments(byHand, data), dir), dir);
    ASSERT_EQ(reference.status, 0) << reference.summary;
    ASSERT_FALSE(reference.files[0].empty());
    const bool digits = std::find(options.begin(), options.end(), "-digits") != options.end();
    ASSERT_EQ(reference.files[1].empty(), !digits);
    for (const RankCase& c : cases) {
        std::vector<std::string> args = options;
        args.insert(args.begin(), {"-threads", std::to_string(c.threads)});
        const BinaryRun run =
            runCommand(mpirun(c.ranks) + " " + certifyCommand(resultArguments(args, data)), dir);
        expectSame(outputsOf(run, dir), reference,
                   "mpirun -n " + std::to_string(c.ranks) + ", -threads " + std::to_string(c.threads) +
                       ": " + run.err);
    }
}

// corvane's default run, identified, and its cusps to 20 digits.
TEST(CertifyMpi, TheDefaultRunHasTheOneProcessBytesOnOneFourAndSevenRanks) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "run.txt"}, dir).status, 0);
    expectTheSameBytes({"-digits", "20"}, "run.txt", {{1, 2}, {4, 2}, {7, 1}}, dir);
}

// Without -digits the ranks keep only their own proofs (rank 0 all of them).
TEST(CertifyMpi, TheDefaultRunWithoutDigitsHasTheOneProcessBytes) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "run.txt"}, dir).status, 0);
    expectTheSameBytes({}, "run.txt", {{4, 2}}, dir);
}

// Denominators to 200 (13,052 points, so the progress lines show too): the
// distances and 15 digits of each cusp here; identified in the long test.
TEST(CertifyMpi, AFileToQmax200HasTheOneProcessBytesWithoutIdentity) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-qmax", "200", "-text", "run.txt"}, dir).status, 0);
    expectTheSameBytes({"-noidentify", "-digits", "15"}, "run.txt", {{1, 2}, {4, 2}, {7, 1}}, dir);
}

// About four CPU minutes: the same file identified.
TEST(CertifyMpi, AFileToQmax200IdentifiedHasTheOneProcessBytes) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-qmax", "200", "-text", "run.txt"}, dir).status, 0);
    expectTheSameBytes({"-digits", "15"}, "run.txt", {{1, 4}, {4, 1}, {7, 1}}, dir);
}

// The command of the manual's section on running across machines, as it
// stands there (the program's path and mpirun's start as this machine
// needs them put in), against the same command without mpirun.
TEST(CertifyMpi, TheManualsCommandGivesTheOneProcessBytes) {
    const std::string page = readFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "docs/corvane-certify.md");
    const std::string start = "\n    mpirun -n 4 --bind-to none ./build-mpi/src/certify/corvane-certify ";
    const std::size_t at = page.find(start);
    ASSERT_NE(at, std::string::npos) << "docs/corvane-certify.md shows no such command";
    const std::string arguments =
        page.substr(at + start.size(), page.find('\n', at + 1) - at - start.size());
    ASSERT_NE(arguments.find(" corvane.txt"), std::string::npos) << arguments;
    ScratchDirectory dir;
    // The data file of the page's earlier example.
    ASSERT_NE(page.find("\n    ./build/corvane -qmax 20 -rayqmax 5 -text corvane.txt\n"), std::string::npos);
    ASSERT_EQ(runBinary({"-qmax", "20", "-rayqmax", "5", "-text", "corvane.txt"}, dir).status, 0);
    const std::vector<std::string> written = {"proof.txt", "cusps.txt"};
    auto outputs = [&](const BinaryRun& run) {
        std::vector<std::string> o = {std::to_string(run.status), run.out};
        for (const auto& name : written) {
            o.push_back(readFile(dir / name));
            std::filesystem::remove(dir / name);
        }
        return o;
    };
    const auto alone =
        outputs(runCommand(shellQuote(CORVANE_CERTIFY_BINARY) + " " + arguments, dir));
    ASSERT_EQ(alone[0], "0") << alone[1];
    ASSERT_FALSE(alone[2].empty());
    ASSERT_FALSE(alone[3].empty());
    const auto job =
        outputs(runCommand(mpirun(4) + " " + shellQuote(CORVANE_CERTIFY_BINARY) + " " + arguments, dir));
    EXPECT_EQ(job, alone);
}

// Cusps from nothing are shared too.
TEST(CertifyMpi, CuspsFromNothingAreTheOneProcessLines) {
    ScratchDirectory dir;
    const std::vector<std::string> args = {"-cusp", "3/7", "-cusp", "1/200", "-cusp", "77/200",
                                           "-cusp", "2/4", "-cusp", "5/3", "-mathematica", "list.m"};
    const BinaryRun reference = runCertifyBinary(args, dir);
    const std::string list = readFile(dir / "list.m");
    ASSERT_EQ(reference.status, 1) << reference.err;  // 5/3 is no slice fraction
    ASSERT_EQ(splitLines(reference.out).size(), 5u);
    const BinaryRun run = runCommand(mpirun(3) + " " + certifyCommand(args), dir);
    EXPECT_EQ(run.status, reference.status) << run.err;
    EXPECT_EQ(run.out, reference.out);
    EXPECT_EQ(readFile(dir / "list.m"), list);
}

// Refusals: rank 0's one line, the one process's status, nothing on
// standard output, and every rank gone (no hang: the timeout's 124 fails).
TEST(CertifyMpi, ARefusedRunSaysSoOnceWithTheOneProcessStatus) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-qmax", "20", "-text", "run.txt"}, dir).status, 0);
    ASSERT_EQ(runCertifyBinary({"-journal", "other.jrn", "run.txt"}, dir).status, 0);
    std::ofstream(dir / "cut.txt", std::ios::binary) << readFile(dir / "run.txt").substr(0, 300);
    const std::vector<std::vector<std::string>> cases = {
        {"-threads", "x", "run.txt"},             // a bad option
        {"nothing-here.txt"},                    // no data file
        {"cut.txt"},                             // a damaged data file
        {"-report", "run.txt", "run.txt"},       // a result over the data file
        {"-noidentify", "-journal", "other.jrn", "run.txt"},  // a journal of other options
        {"-cusp", "1/3", "-journal", "j.jrn"},   // -cusp keeps no journal
    };
    for (const auto& args : cases) {
        const BinaryRun alone = runCertifyBinary(args, dir);
        ASSERT_EQ(alone.status, 2) << args.front();
        ASSERT_EQ(splitLines(alone.err).size(), 1u) << alone.err;
        // One rank for the first case (the job of one process), four for all.
        for (const int ranks : {1, 4}) {
            if (ranks == 1 && &args != &cases.front()) continue;
            const BinaryRun run = runCommand(mpirun(ranks) + " " + certifyCommand(args), dir);
            EXPECT_EQ(run.status, alone.status) << run.err;
            EXPECT_EQ(run.out, "") << run.out;
            EXPECT_EQ(programLines(run.err), splitLines(alone.err)) << run.err;
        }
    }
    // -h and --version print once and end every rank with status 0.
    for (const char* option : {"-h", "--version"}) {
        const BinaryRun alone = runCertifyBinary({option}, dir);
        const BinaryRun run = runCommand(mpirun(4) + " " + certifyCommand({option}), dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, alone.out);
        EXPECT_EQ(run.err, "");
    }
}

// Killed at a random moment, every process at once, and started again with
// the journal: under mpirun, or by hand after a job, or as a job after a
// run by hand.
// The processes of session sid, from /proc: a process's stat is "pid
// (comm) state ppid pgrp session ...", comm perhaps holding blanks.
std::vector<pid_t> sessionProcesses(pid_t sid) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long ppid = 0, group = 0, session = 0;
        // A zombie is dead already; only its parent can take it away.
        if (rest >> state >> ppid >> group >> session && session == sid && state != "Z") {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return found;
}

// The lines of the journal (0 while it does not exist).
std::size_t journalLines(const ScratchDirectory& dir) { return splitLines(readFile(dir / "run.jrn")).size(); }

// Runs command in dir in a session of its own; once its journal holds at
// least `lines` lines (the job has started and opened it; MPI's start may
// take a while on a loaded machine), waits a fraction of the time the run
// had left and kills every process of the session at once (mpirun puts each
// rank in a process group of its own, so a group is not enough), as a batch
// system's wall-clock limit does; waits for it. Returns the seconds from
// the start to the kill.
double killedWithin(const std::string& command, std::size_t lines, double fraction, double seconds,
                    const ScratchDirectory& dir) {
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const pid_t child = fork();
    if (child < 0) return -1.0;
    if (child == 0) {
        setsid();
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        const std::string quiet = "exec " + command + " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", quiet.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    while (journalLines(dir) < lines && waitpid(child, nullptr, WNOHANG) == 0 && elapsed() < 300) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(fraction * std::max(0.0, seconds - elapsed())));
    const double at = elapsed();
    // Again until none is left: a process started while the others died.
    for (int round = 0; round < 50; ++round) {
        const std::vector<pid_t> left = sessionProcesses(child);
        if (left.empty()) break;
        for (const pid_t pid : left) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The session's leader is this process's child: reaped, it leaves.
        waitpid(child, nullptr, WNOHANG);
    }
    waitpid(child, nullptr, 0);
    return at;
}

TEST(CertifyMpi, AKilledJobResumedWritesTheSameBytes) {
    ScratchDirectory dir;
    ASSERT_EQ(runBinary({"-text", "run.txt"}, dir).status, 0);
    const std::vector<std::string> options = {"-threads", "1", "-digits", "25"};
    const std::string job = mpirun(3) + " " + certifyCommand(resultArguments(options, "run.txt"));
    const std::string alone = certifyCommand(resultArguments(options, "run.txt"));
    auto timed = [&](const std::string& command, Outputs& outputs) {
        const auto start = std::chrono::steady_clock::now();
        outputs = outputsOf(runCommand(command, dir), dir);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    Outputs reference, asJob;
    const double aloneSeconds = timed(alone, reference);
    const double jobSeconds = timed(job, asJob);
    ASSERT_EQ(reference.status, 0) << reference.summary;
    expectSame(asJob, reference, "the job without a journal");
    const std::size_t points = splitLines(reference.files[0]).size();
    const std::size_t cusps = splitLines(reference.files[1]).size();

    const std::string journaled = " -journal run.jrn";
    struct Case {
        std::string killed, resumed, what;
        double seconds;  // the killed run's length uninterrupted
    };
    const Case cases[] = {
        {job, job, "a job resumed as a job", jobSeconds},
        {job, alone, "a job resumed by hand", jobSeconds},
        {alone, job, "a run by hand resumed as a job", aloneSeconds},
        {job, job, "a job resumed as a job", jobSeconds},
    };
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> anywhere(0.0, 0.9);
    int cutShort = 0;  // kills that left a journal partly written
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        std::filesystem::remove(dir / "run.jrn");
        // At a random moment of what is left once the journal is open; the
        // last case as soon as its first records are in.
        const bool first = k + 1 == std::size(cases);
        const double at = first ? killedWithin(c.killed + journaled, 2, 0.0, 0.0, dir)
                                : killedWithin(c.killed + journaled, 1, anywhere(random), c.seconds, dir);
        ASSERT_GE(at, 0.0);
        const std::size_t kept = journalLines(dir);
        // The run was under way: its journal open, its first line written.
        EXPECT_GE(kept, 1u) << c.what;
        if (kept > 1 && kept < 1 + points + cusps) ++cutShort;
        for (const auto& name : resultFiles) std::filesystem::remove(dir / name);
        const std::string what = c.what + ", killed after " + std::to_string(at) + " s with " +
                                 std::to_string(kept) + " lines of journal";
        const BinaryRun resumed = runCommand(c.resumed + journaled, dir);
        expectSame(outputsOf(resumed, dir), reference, what + ": " + resumed.err);
        expectEachPointOnce(readFile(dir / "run.jrn"), points, cusps);
    }
    // Some moments fall within the proofs (the last one always does).
    EXPECT_GT(cutShort, 0);
}

}  // namespace
