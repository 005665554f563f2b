#pragma once

#include <string>

namespace corvane {

// Whether a result file was written, and if not, why. Every writer and both
// analyses give one, so the driver reports a failed file the same way for all.
struct WriteStatus {
    bool ok = true;
    std::string error;
};

}  // namespace corvane
