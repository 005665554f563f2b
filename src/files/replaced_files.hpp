#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// A file that a run names, as its user named it: the role says how (a switch
// such as "-text", or "the data file"), the name is the text given. An empty
// name is a file not asked for.
struct RunFile {
    std::string role;
    std::string name;
};

// The one check every program makes before it computes anything: no output
// may replace a file the run reads, nor another output of the same run. Two
// names clash when they reach the same regular file (by device and inode,
// through symbolic and hard links), or, for files not there yet, the same
// name in the same directory (resolved). Devices, FIFOs and open descriptors
// (/dev/null, /dev/stdout) may be shared.
//
// Returns the one line that says which two names clash, without the
// program's name, or nothing when every output is a file of its own. An
// output over an input is reported before two outputs on one file.
std::optional<std::string> replacedFileClash(const std::vector<RunFile>& inputs,
                                             const std::vector<RunFile>& outputs);

}  // namespace corvane
