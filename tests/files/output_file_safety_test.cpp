#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_binary.hpp"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// The five result files of a run, in the order the program writes them.
const std::vector<std::string> outputs = {"m.txt", "t.txt", "p.ps", "d.txt", "c.txt"};
const std::vector<std::string> allSwitches = {"-qmax", "12", "-rayqmax", "3", "-mathematica",
                                              "m.txt", "-text", "t.txt", "-ps", "p.ps",
                                              "-tda", "d.txt", "-ica", "c.txt"};

std::string command(const std::vector<std::string>& args) {
    std::string text = shellQuote(CORVANE_BINARY);
    for (const std::string& arg : args) text += " " + shellQuote(arg);
    return text;
}

// The shim, preloaded, reaches moments inside a writer; a sanitized program
// must be told that its runtime is not first in the library list.
std::string withShim(const std::string& settings) {
    return "ASAN_OPTIONS=verify_asan_link_order=0 " + settings +
           " LD_PRELOAD=" + shellQuote(CORVANE_FILE_CALL_SHIM) + " ";
}

// The names in dir other than the runner's captures.
std::vector<std::string> entries(const ScratchDirectory& dir) {
    std::vector<std::string> names = directoryEntries(dir.path());
    std::erase_if(names, [](const std::string& name) {
        return name == ".stdout" || name == ".stderr" || name == "log";
    });
    return names;
}

std::vector<std::string> sortedOutputs() {
    std::vector<std::string> names = outputs;
    std::sort(names.begin(), names.end());
    return names;
}

// The run writes the files of a plain run; those are what a complete file
// holds.
void writeReferenceFiles(const ScratchDirectory& dir) {
    const BinaryRun run = runBinary(allSwitches, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& name : outputs) fs::rename(dir / name, dir / ("reference-" + name));
}

TEST(InterruptedRun, EachWriterLeavesNoTemporaryAndTheEarlierFile) {
    struct Case {
        int writer;  // 1-based: the writer in whose completion the signal comes
        int signal;
    };
    const Case cases[] = {{1, SIGINT}, {2, SIGTERM}, {3, SIGHUP}, {4, SIGINT}, {5, SIGTERM},
                          {2, SIGINT}, {2, SIGHUP}, {5, SIGHUP}, {3, SIGQUIT}, {1, SIGQUIT}};
    ScratchDirectory reference;
    writeReferenceFiles(reference);
    for (const Case& c : cases) {
        ScratchDirectory dir;
        for (const std::string& name : outputs) std::ofstream(dir / name) << "earlier " << name << "\n";
        // No core file from SIGQUIT among the outputs.
        const BinaryRun run = runCommand(
            "ulimit -c 0; " +
            withShim("CORVANE_SHIM_SIGNAL=" + std::to_string(c.signal) +
                     " CORVANE_SHIM_SIGNAL_AT=" + std::to_string(c.writer)) +
                command(allSwitches) + "; exit $?",
            dir);
        const std::string label = "writer " + std::to_string(c.writer) + ", signal " +
                                  std::to_string(c.signal);
        EXPECT_EQ(run.status, 128 + c.signal) << label;
        EXPECT_EQ(entries(dir), sortedOutputs()) << label;
        for (int index = 0; index < static_cast<int>(outputs.size()); ++index) {
            const std::string& name = outputs[static_cast<std::size_t>(index)];
            if (index + 1 < c.writer) {
                // Completed before the signal: complete.
                EXPECT_EQ(readFile(dir / name), readFile(reference / ("reference-" + name)))
                    << label << " " << name;
            } else {
                EXPECT_EQ(readFile(dir / name), "earlier " + name + "\n") << label << " " << name;
            }
        }
    }
}

// Every result file is on disk under its temporary name before it takes the
// target's place.
TEST(ReplacedFileSafety, SyncedUnderAShortTemporaryNameBeforeTheRename) {
    ScratchDirectory dir;
    const BinaryRun run = runCommand(
        withShim("CORVANE_SHIM_LOG=" + shellQuote(dir.file("log"))) + command(allSwitches), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = splitLines(readFile(dir / "log"));
    ASSERT_EQ(log.size(), outputs.size());
    for (const std::string& line : log) {
        const std::string prefix = "fsync " + dir.path().string() + "/.corvane-";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        EXPECT_EQ(line.size(), prefix.size() + 8) << line;
    }
    EXPECT_EQ(entries(dir), sortedOutputs());
}

// A large file has its writeback started on the way, on the temporary, in
// ascending stretches, and is still synced whole before the rename; where the
// kernel cannot start writeback early the same bytes are written all the same.
TEST(ReplacedFileSafety, LargeFileWritebackStartsBeforeTheSync) {
    // About 3 MB of image circles: two stretches of a mebibyte and more.
    const std::vector<std::string> args = {"-qmax", "50",  "-notpray", "-notnray",
                                           "-ica",  "c.txt", "-icasteps", "100"};
    ScratchDirectory dir;
    const std::string log = shellQuote(dir.file("log"));
    const BinaryRun run = runCommand(
        withShim("CORVANE_SHIM_LOG=" + log + " CORVANE_SHIM_RANGE_LOG=" + log) + command(args), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = splitLines(readFile(dir / "log"));
    ASSERT_GE(lines.size(), 3u);
    const std::string fsyncLine = lines.back();
    const std::string prefix = "fsync " + dir.path().string() + "/.corvane-";
    ASSERT_EQ(fsyncLine.rfind(prefix, 0), 0u) << fsyncLine;
    const std::string temporary = fsyncLine.substr(6);
    long long previous = -1;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string head = "sync_file_range " + temporary + " ";
        ASSERT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
        const long long offset = std::stoll(lines[i].substr(head.size()));
        EXPECT_GT(offset, previous) << lines[i];
        previous = offset;
    }
    EXPECT_EQ(lines.front(), "sync_file_range " + temporary + " 0");
    const std::string written = readFile(dir / "c.txt");
    EXPECT_GT(written.size(), std::size_t{2} << 20);
    EXPECT_EQ(written.rfind("imagecircles = {\n", 0), 0u);
    EXPECT_EQ(written.substr(written.size() - 3), "};\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"c.txt"});

    ScratchDirectory without;
    const BinaryRun fallback =
        runCommand(withShim("CORVANE_SHIM_FAIL_RANGE=1") + command(args), without);
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_EQ(fallback.err, "");
    EXPECT_EQ(fallback.out, run.out);
    EXPECT_TRUE(readFile(without / "c.txt") == written);
    EXPECT_EQ(entries(without), std::vector<std::string>{"c.txt"});
}

TEST(ReplacedFileSafety, TheLongestNameWorks) {
    ScratchDirectory dir;
    const std::string name(255, 'n');
    std::ofstream(dir / name) << "earlier\n";
    const BinaryRun run = runBinary({"-qmax", "3", "-notpray", "-notnray", "-text", name}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir / name).rfind("Viewport (left bottom right top)\n", 0), 0u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{name});
}

// A file size limit makes the oversized write fail like any other: the run
// reports it, goes on with its other outputs and ends with status 1.
TEST(ReplacedFileSafety, FileSizeLimitIsAWriteError) {
    ScratchDirectory dir;
    // One block of 512 bytes: the picture (644 bytes) needs more, the text
    // file (464 bytes) less.
    const BinaryRun run = runBinary(
        {"-qmax", "5", "-notpray", "-notnray", "-ps", "p.ps", "-text", "t.txt"}, dir, "ulimit -f 1;");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "corvane: could not write file p.ps: writing failed: File too large\n");
    EXPECT_EQ(readFile(dir / "t.txt").rfind("Viewport (left bottom right top)\n", 0), 0u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"t.txt"});
}

TEST(ReplacedFileSafety, FailedPermissionCopyLeavesTheOldFile) {
    ScratchDirectory dir;
    std::ofstream(dir / "t.txt") << "earlier\n";
    fs::permissions(dir / "t.txt", fs::perms::owner_read | fs::perms::owner_write);
    const BinaryRun run =
        runCommand(withShim("CORVANE_SHIM_FAIL_FCHMOD=1") +
                       command({"-qmax", "3", "-notpray", "-notnray", "-text", "t.txt"}),
                   dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "corvane: could not write file t.txt: cannot give the new file the permissions of "
              "the one it replaces: Operation not permitted\n");
    EXPECT_EQ(readFile(dir / "t.txt"), "earlier\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"t.txt"});
}

TEST(ReplacedFileSafety, LinkChainsAndLoops) {
    ScratchDirectory dir;
    fs::create_directory(dir / "sub");
    std::ofstream(dir / "sub" / "real.txt") << "earlier\n";
    fs::create_symlink("sub/hop.txt", dir / "first.txt");
    fs::create_symlink("real.txt", dir / "sub" / "hop.txt");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");

    const BinaryRun chain = runBinary({"-qmax", "3", "-notpray", "-notnray", "-text", "first.txt"}, dir);
    EXPECT_EQ(chain.status, 0) << chain.err;
    EXPECT_TRUE(fs::is_symlink(dir / "first.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "sub" / "hop.txt"));
    EXPECT_EQ(readFile(dir / "sub" / "real.txt").rfind("Viewport", 0), 0u);

    const BinaryRun loop = runBinary({"-qmax", "3", "-notpray", "-notnray", "-text", "loop-a"}, dir);
    EXPECT_EQ(loop.status, 1);
    EXPECT_EQ(loop.err, "corvane: could not write file loop-a: cannot open the file for writing: "
                        "Too many levels of symbolic links\n");
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"first.txt", "loop-a", "loop-b", "sub"}));
}

// Write permission as opening the file would judge it: run as an ordinary
// user (the tests may run as root, who may write anything).
std::string asOrdinaryUser() {
    return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

TEST(ReplacedFileSafety, PermissionsJudgedAsOpeningWould) {
    ScratchDirectory dir;
    if (geteuid() == 0) {
        fs::permissions(dir.path(), fs::perms::all);
        ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    }
    const auto ownFile = [&](const std::string& name, fs::perms mode) {
        std::ofstream(dir / name) << "earlier\n";
        if (geteuid() == 0) {
            ASSERT_EQ(chown((dir / name).c_str(), 65534, 65534), 0);
        }
        fs::permissions(dir / name, mode);
    };
    ownFile("protected.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir / "locked");
    ownFile("locked/writable.txt", fs::perms::owner_read | fs::perms::owner_write);
    if (geteuid() == 0) {
        ASSERT_EQ(chown((dir / "locked").c_str(), 65534, 65534), 0);
    }
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);

    struct Case {
        std::string target;
        int status;
        std::string errors;
        std::string contentsStart;
    };
    const Case cases[] = {
        {"protected.txt", 1,
         "corvane: could not write file protected.txt: cannot open the file for writing: "
         "Permission denied\n",
         "earlier\n"},
        // The directory allows no temporary, the file may be written: in place.
        {"locked/writable.txt", 0, "", "Viewport (left bottom right top)\n"},
        {"locked/new.txt", 1,
         "corvane: could not write file locked/new.txt: cannot create the file: Permission "
         "denied\n",
         ""},
    };
    for (const Case& c : cases) {
        const BinaryRun run = runCommand(
            asOrdinaryUser() + command({"-qmax", "3", "-notpray", "-notnray", "-text", c.target}), dir);
        EXPECT_EQ(run.status, c.status) << c.target;
        EXPECT_EQ(run.err, c.errors) << c.target;
        EXPECT_EQ(readFile(dir / c.target).substr(0, c.contentsStart.size()), c.contentsStart)
            << c.target;
    }
    EXPECT_EQ(fs::status(dir / "locked" / "writable.txt").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir / "locked", fs::perms::owner_all);
    std::vector<std::string> locked;
    for (const auto& entry : fs::directory_iterator(dir / "locked")) {
        locked.push_back(entry.path().filename());
    }
    EXPECT_EQ(locked, std::vector<std::string>{"writable.txt"});
}

// Root may give the replacement the old file's owner and group, and does.
TEST(ReplacedFileSafety, OwnerAndGroupKept) {
    if (geteuid() != 0) GTEST_SKIP() << "only a privileged run may give a file to another user";
    ScratchDirectory dir;
    std::ofstream(dir / "t.txt") << "earlier\n";
    ASSERT_EQ(chown((dir / "t.txt").c_str(), 65534, 65534), 0);
    const BinaryRun run = runBinary({"-qmax", "3", "-notpray", "-notnray", "-text", "t.txt"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(stat((dir / "t.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(readFile(dir / "t.txt").rfind("Viewport", 0), 0u);
}

}  // namespace

namespace {

// A reader that has gone away ends the run by SIGPIPE, as it ends any
// program that writes to a pipe: the program does not catch it.
TEST(InterruptedRun, ClosedPipeOnStandardOutputEndsTheRunBySigpipe) {
    ScratchDirectory dir;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    // The child's SIGPIPE is set to its default, whatever the test runner did.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const std::string text = dir.file("t.txt");
    const char* argv[] = {CORVANE_BINARY, "-qmax", "3", "-text", text.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, CORVANE_BINARY, &actions, &attributes,
                          const_cast<char* const*>(argv), environ),
              0);
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_TRUE(dir.empty());
}

// A file switch naming a FIFO whose reader goes away early is not standard
// output: that file fails like any write error (a message, status 1) and the
// outputs after it are still written.
TEST(InterruptedRun, FifoWhoseReaderClosesEarlyFailsThatFileAlone) {
    ScratchDirectory dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t reader = fork();
    if (reader == 0) {
        // Reads a little of the text file, then goes away.
        const int in = open(fifo.c_str(), O_RDONLY);
        char some[1000];
        std::size_t got = 0;
        while (in >= 0 && got < sizeof some) {
            const ssize_t n = read(in, some + got, sizeof some - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        _exit(got == sizeof some ? 0 : 1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string console = dir.file("console"), errors = dir.file("errors");
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // SIGPIPE at its default, whatever the test runner did: ignored, the
    // write would fail with EPIPE anyway and the test would show nothing.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const std::string picture = dir.file("p.ps"), derivatives = dir.file("d.txt");
    const char* argv[] = {CORVANE_BINARY, "-qmax", "300", "-text", fifo.c_str(), "-ps",
                          picture.c_str(), "-tda", derivatives.c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, CORVANE_BINARY, &actions, &attributes,
                          const_cast<char* const*>(argv), environ),
              0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    int readerStatus = 0;
    ASSERT_EQ(waitpid(reader, &readerStatus, 0), reader);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    EXPECT_EQ(readerStatus, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(errors), "corvane: could not write file " + fifo +
                                    ": writing failed: Broken pipe\n");
    const std::string lines = readFile(console);
    EXPECT_NE(lines.find("Writing postscript output to file " + picture + "\n"), std::string::npos);
    EXPECT_NE(lines.find("Running trace derivative analysis and saving to file " + derivatives + "\n"),
              std::string::npos);
    const std::string ps = readFile(picture);
    ASSERT_GT(ps.size(), 10u);
    EXPECT_EQ(ps.substr(ps.size() - 10), "\nshowpage\n");
    const std::string tda = readFile(derivatives);
    ASSERT_GT(tda.size(), 3u);
    EXPECT_EQ(tda.substr(tda.size() - 3), "};\n");
}

}  // namespace

namespace {

// A run killed outright (SIGKILL) cannot remove its temporary; the next run
// that writes beside it says so, with its name and size, and leaves it. A
// temporary that a live run holds, and names of another form, are not
// reported.
TEST(StaleTemporary, LeftByAKilledRunIsReportedAndKept) {
    ScratchDirectory dir;
    const BinaryRun killed = runCommand(
        withShim("CORVANE_SHIM_SIGNAL=" + std::to_string(SIGKILL) + " CORVANE_SHIM_SIGNAL_AT=1") +
            command({"-qmax", "12", "-text", "t.txt"}) + "; exit $?",
        dir);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    std::vector<std::string> left = entries(dir);
    ASSERT_EQ(left.size(), 1u);
    const std::string stale = left[0];
    ASSERT_EQ(stale.rfind(".corvane-", 0), 0u);
    const auto staleSize = fs::file_size(dir / stale);
    ASSERT_GT(staleSize, 1024u);

    // One in use: this process holds its lock, as a writing run does.
    const std::string inUse = ".corvane-inuse123";
    std::ofstream(dir / inUse) << "being written\n";
    const int held = open(dir.file(inUse).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Not of the form: another program's name, an upper-case letter.
    std::ofstream(dir / ".corvane-ABCDEFGH") << "x";
    std::ofstream(dir / ".corvane-abc") << "x";
    // A second directory with its own stale temporary, named through a link.
    fs::create_directory(dir / "sub");
    std::ofstream(dir / "sub" / ".corvane-abcdefgh") << std::string(3000, 'x');
    fs::create_symlink("sub/p.ps", dir / "p.ps");

    const BinaryRun next = runBinary({"-qmax", "5", "-text", "t.txt", "-ps", "p.ps"}, dir);
    close(held);
    EXPECT_EQ(next.status, 0);
    char size[32];
    std::snprintf(size, sizeof size, "%.1f KiB", static_cast<double>(staleSize) / 1024.0);
    const std::string tail =
        " is the temporary of an earlier run that did not finish; it is left as it is, to be "
        "removed by hand\n";
    EXPECT_EQ(next.err, "corvane: warning: " + stale + " (" + size + ")" + tail +
                            "corvane: warning: sub/.corvane-abcdefgh (2.9 KiB)" + tail);
    EXPECT_EQ(fs::file_size(dir / stale), staleSize);
    EXPECT_TRUE(fs::exists(dir / "sub" / ".corvane-abcdefgh"));
    EXPECT_TRUE(fs::exists(dir / inUse));
    EXPECT_EQ(readFile(dir / "t.txt").rfind("Viewport", 0), 0u);
}

}  // namespace

namespace {

// A directory that allows no new file because its file system has no inode
// left is like one without write permission: the existing file is written in
// place. Out of blocks it is not (rewriting would cut the old file and fail
// as well): the write fails and the earlier file stays.
TEST(ReplacedFileSafety, NoInodeLeftWritesInPlaceNoBlockLeftFails) {
    ScratchDirectory reference;
    ASSERT_EQ(runBinary({"-qmax", "5", "-text", "t.txt"}, reference).status, 0);
    struct Case {
        const char* room;
        int status;
        bool replaced;
        std::string errors;
    };
    const Case cases[] = {
        {"inodes", 0, true, ""},
        {"blocks", 1, false,
         "corvane: could not write file t.txt: cannot create the file: No space left on device\n"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        std::ofstream(dir / "t.txt") << "earlier\n";
        const BinaryRun run =
            runCommand(withShim(std::string("CORVANE_SHIM_NO_ROOM=") + c.room) +
                           command({"-qmax", "5", "-text", "t.txt"}),
                       dir);
        EXPECT_EQ(run.status, c.status) << c.room;
        EXPECT_EQ(run.err, c.errors) << c.room;
        EXPECT_EQ(readFile(dir / "t.txt"), c.replaced ? readFile(reference / "t.txt") : "earlier\n")
            << c.room;
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"t.txt"})) << c.room;
    }
}

}  // namespace
