#pragma once

// The three result files of a run, each written from the computed records of
// a SliceComputation, which they only read: the records and their rays, the
// fitted viewport (computeViewport first), rayCount, the flags pray and nray,
// and threads for the formatting, which gives the same bytes on any count.
// Each replaces the named file whole, or leaves it as it was and returns the
// reason in the status.

#include <string>

#include "files/write_status.hpp"

namespace corvane {

class SliceComputation;

// The Mathematica list maskitbdy (mathematica_output.cpp).
WriteStatus writeMathematica(const SliceComputation& computation, const std::string& fileName);
// The text data file, whose first block the zoom request reads back
// (text_output.cpp).
WriteStatus writeText(const SliceComputation& computation, const std::string& fileName);
// The PostScript picture of the boundary and the rays (picture.cpp).
WriteStatus writePostScript(const SliceComputation& computation, const std::string& fileName);

}  // namespace corvane
