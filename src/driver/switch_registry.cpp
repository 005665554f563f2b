#include "driver/switch_registry.hpp"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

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

bool SwitchRegistry::parse(int argc, const char* const* argv, std::ostream& out) const {
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (argument[0] != '-') continue;
        if (isHelpRequest(argument)) {
            printHelp(argv[0], out);
            return false;
        }
        const Switch* target = find(argument + 1);
        const bool hasValue = index + 1 < argc && argv[index + 1][0] != '-';
        if (target == nullptr) continue;
        if (hasValue) {
            ++index;
            target->convert(target->value, argv[index]);
        } else {
            target->convert(target->value, "");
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
