// The command line: each switch is bound to one program variable and its
// converter, and parse writes the values straight into the variables, as the
// program always has (C strtol and strtod semantics, ints clamped to their
// range, flags set or cleared by name).
//
// Why it is lenient: input it cannot use is ignored, not refused, so old
// command lines keep working; with a warnings stream every such piece is
// named on standard error (an unknown switch with the closest known name,
// a flag given a value, a number that is not one, a file switch without a
// name). A help request prints the switch list and stops the run.

#include "driver/switch_registry.hpp"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/switch_warnings.hpp"
#include "files/number_format.hpp"

namespace corvane {

void readInt(void* value, const char* text) {
    const long parsed = std::strtol(text, nullptr, 10);
    int result;
    if (parsed > INT_MAX) {
        result = INT_MAX;
    } else if (parsed < INT_MIN) {
        result = INT_MIN;
    } else {
        result = static_cast<int>(parsed);
    }
    *static_cast<int*>(value) = result;
}

void readDouble(void* value, const char* text) {
    *static_cast<double*>(value) = std::strtod(text, nullptr);
}

void setFlag(void* value, const char*) { *static_cast<bool*>(value) = true; }

void clearFlag(void* value, const char*) { *static_cast<bool*>(value) = false; }

void readString(void* value, const char* text) { *static_cast<std::string*>(value) = text; }

void SwitchRegistry::addTable(const Switch* table) {
    for (const Switch* entry = table; entry->value != nullptr; ++entry) {
        switches_[entry->name] = *entry;
    }
}

const Switch* SwitchRegistry::find(const std::string& name) const {
    const auto found = switches_.find(name);
    return found == switches_.end() ? nullptr : &found->second;
}

namespace {

bool isHelpRequest(const char* argument) {
    static const char* const forms[] = {"-h", "-help", "--help"};
    for (const char* form : forms) {
        std::size_t i = 0;
        while (form[i] != '\0' &&
               std::tolower(static_cast<unsigned char>(argument[i])) == form[i]) {
            ++i;
        }
        if (form[i] == '\0' && argument[i] == '\0') return true;
    }
    return false;
}

}  // namespace

namespace {

void warnAbout(std::ostream* warnings, const std::string& text) {
    if (warnings != nullptr) *warnings << "corvane: warning: " << text << std::endl;
}

// The value a switch now holds, for its warning.
std::string heldValue(const Switch& target) {
    if (target.convert == readInt) return std::to_string(*static_cast<const int*>(target.value));
    return formatDefault(*static_cast<const double*>(target.value));
}

}  // namespace

bool SwitchRegistry::parse(int argc, const char* const* argv, std::ostream& out,
                           std::ostream* warnings) const {
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (argument[0] != '-') {
            warnAbout(warnings, std::string("ignoring the argument '") + argument +
                                    "', which belongs to no switch");
            continue;
        }
        if (isHelpRequest(argument)) {
            printHelp(argv[0], out);
            return false;
        }
        const Switch* target = find(argument + 1);
        const bool hasValue = index + 1 < argc && argv[index + 1][0] != '-';
        if (target == nullptr) {
            std::string text = std::string("ignoring the unknown switch ") + argument;
            if (warnings != nullptr) {
                std::vector<std::string> names;
                for (const auto& [name, entry] : switches_) names.push_back(name);
                if (const auto close = closeSwitchName(argument + 1, names)) {
                    text += " (did you mean -" + *close + "?)";
                }
            }
            warnAbout(warnings, text);
            continue;
        }
        const char* value = hasValue ? argv[++index] : "";
        target->convert(target->value, value);
        if (warnings == nullptr) continue;
        const std::string name = std::string("-") + target->name;
        if (target->convert == setFlag || target->convert == clearFlag) {
            if (hasValue) {
                warnAbout(warnings, name + " takes no value; ignoring '" + value + "'");
            }
        } else if (target->convert == readInt || target->convert == readDouble) {
            const std::string problem = numberTextProblem(value, target->convert == readInt);
            if (!problem.empty()) {
                const std::string given = hasValue ? "'" + std::string(value) + "' is " : "";
                warnAbout(warnings, name + ": " + given + problem + "; it takes " + heldValue(*target));
            }
        } else if (!hasValue || *value == '\0') {
            // An empty name (-text "") names no file any more than a missing
            // one does.
            warnAbout(warnings, name + (hasValue ? " was given an empty value" : " was given no value") +
                                    ", so it stays empty" +
                                    (target->name == std::string("zoom")
                                         ? std::string(" and the whole boundary is computed")
                                         : std::string(" and no file is written")));
        }
    }
    return true;
}

void SwitchRegistry::printHelp(const char* programPath, std::ostream& out) const {
    out << "Usage: " << programPath << " [switches]" << std::endl;
    out << std::endl;
    out << "Switches are the of form [-switch [value]]." << std::endl;
    out << "Available switches (with default values):" << std::endl;
    out << std::endl;
    for (const auto& [name, entry] : switches_) {
        if (entry.convert == clearFlag) continue;
        if (entry.convert == setFlag) {
            const bool on = std::atoi(entry.defaultText.c_str()) != 0;
            out << "  " << name << ", not" << name << " (default = " << (on ? "" : "not") << name
                << ")\n    " << entry.help << std::endl;
        } else {
            out << "  " << name << " = " << entry.defaultText << "\n    " << entry.help
                << std::endl;
        }
        out << std::endl;
    }
}

}  // namespace corvane
