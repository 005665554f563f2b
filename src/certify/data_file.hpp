#pragma once

#include <string>
#include <vector>

#include "slice/fraction.hpp"

namespace corvane::certify {

// Where a point of a text data file stands: a cusp of the boundary block, or a
// point of a positive or negative ray block.
enum class PointKind { cusp, positiveRay, negativeRay };

const char* kindName(PointKind kind);

struct DataPoint {
    PointKind kind = PointKind::cusp;
    Fraction fraction;
    int index = 0;        // place in its block (the boundary block or its ray block), from 0
    long long line = 0;   // line of the file, from 1
    double re = 0.0;
    double im = 0.0;
    std::string reText;  // the decimal texts as written
    std::string imText;
};

// Every point of a text data file written by corvane (a whole run or a zoom
// run), cusps first, then the ray points, each in the file's order.
struct DataFile {
    std::vector<DataPoint> points;
    std::size_t cuspCount = 0;  // the first cuspCount points are the cusps
};

// Reads the whole file with the project's strict reader: any line that is not
// what corvane writes there, a truncated file or text after "end" is refused.
// On failure error holds "NAME, line N: what is wrong" (no line when the file
// cannot be read at all).
bool readDataFile(const std::string& name, DataFile& file, std::string& error);

}  // namespace corvane::certify
