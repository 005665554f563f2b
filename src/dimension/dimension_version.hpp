#pragma once

#include <string_view>

namespace corvane::dimension {

// The project version the build was configured with, and the licence line
// that --version prints under it.
std::string_view dimensionVersion();
std::string_view dimensionLicenseLine();

}  // namespace corvane::dimension
