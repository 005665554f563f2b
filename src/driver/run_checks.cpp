#include "driver/run_checks.hpp"

#include <string>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/slice_computation.hpp"
#include "driver/memory_budget.hpp"
#include "files/output_target.hpp"

namespace corvane {

bool outputsAreDistinct(const SwitchVariables& sw, std::ostream& errors) {
    struct Named {
        const char* switchName;
        const std::string* file;
    };
    const Named outputs[] = {{"mathematica", &sw.mathematica}, {"text", &sw.text},
                             {"ps", &sw.ps},                   {"tda", &sw.tda},
                             {"ica", &sw.ica}};
    std::vector<std::pair<const Named*, OutputTarget>> named;
    for (const Named& output : outputs) {
        if (!output.file->empty()) named.emplace_back(&output, resolveOutputTarget(*output.file));
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
        for (std::size_t j = i + 1; j < named.size(); ++j) {
            if (!sameReplacedFile(named[i].second, named[j].second)) continue;
            const Named& first = *named[i].first;
            const Named& second = *named[j].first;
            errors << "corvane: -" << first.switchName << " " << *first.file << " and -"
                   << second.switchName << " " << *second.file
                   << " name the same file, and one would replace the other; nothing was computed"
                   << std::endl;
            return false;
        }
    }
    return true;
}

bool boundaryFitsInMemory(const Fraction& start, const Fraction& end, int qmax,
                          std::ostream& errors) {
    // The start record and every fraction of the walk; exact for a walk from
    // a term of the sequence, never too small otherwise.
    const std::uint64_t records =
        1 + static_cast<std::uint64_t>(fareyWalkLengthBound(start, end, qmax));
    const long double needed =
        static_cast<long double>(records) * static_cast<long double>(sizeof(BoundaryPoint));
    const MemoryBudget budget = availableMemory();
    if (needed <= static_cast<long double>(budget.bytes)) return true;
    errors << "corvane: the boundary of order " << qmax << " has " << records
           << " cusps and needs " << formatBytes(needed) << " of memory, but there is "
           << formatBytes(static_cast<long double>(budget.bytes)) << " (" << budget.source << "); nothing was computed"
           << std::endl;
    return false;
}

}  // namespace corvane
