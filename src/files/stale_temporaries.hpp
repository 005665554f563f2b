#pragma once

// Temporaries left behind: a run killed outright (SIGKILL, a crash, the
// machine going down) cannot remove the hidden temporary it was writing, and
// such files may hold hundreds of MB that nothing else ever mentions. A run
// looks for them beside its targets and says so; it never removes one, since
// it cannot be sure no other run is still writing it.
//
// How a stale one is told from one in use: every run holds an exclusive
// flock on the temporary it writes (OutputFile), and the kernel drops that
// lock when the process ends, however it ends. A temporary whose lock can be
// taken belongs to no live run. (One made by a run of an older version,
// which took no lock, counts as stale: a notice too many, nothing lost. So
// does one in the instant between its creation and its lock.)

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Whether name is of the form OutputFile gives its temporaries: ".corvane-"
// and eight characters of a-z and 0-5.
bool isTemporaryName(std::string_view name);

struct StaleTemporary {
    std::string path;  // the directory's path joined with the name
    std::uint64_t size = 0;
};

// The regular files of temporary name in directory whose lock no process
// holds, by name. A directory that cannot be read has none.
std::vector<StaleTemporary> staleTemporariesIn(const std::string& directory);

}  // namespace corvane
