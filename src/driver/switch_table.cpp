/*
 * Builds the records that tie each command-line name to a field of the caller's SwitchVariables,
 * its conversion function, its help text and its default. The records hold the addresses of those
 * fields, so the variables must stay in place for as long as the table, or a copy of its records,
 * is used for conversion. Pairs such as pray and notpray point at one bool and differ in the
 * function.
 */
#include "driver/switch_table.hpp"

#include <sstream>

namespace corvane {

namespace {

// The variable's type is lost once its address becomes void*, so the compiler cannot notice a
// double paired with readInt; each call must match them by hand.
template <typename T>
Switch makeSwitch(T& variable, const char* name, ConvertFunction convert, const char* help) {
    std::ostringstream text;
    // Default stream format: a true bool gives "1", 1.41421 gives "1.41421", and an empty string
    // gives an empty default text.
    text << variable;
    return Switch{&variable, name, convert, help, text.str()};
}

}  // namespace

// A new switch needs switchCount raised too. With the count too low the list does not compile; too
// high, the spare records are empty and act as further end markers.
std::array<Switch, switchCount + 1> makeSwitchTable(SwitchVariables& v) {
    return {{
        makeSwitch(v.qmax, "qmax", readInt, "Largest denominator q in fractions p/q"),
        makeSwitch(v.rayqmax, "rayqmax", readInt,
                   "Largest denominator q in fractions p/q for which a ray is calculated"),
        makeSwitch(v.maxacc, "maxacc", readDouble, "Ray max accuracy"),
        makeSwitch(v.minacc, "minacc", readDouble, "Ray min accuracy"),
        makeSwitch(v.initstep, "initstep", readDouble, "Ray initial stepsize"),
        makeSwitch(v.pray, "pray", setFlag, "Draw pleating rays"),
        makeSwitch(v.pray, "notpray", clearFlag, "Draw pleating rays"),
        makeSwitch(v.nray, "nray", setFlag, "Draw negative pleating rays"),
        makeSwitch(v.nray, "notnray", clearFlag, "Draw negative pleating rays"),
        makeSwitch(v.mathematica, "mathematica", readString,
                   "Mathematica output filename, empty means no file is written"),
        makeSwitch(v.text, "text", readString,
                   "Text output filename, empty means no file is written"),
        makeSwitch(v.ps, "ps", readString,
                   "Postscript output filename, empty means no file is written"),
        makeSwitch(v.zoom, "zoom", readString,
                   "output.txt:p1/q1,p2/q2 zooms to the region between fractions p1/q1 and "
                   "p2/q2 from output.txt"),
        makeSwitch(v.ar, "ar", readDouble,
                   "Aspect ratio for postscript output, default is A4 landscape"),
        makeSwitch(v.tda, "tda", readString,
                   "Trace derivative analysis filename, empty string means don't run this "
                   "analysis"),
        makeSwitch(v.ica, "ica", readString,
                   "Image circle analysis filename, empty string means don't run this analysis"),
        makeSwitch(v.icaeps, "icaeps", readDouble, "Image circle analysis epsilon"),
        makeSwitch(v.icasteps, "icasteps", readInt, "Image circle analysis steps"),
        makeSwitch(v.icanosave, "icanosave", setFlag, "Image circle analysis output summary only"),
        makeSwitch(v.icanosave, "noticanosave", clearFlag,
                   "Image circle analysis output summary only"),
        Switch{},
    }};
}

}  // namespace corvane
