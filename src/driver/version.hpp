#pragma once

#include <string_view>

namespace corvane {

// The project version that the build was configured with, e.g. "0.1.0".
std::string_view projectVersion();

// The licence line that --version prints under the version.
std::string_view licenseLine();

// True when one of the arguments asks for the version, which is answered
// before the switches are read: "--version" is no switch of the table.
bool asksForVersion(int argc, const char* const* argv);

}  // namespace corvane
