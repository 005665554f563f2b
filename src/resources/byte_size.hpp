#pragma once

#include <string>

namespace corvane {

// A size for a message: 1536 as "1.5 KiB", and so on up to YiB, one decimal
// rounded as printf rounds; below 1 KiB in bytes ("1023 bytes").
std::string formatBytes(long double bytes);

}  // namespace corvane
