#pragma once

// The exact text of what a proof hands on: a point's proof, a cusp's
// digits, the points of a data file. The journal keeps proofs in it, and
// the processes of an MPI run send each other proofs and points in it.
//
// Exact, so that a proof read back is the proof that was made: doubles as
// hexadecimal floating point, the lone ball in Arb's exact text form,
// strings as they are (a tab or a line break in a string, which no reason
// and no decimal holds, becomes a blank). Fields are separated by tabs; no
// text holds a line break, so records can be put on lines.

#include <cstddef>
#include <string>
#include <vector>

#include "certify/cusp_digits.hpp"
#include "certify/data_file.hpp"
#include "certify/point_claims.hpp"

namespace corvane::certify {

// The line split at its tabs.
std::vector<std::string> recordFields(const std::string& line);

// A proof as seven fields: outcome claim distance trace loneRe loneIm failure.
std::string proofText(const PointProof& proof);
// The proof from the seven fields fields[from], ...; false if they are not
// such fields.
bool readProofText(const std::vector<std::string>& fields, std::size_t from, PointProof& proof);

// Digits as eight fields: outcome re im radius reMath imMath radiusMath reason.
std::string digitsText(const CuspDigits& digits);
bool readDigitsText(const std::vector<std::string>& fields, std::size_t from, CuspDigits& digits);

// The points of a data file, one line each (the cusp count first), for a
// process that has not read the file itself.
std::string dataFileText(const DataFile& file);
bool readDataFileText(const std::string& text, DataFile& file);

}  // namespace corvane::certify
