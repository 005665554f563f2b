#include "limit/search_budget.hpp"

#include <sstream>

#include "resources/available_memory.hpp"
#include "resources/byte_size.hpp"

namespace corvane::limit {

namespace {

// What a held vertex costs at the run's peak: 16 bytes in the vector of the
// part that found it, which may hold up to twice that while it grows, and
// then either 16 in the gathered curve, made while the parts' vectors are
// still held (the module), or at most 50 in its line of text (the program's
// streamed parts); and a margin for the rest of the heap's overhead.
constexpr std::uint64_t bytesPerVertex = 64;
// What the run holds beside its vertices: the program, the special points,
// the writers' buffers.
constexpr std::uint64_t fixedBytes = std::uint64_t{64} << 20;
// Fewer vertices than this draw no picture worth a search: the run is
// refused before it starts.
constexpr std::uint64_t minimumVertices = 1000;

}  // namespace

std::uint64_t SearchBudget::vertexLimit() const {
    return bytes == UINT64_MAX ? 0 : bytes / bytesPerVertex;
}

bool SearchBudget::leavesNoRoom() const {
    return bytes != UINT64_MAX && bytes / bytesPerVertex < minimumVertices;
}

SearchBudget searchBudget(int threads) {
    const MemoryBudget room = availableMemory();
    SearchBudget budget{room.bytes, room.bytes, room.source};
    if (room.addressSpace != UINT64_MAX) {
        // Under ulimit -v every started thread's stack and arena count in full.
        const std::uint64_t mapped = startedThreadsAddressRoom(threads);
        const std::uint64_t left = room.addressSpace > mapped ? room.addressSpace - mapped : 0;
        if (left < budget.bytes) {
            budget = {left, room.addressSpace, "the limit on the process's address space, ulimit -v"};
        }
    }
    if (budget.bytes != UINT64_MAX) {
        budget.bytes = budget.bytes > fixedBytes ? budget.bytes - fixedBytes : 0;
    }
    return budget;
}

std::string noRoomMessage(const SearchBudget& budget, int threads,
                          const BudgetSettingNames& names) {
    std::ostringstream text;
    text << "the memory the run may use (" << formatBytes(static_cast<long double>(budget.room)) << ", " << budget.source
         << ") leaves no room for the search on " << threads << " threads; try fewer "
         << names.threads;
    return text.str();
}

namespace {

// "; ...try a larger EPSILON (now E) or a smaller WINDOW", with a lower
// LEVMAX first where branches reached the depth guard.
void appendWhatToTry(std::ostringstream& text, const LimitSetRequest& request,
                     const LimitSummary& set, const BudgetSettingNames& names) {
    text << "; ";
    if (set.guarded > 0) {
        text << set.guarded << " branches reached the depth guard (branches that do not shrink:"
             << " the group may not be discrete at this parameter): try a lower " << names.levmax
             << " (now " << request.levmax << "), ";
    } else {
        text << "try ";
    }
    text << "a larger " << names.epsilon << " (now " << request.epsilon << ") or a smaller "
         << names.window;
}

}  // namespace

std::string stoppedMessage(const SearchBudget& budget, const LimitSetRequest& request,
                           const LimitSummary& set, const BudgetSettingNames& names) {
    std::ostringstream text;
    text << "stopped after " << request.vertexLimit
         << " vertices, all that the memory the run may use holds (" << formatBytes(static_cast<long double>(budget.room))
         << ", " << budget.source << ")";
    appendWhatToTry(text, request, set, names);
    return text.str();
}

std::string outgrownMessage(const std::string& file, std::uint64_t vertices,
                            const FileRoom& room, const LimitSetRequest& request,
                            const LimitSummary& set, const BudgetSettingNames& names) {
    std::ostringstream text;
    text << "stopped after " << vertices << " vertices, all that " << file
         << " may take holds (" << formatBytes(static_cast<long double>(room.bytes)) << ", "
         << room.source << ")";
    appendWhatToTry(text, request, set, names);
    return text.str();
}

}  // namespace corvane::limit
