#pragma once

#include <string>

// What `PROGRAM --version` prints: its name and the project's version, then
// the licence line every program shares (GNU's form, the licence of LICENSE
// and CITATION.cff).
inline const std::string licenseLine =
    "License GPL-2.0-or-later: GNU GPL version 2 or later "
    "<https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>";

inline std::string expectedVersionText(const std::string& program, const std::string& version) {
    return program + " " + version + "\n" + licenseLine + "\n";
}
