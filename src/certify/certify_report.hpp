#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "certify/data_file.hpp"
#include "certify/point_claims.hpp"

namespace corvane::certify {

// "p/q", as the summary and the Mathematica list write a fraction.
std::string fractionText(const Fraction& f);

// "kind p q index distance claim" (claim "identified" or "root") or
// "kind p q index not proved: reason", one line.
std::string reportLine(const DataPoint& point, const PointProof& proof);

// The console summary: proved counts and the worst distance for the cusps and
// for the ray points, then the points that failed (the first ten, then how
// many more).
void writeSummary(std::ostream& out, const DataFile& file, const std::vector<PointProof>& proofs,
                  double tolerance, bool identify);

// Whether every point is proved within the tolerance (and identified when
// identify).
bool allProved(const std::vector<PointProof>& proofs, double tolerance, bool identify);

}  // namespace corvane::certify
