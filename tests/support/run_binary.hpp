#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.hpp"

// Runs the built program as a user would, from the shell, and captures what
// it wrote to the console and its exit status.
struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Runs a shell command in dir and captures its console and exit status.
inline BinaryRun runCommand(const std::string& command, const ScratchDirectory& dir) {
    const auto outFile = dir.path() / ".stdout";
    const auto errFile = dir.path() / ".stderr";
    const std::string full = "cd " + shellQuote(dir.path().string()) + " && " + command + " >" +
                             shellQuote(outFile.string()) + " 2>" + shellQuote(errFile.string());
    const int raw = std::system(("sh -c " + shellQuote(full)).c_str());
    BinaryRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

// Whether the shell finds this tool, for tests that need it.
inline bool haveTool(const std::string& tool) {
    ScratchDirectory dir;
    return runCommand("command -v " + shellQuote(tool), dir).status == 0;
}

// Runs a built program in dir; prefix is put before the command, e.g.
// "ulimit -f 1;".
inline BinaryRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                            const ScratchDirectory& dir, const std::string& prefix = "") {
    std::string command = prefix + " " + shellQuote(binary);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    return runCommand(command, dir);
}

inline BinaryRun runBinary(const std::vector<std::string>& args, const ScratchDirectory& dir,
                           const std::string& prefix = "") {
    return runProgram(CORVANE_BINARY, args, dir, prefix);
}

// A command prefix that runs the program on the first `cpus` CPUs this
// process may use (all of them when it may use fewer), with taskset.
inline std::string onCpus(int cpus) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::string list;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
            if (!CPU_ISSET(cpu, &mask)) continue;
            list += (list.empty() ? "" : ",") + std::to_string(cpu);
            ++taken;
        }
    }
    return list.empty() ? std::string() : "taskset -c " + list;
}

// Only the tests of corvane-certify are told where it is.
#ifdef CORVANE_CERTIFY_BINARY
inline BinaryRun runCertifyBinary(const std::vector<std::string>& args, const ScratchDirectory& dir,
                                  const std::string& prefix = "") {
    return runProgram(CORVANE_CERTIFY_BINARY, args, dir, prefix);
}
#endif
