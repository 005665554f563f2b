/*
 * Returns the build's version and licence line as views, not owning strings.
 */
#include "dimension/dimension_version.hpp"

namespace corvane::dimension {

std::string_view dimensionVersion() { return CORVANE_VERSION; }

std::string_view dimensionLicenseLine() { return CORVANE_LICENSE_LINE; }

}  // namespace corvane::dimension
