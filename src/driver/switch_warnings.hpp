#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// What the switch parser tells the user about input it could not use. The
// rules for switches stay as they are (a switch ignores what it cannot use,
// so standard output and the exit status do not change); these texts go to
// standard error, one line each.

// The registered name closest to an unknown one, when exactly one is close:
// at most one edit (insertion, deletion, change or swap of neighbours) away
// for names of up to four letters, two for longer ones.
std::optional<std::string> closeSwitchName(const std::string& unknown,
                                           const std::vector<std::string>& names);

// Why the text given to a number switch is not wholly a number: empty when
// it is one. integer selects the int rules (C strtol, clamped to the int
// range) rather than the double rules (C strtod).
std::string numberTextProblem(const char* text, bool integer);

}  // namespace corvane
