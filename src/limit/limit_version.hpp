#pragma once

#include <string_view>

namespace corvane::limit {

// The project version the build was configured with, e.g. "0.1.0".
std::string_view limitVersion();

// The licence line that --version prints under the version.
std::string_view limitLicenseLine();

}  // namespace corvane::limit
