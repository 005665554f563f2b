#pragma once

// The memory a limit search may fill with vertices, and the words of its
// stops, for corvane-limit and the Python module's limit_set alike.
//
// The search holds the vertices of its parts in flight (corvane-limit, whose
// files are written as the curve streams in), or every vertex (the module,
// which returns them all); either way its memory is bounded by a vertex limit
// (LimitSetRequest::vertexLimit) derived from the memory the run may use
// (resources/available_memory.hpp): under ulimit -v every thread's stack and
// malloc arena count in full, and a fixed share is kept for the rest of the
// run. Past the limit the search stops, with a message that names what to
// change; where even a small picture would not fit, the run is refused
// before it starts. Streamed, the curve may still outgrow the files it is
// written to: that stop (the room a file may take, file_room.hpp) has its
// message here too.

#include <cstdint>
#include <string>

#include "limit/limit_search.hpp"
#include "resources/file_room.hpp"

namespace corvane::limit {

struct SearchBudget {
    std::uint64_t bytes = UINT64_MAX;  // for vertices; UINT64_MAX: no limit found
    std::uint64_t room = UINT64_MAX;   // the memory the run may use
    std::string source;                // which limit that is

    // The most vertices the search may keep (0: no limit).
    std::uint64_t vertexLimit() const;
    // Too little room for a picture worth a search.
    bool leavesNoRoom() const;
};

// The budget of a search on `threads` threads, the calling thread among
// them (each started one's stack and arena counted under ulimit -v).
SearchBudget searchBudget(int threads);

// How the caller names the settings a message tells to change: the
// program's switches, or the module's keywords.
struct BudgetSettingNames {
    std::string threads;
    std::string epsilon;
    std::string window;
    std::string levmax;
};

// "the memory the run may use (ROOM, SOURCE) leaves no room for the search
// on N threads; try fewer THREADS"
std::string noRoomMessage(const SearchBudget& budget, int threads,
                          const BudgetSettingNames& names);
// "stopped after N vertices, all that the memory the run may use holds
// (ROOM, SOURCE); ...try a larger EPSILON (now E) or a smaller WINDOW", with
// a lower LEVMAX first where branches reached the depth guard.
std::string stoppedMessage(const SearchBudget& budget, const LimitSetRequest& request,
                           const LimitSummary& set, const BudgetSettingNames& names);
// "stopped after N vertices, all that FILE may take holds (ROOM, SOURCE);
// ...", what to try as above.
std::string outgrownMessage(const std::string& file, std::uint64_t vertices,
                            const FileRoom& room, const LimitSetRequest& request,
                            const LimitSummary& set, const BudgetSettingNames& names);

}  // namespace corvane::limit
