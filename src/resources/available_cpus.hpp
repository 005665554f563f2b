#pragma once

namespace corvane {

// The number of CPUs this process may run on (its affinity mask, so taskset
// and batch schedulers limit it), at least 1.
int availableCpus();

// The thread count a computation uses for a requested count: 0 asks for
// every available CPU; any other count is taken as it is, at least 1.
int effectiveThreads(int requested);

}  // namespace corvane
