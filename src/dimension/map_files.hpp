#pragma once

// The files of a map of delta: the text file (a header, then one
// "re im delta error" line for each point of the slice, a blank line between
// rows, for gnuplot's pm3d), and the pictures, PostScript and SVG through the
// graphics floor's devices: each point a cell coloured by delta from blue
// (the smallest) to red (the largest), the boundary's chain of cusps and the
// pleating rays of 0/1, 1/2, 1/3 and 2/3 over it in black, and a colour key
// at the right with its two end values written in seven-segment digits
// (the devices draw lines, not text).

#include <string>

#include "dimension/dimension_map.hpp"
#include "files/write_status.hpp"

namespace corvane::dimension {

WriteStatus writeMapText(const std::string& fileName, const DimensionMap& map,
                         const MapRequest& request);
WriteStatus writeMapPostScript(const std::string& fileName, const DimensionMap& map,
                               const MapRequest& request);
WriteStatus writeMapSvg(const std::string& fileName, const DimensionMap& map,
                        const MapRequest& request);

}  // namespace corvane::dimension
