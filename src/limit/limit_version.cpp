/*
 * Hands the build's CORVANE_VERSION to callers through one function.
 */
#include "limit/limit_version.hpp"

namespace corvane::limit {

// The view owns no text, so CORVANE_VERSION must outlive it.
std::string_view limitVersion() { return CORVANE_VERSION; }

}  // namespace corvane::limit
