/*
 * Splits captured stream text into bare lines and folds lines into one string, the first kept
 * outside the parentheses.
 */
#include "messages.hpp"

#include <sstream>
#include <string_view>

namespace corvane::python {

std::vector<std::string> messageLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The longer prefix comes first: the shorter also matches a warning line and would leave
        // "warning: " behind.
        for (const std::string_view prefix : {"corvane: warning: ", "corvane: "}) {
            if (line.starts_with(prefix)) {
                line.erase(0, prefix.size());
                break;
            }
        }
        // Tested after the erase, so a line holding only a prefix is dropped too.
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::string joinedMessage(const std::vector<std::string>& lines) {
    std::string message;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 1) message += " (";
        if (i > 1) message += "; ";
        message += lines[i];
    }
    if (lines.size() > 1) message += ")";
    return message;
}

}  // namespace corvane::python
