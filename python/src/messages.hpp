#pragma once

// The program's messages, taken from the streams the library writes them to,
// for the module's exceptions and warnings. The console lines of a refusal
// ("Failed to load zoom file.") are the program's own; a standard-error line
// loses the program's prefix ("corvane: ", "corvane: warning: "), which in
// Python the exception's or the warning's class takes the place of.

#include <string>
#include <vector>

namespace corvane::python {

// The non-empty lines of text, each without the program's prefix.
std::vector<std::string> messageLines(const std::string& text);

// The lines joined into one message: the first, then the others in
// parentheses ("Failed to load zoom file. (zoom file a.txt: is a directory,
// not a data file)").
std::string joinedMessage(const std::vector<std::string>& lines);

}  // namespace corvane::python
