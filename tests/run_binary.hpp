#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Runs the built program as a user would, from the shell, and captures what
// it wrote to the console and its exit status.
struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// A fresh directory for one test, removed again at its end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// prefix is put before the command, e.g. "ulimit -f 1;"; the program runs in dir.
inline BinaryRun runBinary(const std::vector<std::string>& args, const ScratchDir& dir,
                           const std::string& prefix = "") {
    const auto outFile = dir.path() / ".stdout";
    const auto errFile = dir.path() / ".stderr";
    std::string command = "cd " + shellQuote(dir.path().string()) + " && " + prefix + " " +
                          shellQuote(CORVANE_BINARY);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    command += " >" + shellQuote(outFile.string()) + " 2>" + shellQuote(errFile.string());
    const int raw = std::system(("sh -c " + shellQuote(command)).c_str());
    BinaryRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readWholeFile(outFile);
    run.err = readWholeFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}
