#include "resources/available_cpus.hpp"

#include <sched.h>

#include <thread>

namespace corvane {

int availableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    // A mask larger than cpu_set_t holds (over 1024 CPUs) fails above.
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

int effectiveThreads(int requested) {
    if (requested == 0) return availableCpus();
    return requested < 1 ? 1 : requested;
}

}  // namespace corvane
