/*
 * Returns text from macros the build must define, or compilation fails.
 */
#include "limit/limit_version.hpp"

namespace corvane::limit {

std::string_view limitVersion() { return CORVANE_VERSION; }

std::string_view limitLicenseLine() { return CORVANE_LICENSE_LINE; }

}  // namespace corvane::limit
