#pragma once

// Records of a data file that a run gives up on before any arithmetic,
// because one proof would cost far more than all the others together.
//
// Why: the trace of W_{p/q} is walked along the Stern-Brocot path of p/q, n
// steps, at a working precision of 128 + 3n bits (root_proof.hpp), so one
// evaluation costs about n times a product at 3n bits, some n^2 or more; a
// ray tube for identity walks the same path in thousands of squares. A file
// of corvane's has paths up to its qmax (1/q is q - 1 steps), all of one
// size; a single record of 1/10001 in a file of order 20 would take minutes
// where the rest takes a second.
//
// The bound: a record whose path has more than pathFloor steps and more
// than pathRatio times the steps of the longest path of any other length in
// the file (cusps and ray points alike; the records of one fraction, its cusp
// and its ray points, share their path) is given up on with its reason, as is
// every record whose path is longer than maxPathSteps (root_proof.hpp). A
// file in which no other record walks a path at all (only 0/1 and 1/1
// beside it) sets no proportion. The
// path's length comes from Euclid's algorithm on p and q (the sum of the
// continued fraction's partial quotients), so the decision takes a few
// dozen integer steps a record. Below the floor a proof takes a fraction of
// a second whatever the file; the ratio, 16 in steps, is over an order of
// magnitude in precision and two in time. A file whose records are all long
// (a zoom at large qmax) is proved as before.

#include <cstdint>
#include <vector>

#include "certify/data_file.hpp"
#include "certify/root_proof.hpp"

namespace corvane::certify {

inline constexpr std::int64_t pathFloor = 256;
inline constexpr std::int64_t pathRatio = 16;

// One outcome a point of file, in its order: wordTooLong or outOfProportion
// for the points given up on, proved (not yet: to be tried) for the others.
std::vector<ProofOutcome> recordsToGiveUp(const DataFile& file);

}  // namespace corvane::certify
