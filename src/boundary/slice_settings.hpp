#pragma once

#include "boundary/run_setup.hpp"
#include "boundary/trace_kernel.hpp"
#include "slice/root_finder.hpp"

namespace corvane {

// What a run sets on its SliceComputation before computing, as one value:
// each front end (corvane's command line, the Python module, corvane-limit's
// cusp lookup) fills one and hands it over whole, so that a setting added
// here reaches every front end with its default. The defaults are a run
// without switches.
struct SliceSettings {
    int qmax = 80;                          // order of the Farey walk
    int rayqmax = 10;                       // the largest denominator with rays
    double lengthParameter = 0.0;           // boundary target 2 cosh(q L / 2), so 2
    RootFinderSettings rootSettings = runRootSettings;
    double maxacc = 0.1;                    // the rays' step control
    double minacc = 0.1;
    double initstep = 0.1;
    bool pray = true;                       // trace the positive rays
    bool nray = true;                       // trace the negative rays
    TraceKernel kernel = TraceKernel::fast;
    // Threads for the work that is independent per cusp (rays, analyses,
    // the writers' formatting): 0 for every CPU the process may use. Every
    // count gives the same bytes in every output.
    int threads = 0;
};

}  // namespace corvane
