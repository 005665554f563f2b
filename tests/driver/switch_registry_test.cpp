/*
 * Checks how command-line switches become typed variables, and how mistyped names and unreadable
 * numbers are described. The registry tests send their arguments through parseArguments, which
 * builds new variables, a table pointing into them and a registry on each call, so no case sees
 * values left by another. The last two tests call the warning helpers directly, without a
 * registry.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/switch_registry.hpp"
#include "driver/switch_warnings.hpp"
#include "driver/switch_table.hpp"
#include "help_listing.hpp"
#include "test_support.hpp"

using namespace corvane;

namespace {

struct Parsed {
    SwitchVariables variables;
    // What parse returned: false once help is asked for, but true for unknown switches and
    // unreadable values.
    bool goesOn = true;
    std::string console;
};

Parsed parseArguments(std::vector<std::string> arguments) {
    Parsed parsed;
    // The entries point into parsed.variables, so parsed must stay in place, and the table alive,
    // until parse has written the values.
    const auto table = makeSwitchTable(parsed.variables);
    SwitchRegistry registry;
    registry.addTable(table.data());
    const ArgumentVector argv(std::move(arguments));
    std::ostringstream console;
    parsed.goesOn = registry.parse(argv.argc(), argv.argv(), console);
    parsed.console = console.str();
    return parsed;
}

TEST(SwitchTable, HasTwentySwitchesAndTheirDefaultTexts) {
    SwitchVariables variables;
    const auto table = makeSwitchTable(variables);
    // An entry with a null value closes the table; addTable gets only a pointer and could not find
    // the end without it.
    EXPECT_EQ(table[switchCount].value, nullptr);
    SwitchRegistry registry;
    registry.addTable(table.data());
    EXPECT_EQ(registry.size(), 20u);
    EXPECT_EQ(registry.find("qmax")->defaultText, "80");
    EXPECT_EQ(registry.find("ar")->defaultText, "1.41421");
    EXPECT_EQ(registry.find("icaeps")->defaultText, "1");
    // A "not" switch shows the value of the variable it shares with its positive twin: pray starts
    // true, hence 1 here, and icanosave false, hence 0 below.
    EXPECT_EQ(registry.find("notpray")->defaultText, "1");
    EXPECT_EQ(registry.find("noticanosave")->defaultText, "0");
    EXPECT_EQ(registry.find("text")->defaultText, "");
    EXPECT_EQ(registry.find("pray")->value, registry.find("notpray")->value);
}

TEST(SwitchRegistry, HelpListingIsExact) {
    for (const char* form : {"-h", "-H", "--HELP", "-help", "-HeLp"}) {
        const Parsed parsed = parseArguments({form});
        EXPECT_FALSE(parsed.goesOn) << form;
        EXPECT_EQ(parsed.console, expectedHelpListing("corvane")) << form;
    }
}

TEST(SwitchRegistry, HelpShowsTheTableDefaultsNotEarlierSwitches) {
    // -text takes no value, because the next argument begins with a dash; -h is therefore still
    // seen as the help request, and parsing stops there.
    const Parsed parsed = parseArguments({"-qmax", "20", "-text", "-h", "-rayqmax", "3"});
    EXPECT_FALSE(parsed.goesOn);
    EXPECT_EQ(parsed.variables.qmax, 20);
    EXPECT_EQ(parsed.variables.rayqmax, 10);  // after the help request: not looked at
    EXPECT_EQ(parsed.variables.text, "");
    // qmax already holds 20 here, so the listing has to come from the stored default texts and not
    // from the variables.
    EXPECT_EQ(parsed.console, expectedHelpListing("corvane"));
}

TEST(SwitchRegistry, ParseEdgeCases) {
    struct Case {
        std::vector<std::string> arguments;
        // A predicate rather than an expected value, since a case looks at a few fields only and
        // NaN compares unequal even to itself.
        std::function<bool(const SwitchVariables&)> holds;
        const char* what;
    };
    // A switch takes the next argument unless that begins with a dash; otherwise its text is
    // empty, which reads as 0. So "-ar -1" stores 0.0 and leaves -1 as an unknown switch, while "
    // -7" begins with a blank and is accepted.
    const Case cases[] = {
        {{}, [](auto& v) { return v.qmax == 80 && v.rayqmax == 10 && v.pray && v.nray &&
                                  !v.icanosave && v.ar == 1.41421 && v.text.empty(); },
         "no arguments keep every initial value"},
        {{"-hx"}, [](auto& v) { return v.qmax == 80; }, "-hx is an unknown switch"},
        {{"-qmax"}, [](auto& v) { return v.qmax == 0; }, "last argument: empty text"},
        {{"-qmax", "abc"}, [](auto& v) { return v.qmax == 0; }, "no digits"},
        {{"-qmax", "12abc"}, [](auto& v) { return v.qmax == 12; }, "leading digits"},
        {{"-qmax", "  -7"}, [](auto& v) { return v.qmax == -7; }, "blanks and sign"},
        {{"-qmax", "99999999999999999999"}, [](auto& v) { return v.qmax == INT_MAX; },
         "clamped above"},
        {{"-qmax", " -3000000000"}, [](auto& v) { return v.qmax == INT_MIN; }, "clamped below"},
        {{"-qmax", "2147483647"}, [](auto& v) { return v.qmax == INT_MAX; }, "int limit"},
        {{"-pray", "0"}, [](auto& v) { return v.pray; }, "-pray 0 consumes the 0"},
        {{"-notpray", "-pray"}, [](auto& v) { return v.pray; }, "last flag wins (on)"},
        {{"-pray", "-notpray"}, [](auto& v) { return !v.pray; }, "last flag wins (off)"},
        {{"-notnray", "-icanosave"}, [](auto& v) { return !v.nray && v.icanosave; }, "flags"},
        {{"-text", ""}, [](auto& v) { return v.text.empty(); }, "empty value is consumed"},
        {{"-text", "", "-qmax", "5"}, [](auto& v) { return v.text.empty() && v.qmax == 5; },
         "empty value then more"},
        {{"-foo", "3", "-qmax", "5"}, [](auto& v) { return v.qmax == 5; }, "unknown switch"},
        {{"-ar", "-1"}, [](auto& v) { return v.ar == 0.0; }, "a value never begins with -"},
        {{"--qmax", "5"}, [](auto& v) { return v.qmax == 80; }, "--qmax is not registered"},
        {{"-QMAX", "5"}, [](auto& v) { return v.qmax == 80; }, "names are case-sensitive"},
        {{"7", "-qmax", "9", "-qmax", "11"}, [](auto& v) { return v.qmax == 11; },
         "stray argument; last occurrence wins"},
        {{"-initstep", "1e-3x"}, [](auto& v) { return v.initstep == 1e-3; }, "strtod prefix"},
        {{"-initstep", "nan"}, [](auto& v) { return std::isnan(v.initstep); }, "strtod nan"},
        {{"-icaeps", "0x10"}, [](auto& v) { return v.icaeps == 16.0; }, "strtod hex"},
        {{"-maxacc", "."}, [](auto& v) { return v.maxacc == 0.0; }, "no number"},
        {{"-text", "a b.txt"}, [](auto& v) { return v.text == "a b.txt"; }, "string copied"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parseArguments(c.arguments);
        EXPECT_TRUE(parsed.goesOn) << c.what;
        EXPECT_TRUE(c.holds(parsed.variables)) << c.what;
        // Parsing stays silent about bad input, even where it stores 0 or a clamped number.
        EXPECT_EQ(parsed.console, "") << c.what;
    }
}

TEST(SwitchRegistry, LaterTableEntryOverwritesAnEarlierOne) {
    int first = 0, second = 0;
    const Switch table[] = {
        {&first, "n", readInt, "first", "0"},
        {&second, "n", readInt, "second", "0"},
        {},
    };
    SwitchRegistry registry;
    registry.addTable(table);
    // The program name comes first, as in main, so one switch and its value make a count of 3.
    const char* argv[] = {"p", "-n", "4"};
    std::ostringstream console;
    EXPECT_TRUE(registry.parse(3, argv, console));
    // The later entry takes over the name: the 4 goes to second alone, not to both.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 4);
}

}  // namespace

namespace {

TEST(SwitchWarnings, CloseNames) {
    const std::vector<std::string> names = {"qmax", "rayqmax", "pray", "nray", "notpray", "text",
                                            "ica",  "icaeps",  "tda"};
    struct Case {
        const char* unknown;
        const char* suggestion;  // empty for none
    };
    // One missing or extra letter is close enough, and so are two swapped neighbours (pary), but
    // two extra letters (qmaxxx) are not. xray is one letter away from both pray and nray and gets
    // no suggestion.
    const Case cases[] = {
        {"qmx", "qmax"},     {"pary", "pray"},   {"txt", "text"}, {"textt", "text"},
        {"rayqmx", "rayqmax"}, {"xray", ""},     {"frobnicate", ""}, {"", ""},
        {"ic", "ica"},       {"icaep", "icaeps"}, {"qmaxxx", ""},
    };
    for (const Case& c : cases) {
        const auto close = corvane::closeSwitchName(c.unknown, names);
        // A missing suggestion is compared as the empty text.
        EXPECT_EQ(close.value_or(""), c.suggestion) << c.unknown;
    }
}

TEST(SwitchWarnings, NumberText) {
    struct Case {
        const char* text;
        bool integer;
        const char* problem;
    };
    // The flag selects the rules: 0x10 is a whole real number, but as an integer only its leading
    // 0 counts. -2147483648 is the smallest int and passes, while 2147483648 is one too large.
    // 1e-400 underflows and is refused, yet 4.9e-324, the smallest positive double, must pass;
    // strtod may report a range error for it too, so that report alone cannot decide.
    const Case cases[] = {
        {"12", true, ""},           {"", true, "no value"},
        {"x", true, "not a number"}, {"12 ", true, "not wholly a number"},
        {"+7", true, ""},           {"2147483648", true, "out of range"},
        {"-2147483648", true, ""},  {"0.5", false, ""},
        {"nan", false, ""},         {"-inf", false, ""},
        {"1e400", false, "out of range"}, {"1e-400", false, "out of range"},
        {"4.9e-324", false, ""},    {"0x10", false, ""},
        {"0x10", true, "not wholly a number"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(corvane::numberTextProblem(c.text, c.integer), c.problem) << c.text;
    }
}

}  // namespace
