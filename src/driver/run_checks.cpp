/*
 * Works out whether a run may start, and on how many threads, before the boundary is computed. The
 * driver first has the output names compared, then has leftovers of earlier runs reported, and
 * last asks for a thread count, where 0 ends the run. That count comes from an estimate of the
 * peak memory for a given number of threads, set against a budget read from the system. Nothing is
 * kept between calls; messages go to the error stream passed in.
 */
#include "driver/run_checks.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/slice_computation.hpp"
#include "resources/available_memory.hpp"
#include "resources/byte_size.hpp"
#include "files/chunked_text.hpp"
#include "files/output_target.hpp"
#include "files/replaced_files.hpp"
#include "files/stale_temporaries.hpp"

namespace corvane {

bool filesAreDistinct(const SwitchVariables& sw, const std::string& zoomFile, std::ostream& errors) {
    const std::optional<std::string> clash = replacedFileClash(
        {{"the data file of -zoom", zoomFile}},
        {{"-mathematica", sw.mathematica}, {"-text", sw.text}, {"-ps", sw.ps}, {"-tda", sw.tda}, {"-ica", sw.ica}});
    if (!clash) return true;
    errors << "corvane: " << *clash << std::endl;
    return false;
}

void reportStaleTemporaries(const SwitchVariables& sw, std::ostream& errors) {
    const std::string* files[] = {&sw.mathematica, &sw.text, &sw.ps, &sw.tda, &sw.ica};
    // Directories are told apart by device and inode, not by spelling, so "out/a" and "./out/b"
    // have theirs searched once and no leftover is reported twice.
    std::vector<std::pair<dev_t, ino_t>> seen;
    for (const std::string* file : files) {
        if (file->empty()) continue;
        const OutputTarget target = resolveOutputTarget(*file);
        // Only a file that is replaced has a temporary beside it.
        if (target.error != 0 || target.throughDescriptor || (target.exists && !target.regular())) {
            continue;
        }
        const std::string directory = directoryOf(target.path);
        struct ::stat info {};
        // A directory that cannot be examined is passed over without a message; this check only
        // warns and never stops the run.
        if (stat(directory.c_str(), &info) != 0) continue;
        if (std::find(seen.begin(), seen.end(), std::pair{info.st_dev, info.st_ino}) != seen.end()) {
            continue;
        }
        seen.emplace_back(info.st_dev, info.st_ino);
        for (const StaleTemporary& stale : staleTemporariesIn(directory)) {
            // The "./" is dropped only when the directory is the current one.
            const std::string shown =
                stale.path.rfind("./", 0) == 0 && directory == "." ? stale.path.substr(2) : stale.path;
            errors << "corvane: warning: " << shown << " ("
                   << formatBytes(static_cast<long double>(stale.size))
                   << ") is the temporary of an earlier run that did not finish; it is left as it "
                      "is, to be removed by hand"
                   << std::endl;
        }
    }
}

MemoryNeed runMemoryNeed(const RunShape& shape, int threads, bool withRays) {
    // The start record and every fraction of the walk; exact for a walk from
    // a term of the sequence, never too small otherwise.
    const long double records =
        1.0L + static_cast<long double>(fareyWalkLengthBound(shape.start, shape.end, shape.settings.qmax));
    long double resident = boundaryRecordBytes(records);
    const int signs = (shape.settings.pray ? 1 : 0) + (shape.settings.nray ? 1 : 0);
    // A rayqmax above qmax is cut to qmax below: 50 with qmax 20 counts the cusps of order 20.
    if (withRays && signs > 0 && shape.settings.rayqmax >= 1) {
        // The cusps that get rays: the walk's terms of order rayqmax, and the
        // start.
        const long double traced =
            1.0L + static_cast<long double>(fareyWalkLengthBound(
                       shape.start, shape.end, std::min(shape.settings.rayqmax, shape.settings.qmax)));
        // One ray per cusp and sign: 11 cusps with both pray and nray set make 22 rays.
        resident += rayStoreBytes(traced * signs,
                                  pleatingRayPointsEstimate(shape.settings.maxacc, shape.settings.minacc), threads);
    }
    resident += static_cast<long double>(writerBufferBound(threads));
    // At the upper bound of 1048576 steps, two doubles a step come to 16 MiB.
    if (shape.imageCircles && shape.icasteps >= 1 && shape.icasteps <= (1 << 20)) {
        resident += 2.0L * shape.icasteps * sizeof(double);
    }
    resident += static_cast<long double>(threads) * threadResidentRoom;
    // The resident part counts towards the address space too, so the second figure is never below
    // the first.
    return {resident, resident + static_cast<long double>(startedThreadsAddressRoom(threads))};
}

// Tries counts downwards, so the first that fits is the largest: with 8 cpus and room for 3, it
// tests 8 to 4, then returns 3. A cpus of 0 or less counts as 1.
int threadsThatFit(const RunShape& shape, const MemoryBudget& budget) {
    const int cpus = std::max(shape.cpus, 1);
    for (int threads = cpus; threads >= 1; --threads) {
        if (fitsWithin(runMemoryNeed(shape, threads, true), budget)) return threads;
    }
    return fitsWithin(runMemoryNeed(shape, 1, false), budget) ? 1 : 0;
}

int threadsWithinMemory(const RunShape& shape, std::ostream& errors) {
    // Read once, so that the decision and the message rest on the same figures.
    const MemoryBudget budget = availableMemory();
    const int threads = threadsThatFit(shape, budget);
    if (threads > 0) return threads;
    const std::uint64_t records =
        1 + static_cast<std::uint64_t>(fareyWalkLengthBound(shape.start, shape.end, shape.settings.qmax));
    // The need shown is that of the last attempt, one thread without rays.
    errors << "corvane: the boundary of order " << shape.settings.qmax << " has " << records << " cusps, and the run needs "
           << formatBytes(runMemoryNeed(shape, 1, false).resident) << " of memory, but there is "
           << formatBytes(static_cast<long double>(budget.bytes)) << " (" << budget.source
           << "); nothing was computed" << std::endl;
    return 0;
}

}  // namespace corvane
