#pragma once

// For the scope of one test, the vector kernel that walks several chains of
// solves together switched on (where the processor has it) or off; the
// default is restored after.

#include "slice/interleaved_solves.hpp"

namespace corvane {

class VectorKernelSetting {
public:
    explicit VectorKernelSetting(bool enabled) { setInterleavedSolves(enabled); }
    ~VectorKernelSetting() { setInterleavedSolves(true); }
    VectorKernelSetting(const VectorKernelSetting&) = delete;
    VectorKernelSetting& operator=(const VectorKernelSetting&) = delete;
};

}  // namespace corvane
