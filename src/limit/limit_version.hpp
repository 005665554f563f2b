#pragma once

#include <string_view>

namespace corvane::limit {

// The project version the build was configured with, e.g. "0.1.0".
std::string_view limitVersion();

}  // namespace corvane::limit
