#pragma once

#include <string>
#include <vector>

#include "files/write_status.hpp"
#include "slice/complex.hpp"

namespace corvane {

class SliceComputation;

// The derivative in mu of each cusp's word trace at the cusp, written as the
// Mathematica list tracederivatives; reads only the records (and threads).
WriteStatus traceDerivativeAnalysis(const SliceComputation& computation, const std::string& fileName);

// The same derivatives as values, one per record in walk order (for callers
// that keep them in memory).
std::vector<Complex> traceDerivatives(const SliceComputation& computation);

}  // namespace corvane
