#pragma once

#include "slice/complex.hpp"
#include "slice/farey_word_trace.hpp"
#include "slice/root_finder.hpp"

namespace corvane {

// The bits of estimateDerivative, with the four points walked together.
Complex estimateDerivativeFast(const FareyWordTrace& f, Complex z, double h);

// The bits of findRoot for every input, faster: each Newton step evaluates the
// new iterate and its difference points together along the precomputed path,
// and a solve whose iterates have fallen into an exact cycle returns at once
// the cycle member that findRoot reaches at its iteration cap.
Complex findRootFast(const FareyWordTrace& f, Complex start, const RootFinderSettings& settings);

}  // namespace corvane
