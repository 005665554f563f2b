#pragma once

#include <map>
#include <ostream>
#include <string>

namespace corvane {

using ConvertFunction = void (*)(void* value, const char* text);

// One command-line switch bound to one program variable.
struct Switch {
    void* value = nullptr;  // null only in a table's end marker
    const char* name = nullptr;
    ConvertFunction convert = nullptr;
    const char* help = nullptr;
    std::string defaultText;
};

// As C strtol, with digit strings beyond the int range clamped to its limits.
void readInt(void* value, const char* text);
// As C strtod.
void readDouble(void* value, const char* text);
void setFlag(void* value, const char* text);
void clearFlag(void* value, const char* text);
void readString(void* value, const char* text);

// Parses the command line straight into the bound variables. Input it cannot
// use is ignored, as it always was; with a warnings stream each such piece
// is named there, one line each: an unknown switch (with a close name when
// there is one), a stray argument, a value given to a switch that takes
// none, a number switch without a number (and the value it took), a file
// switch without a name.
class SwitchRegistry {
public:
    // Stores a copy of each record up to the first one whose value is null.
    void addTable(const Switch* table);

    // False when a help request printed the listing and the run must stop.
    bool parse(int argc, const char* const* argv, std::ostream& out,
               std::ostream* warnings = nullptr) const;

    void printHelp(const char* programPath, std::ostream& out) const;

    std::size_t size() const { return switches_.size(); }
    const Switch* find(const std::string& name) const;

private:
    // std::string compares as unsigned bytes, so the listing is in byte order.
    std::map<std::string, Switch> switches_;
};

}  // namespace corvane
