/*
 * Builds the full help text a test can compare the program's output with, by putting the usage
 * line with the given program name before one fixed raw string. The defaults are written out in
 * it, so a changed default or switch must be changed here too.
 */
#pragma once

#include <string>

// The complete help listing, for a program started as `program`.
inline std::string expectedHelpListing(const std::string& program) {
    // The literal opens with a newline, which makes the blank line after the usage line. Switches
    // with an empty default end in a space after the equals sign, so stripping trailing blanks
    // alters the text.
    return "Usage: " + program + " [switches]\n" + R"(
Switches are the of form [-switch [value]].
Available switches (with default values):

  ar = 1.41421
    Aspect ratio for postscript output, default is A4 landscape

  ica = 
    Image circle analysis filename, empty string means don't run this analysis

  icaeps = 1
    Image circle analysis epsilon

  icanosave, noticanosave (default = noticanosave)
    Image circle analysis output summary only

  icasteps = 80
    Image circle analysis steps

  initstep = 0.1
    Ray initial stepsize

  mathematica = 
    Mathematica output filename, empty means no file is written

  maxacc = 0.1
    Ray max accuracy

  minacc = 0.1
    Ray min accuracy

  nray, notnray (default = nray)
    Draw negative pleating rays

  pray, notpray (default = pray)
    Draw pleating rays

  ps = 
    Postscript output filename, empty means no file is written

  qmax = 80
    Largest denominator q in fractions p/q

  rayqmax = 10
    Largest denominator q in fractions p/q for which a ray is calculated

  tda = 
    Trace derivative analysis filename, empty string means don't run this analysis

  text = 
    Text output filename, empty means no file is written

  zoom = 
    output.txt:p1/q1,p2/q2 zooms to the region between fractions p1/q1 and p2/q2 from output.txt

)";
}
