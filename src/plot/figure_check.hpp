#pragma once

// Whether a figure gnuplot wrote is whole: each format ends in a mark that a
// file cut short (a full disk, a terminal that gave up after `set output`)
// lacks. A PNG ends with its IEND chunk (length 0, "IEND", the CRC
// AE 42 60 82); a PDF's last line is its %%EOF trailer; an SVG's last
// element closes with </svg>. Only a file that begins as its format begins
// and ends with its mark is whole.

#include <string>

namespace corvane::plot {

// Empty when the file at path is a whole figure of the kind its name's
// extension (.png, .pdf, .svg) gives; otherwise what is wrong.
std::string figureFault(const std::string& path, const std::string& kind);

}  // namespace corvane::plot
