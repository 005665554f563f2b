#pragma once

#include <ostream>
#include <string>

#include "boundary/slice_settings.hpp"
#include "resources/available_memory.hpp"
#include "driver/switch_table.hpp"
#include "slice/fraction.hpp"

namespace corvane {

// Checks made before anything is computed. Each returns false after saying
// on errors why the run cannot go on.

// No output may replace the zoom's data file (zoomFile, empty without a
// zoom) or another output (replaced_files.hpp).
bool filesAreDistinct(const SwitchVariables& switches, const std::string& zoomFile,
                      std::ostream& errors);

// A warning for every temporary beside a target that an earlier run left
// behind (stale_temporaries.hpp): its path and size. Nothing is removed.
void reportStaleTemporaries(const SwitchVariables& switches, std::ostream& errors);

// What the memory check needs to know of a run.
struct RunShape {
    Fraction start;
    Fraction end;
    SliceSettings settings;  // qmax, rayqmax, pray, nray, maxacc and minacc count
    bool imageCircles = false;
    int icasteps = 0;
    int cpus = 1;  // the most threads the run would start
};

// What the run holds at its peak on `threads` threads: the boundary's
// records (the fractions counted, not walked), with the rays' store as
// pleatingRayPointsEstimate bounds it when withRays is set, the writers'
// buffers, the image circle analysis's tables of angles, and each thread's
// own room. One writer runs at a time, after the rays.
MemoryNeed runMemoryNeed(const RunShape& shape, int threads, bool withRays);

// The threads the run may use within budget: the most, up to shape.cpus,
// for which all it holds fits. Where the rays' bound fits on no thread count
// the run goes on one thread (no arenas, the most room for rays that may
// stay small); 0 when not even that fits without the rays.
int threadsThatFit(const RunShape& shape, const MemoryBudget& budget);

// threadsThatFit for the memory the process may take now; when it is 0,
// says on errors what the run needs and what there is.
int threadsWithinMemory(const RunShape& shape, std::ostream& errors);

}  // namespace corvane
