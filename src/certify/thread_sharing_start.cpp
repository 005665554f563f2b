// The plain build's sharing of work: one process, its threads
// (work_sharing.hpp). The cluster build links mpi_sharing.cpp instead.

#include "certify/work_sharing.hpp"

namespace corvane::certify {

std::unique_ptr<WorkSharing> startWorkSharing(int&, char**&) {
    return std::make_unique<ThreadSharing>();
}

}  // namespace corvane::certify
