/*
 * Returns the version and licence texts fixed at compile time, and looks for an exact,
 * case-sensitive --version among the arguments.
 */
#include "driver/version.hpp"

#include <string_view>

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION must be defined by the build"
#endif
#ifndef CORVANE_LICENSE_LINE
#error "CORVANE_LICENSE_LINE must be defined by the build"
#endif

namespace corvane {

std::string_view projectVersion() { return CORVANE_VERSION; }

std::string_view licenseLine() { return CORVANE_LICENSE_LINE; }

bool asksForVersion(int argc, const char* const* argv) {
    // Starts at 1 because argv[0] is the program path.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") return true;
    }
    return false;
}

}  // namespace corvane
