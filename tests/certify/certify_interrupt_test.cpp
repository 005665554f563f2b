#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "run_binary.hpp"
#include "test_support.hpp"

namespace {

// corvane-certify installs the signal handling at its start like corvane: a
// signal that comes while the report is being synced ends the program by that
// signal, removes the report's temporary and leaves the earlier report as it
// was.
TEST(CertifyInterrupted, LeavesNoTemporaryAndTheEarlierReport) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchDirectory dir;
        ASSERT_EQ(runBinary({"-qmax", "8", "-notpray", "-notnray", "-text", "run.txt"}, dir).status, 0);
        std::ofstream(dir / "report.txt") << "earlier report\n";
        const BinaryRun run = runCommand(
            "ASAN_OPTIONS=verify_asan_link_order=0 CORVANE_SHIM_SIGNAL=" + std::to_string(signal) +
                " CORVANE_SHIM_SIGNAL_AT=1 LD_PRELOAD=" + shellQuote(CORVANE_FILE_CALL_SHIM) + " " +
                shellQuote(CORVANE_CERTIFY_BINARY) + " -report report.txt run.txt; exit $?",
            dir);
        EXPECT_EQ(run.status, 128 + signal) << signal << run.err;
        EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"report.txt", "run.txt"}))
            << signal;
        EXPECT_EQ(readFile(dir / "report.txt"), "earlier report\n") << signal;
    }
}

}  // namespace
