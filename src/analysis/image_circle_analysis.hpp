#pragma once

#include <span>
#include <string>

#include "analysis/image_circle_result.hpp"
#include "slice/complex.hpp"

namespace corvane {

class SliceComputation;

// About every cusp, steps samples of the circle that the trace's linear part
// carries onto the circle of radius epsilon about 2, and the smallest and the
// largest distance of their images from 2; reads only the records (and
// threads). An empty file name computes without writing a file; a file that
// cannot be opened ends the analysis at once with the starting values 1000
// and 0. When keptImages is not empty it must hold points.size() * steps
// values; the image of sample k about record i is stored at i * steps + k.
ImageCircleResult imageCircleAnalysis(const SliceComputation& computation, double epsilon, int steps,
                                      const std::string& fileName, std::span<Complex> keptImages = {});

}  // namespace corvane
