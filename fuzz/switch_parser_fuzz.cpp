// The switch parser on any command line: the input is split at newlines into
// arguments. Whatever it holds, the parse ends, help is asked for exactly by
// -h, -help or --help (any case), and every warning is one line of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "driver/switch_registry.hpp"
#include "driver/switch_table.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool isHelp(const std::string& argument) {
    std::string lower;
    for (const char c : argument) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower == "-h" || lower == "-help" || lower == "--help";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments = {"corvane"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            arguments.push_back(current);
            current.clear();
        } else if (c != '\0') {
            current += c;
        }
    }
    arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());

    corvane::SwitchVariables variables;
    const auto table = corvane::makeSwitchTable(variables);
    corvane::SwitchRegistry registry;
    registry.addTable(table.data());
    std::ostringstream out, warnings;
    const bool goesOn =
        registry.parse(static_cast<int>(argv.size()), argv.data(), out, &warnings);

    // A help request is an argument that the parser reaches as a switch: not
    // one taken as the value of the switch before it.
    bool help = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (isHelp(arguments[i])) {
            help = true;
            break;
        }
        const corvane::Switch* target =
            arguments[i].size() > 0 && arguments[i][0] == '-' ? registry.find(arguments[i].substr(1))
                                                              : nullptr;
        // An empty argument is a value too: its first character is no "-".
        if (target != nullptr && i + 1 < arguments.size() && arguments[i + 1][0] != '-') {
            ++i;
        }
    }
    check(goesOn == !help);
    check(help == (out.str().rfind("Usage: corvane [switches]\n", 0) == 0));
    if (!help) check(out.str().empty());

    const std::string text = warnings.str();
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        check(end != std::string::npos);
        check(text.compare(begin, 18, "corvane: warning: ") == 0);
        begin = end + 1;
    }
    return 0;
}
